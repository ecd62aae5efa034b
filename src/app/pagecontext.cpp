#include "app/pagecontext.h"

#include "app/startup.h"
#include "core/settings.h"

#include <wx/frame.h>

void page_context::set_current_model(const model& m) const
{
    session.vehicle = m;
    session.range.reset();
}

void page_context::choose_year_setting(int year) const
{
    session.year = year;
    setting::year.set(year);
}

void page_context::set_title(const wxString& rest) const
{
    frame.SetTitle(wxString::FromUTF8(programname) + ": " + rest);
}

void page_context::reset_title() const
{
    frame.SetTitle(wxString::FromUTF8(programname));
}
