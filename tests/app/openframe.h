#pragma once
// The main window of one GUI test: made (its first events handled) when the
// fixture is, destroyed with its pending events when the fixture goes; the
// banner tools as the user presses them, and the window's session for a
// test that starts a road halfway; a listing history record for "Try again".
#include "app/bannertools.h"
#include "app/conditionspagetest.h"
#include "app/mainframe.h"
#include "core/model.h"
#include "core/moneytext.h"
#include "core/settings.h"
#include "listing/listingformpanel.h"
#include "listing/listingpage.h"
#include "support/guitest.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <sstream>
#include <string>
#include <utility>

// A change to the window's current session: the copy is changed through ->
// and becomes the window's session when the statement ends, e.g.
//   edit_session(frame)->range = 0;
class session_edit {
public:
    explicit session_edit(mainframe& f) : frame(f), session(f.current_session()) {}
    ~session_edit() { frame.set_session(std::move(session)); }
    session_edit(const session_edit&) = delete;
    session_edit& operator=(const session_edit&) = delete;
    listing_session* operator->() { return &session; }
    listing_session& operator*() { return session; }

private:
    mainframe& frame;
    listing_session session;
};

inline session_edit edit_session(mainframe& frame)
{
    return session_edit(frame);
}

// A 2007-2012 Honda CBR600RR, the vehicle of the tests that start on its
// parts: a make, a title and one range.
inline model cbr600rr_one_range()
{
    model m;
    m.make = "Honda";
    m.title = "Honda CBR600RR";
    m.ranges.push_back({"CBR600RR", "", 2007, 2012});
    return m;
}

// A listing history record of a headlight for a 2007-2012 Honda CBR600RR ABS,
// as "Try again" (relist_from_history) reads it; returns its key.
inline wxString write_headlight_record()
{
    const std::string key = "History\\1700000000";
    write_registry_string(key, "CBR600RR/CBR600RR ABS", "model");
    write_registry_string(key, "2007-2012", "years");
    write_registry_string(key, "Headlight", "part");
    write_registry_string(key, "2009 Honda CBR600RR Headlight", "title");
    write_registry_string(key, "Works.", "description");
    write_registry_dword(key, "bin price", 1999);
    return "1700000000";
}

// Every value of a session as text, so that two sessions compare whole
// (a value added to listing_session belongs here too).
inline std::string session_text(const listing_session& s)
{
    std::ostringstream out;
    auto text = [&](const wxString& t) -> std::ostream& { return out << '"' << t.utf8_string() << "\" "; };
    auto texts = [&](const auto& list) {
        out << "[ ";
        for (const auto& t : list)
            text(t);
        out << "] ";
    };
    const model& m = s.vehicle;
    out << "vehicle: ";
    for (const wxString* t : {&m.make, &m.title, &m.keywords, &m.store_category, &m.vehicle_type})
        text(*t);
    for (const modelrange& r : m.ranges) {
        out << "{";
        text(r.name);
        text(r.submodel) << r.firstyear << "-" << r.lastyear << "} ";
    }
    out << m.from_database << m.builtin << m.hidden << "\nrange " << (s.range ? int(*s.range) : -1) << " year "
        << s.year << " type ";
    text(s.vehicle_type) << "group ";
    text(s.part_group) << "donor " << money_text(s.donor_purchase_price) << " " << s.donor_speedo_mileage << "\npart ";
    if (s.chosen_part)
        text(s.chosen_part->title) << s.chosen_part->hash();
    out << "\nvariations ";
    texts(s.variation_titles);
    texts(s.variation_groups);
    out << "\ncondition ";
    text(s.condition.title) << s.condition.hash() << " rows";
    for (const auto* rows : {&s.condition_rows, &s.tag_rows, &s.damage_rows}) {
        out << " [";
        for (int row : *rows)
            out << row << " ";
        out << "]";
    }
    out << " factor " << s.price_factor << "\nspecifics ";
    for (const auto* specifics : {&s.specifics, &s.tag_specifics}) {
        out << "{ ";
        for (const auto& [name, value] : *specifics)
            text(name + "=" + value);
        out << "} ";
    }
    out << "\npictures ";
    texts(s.pictures);
    texts(s.picture_sources);
    out << "\nuuid " << s.listing_uuid << " of " << s.listing_uuid_of;
    return out.str();
}

// An item specific of the window's current session; empty when it has none.
inline wxString session_specific(const mainframe& frame, const wxString& name)
{
    const auto& specifics = frame.current_session().specifics;
    auto found = specifics.find(name);
    return found == specifics.end() ? wxString() : found->second;
}

struct open_frame {
    mainframe* frame = new mainframe;
    open_frame() { testing_support::pump_events(); }
    ~open_frame()
    {
        frame->Destroy();
        testing_support::pump_events();
    }
    open_frame(const open_frame&) = delete;
    open_frame& operator=(const open_frame&) = delete;
    mainframe* operator->() const { return frame; }
    mainframe& operator*() const { return *frame; }

    // The banner tools, as the user presses them; returns once what the tool
    // started off the GUI thread has come back (and the conditions page it
    // led to has its rows).
    void press(banner_tool tool)
    {
        click_tool(*frame, tool);
        testing_support::pump_events();
        testing_support::wait_until([] { return !wxIsBusy(); });
        if (conditions_shown(*frame))
            wait_conditions_loaded(*frame);
    }
    void back() { press(banner_tool::back); }
    void next() { press(banner_tool::next); }
    // The listing page's title and description boxes; "<none>" without that page.
    wxString listing_text(bool title) const
    {
        listing_page* page = frame->listing_in_view();
        if (!page)
            return "<none>";
        return (title ? page->form()->title_box() : page->form()->description_box())->GetValue();
    }
    // The label of the page's static text of that name; "<none>" when none.
    wxString shown(const char* name) const
    {
        wxWindow* w = wxWindow::FindWindowByName(name, frame->page_in_view());
        auto* text = dynamic_cast<wxStaticText*>(w);
        return text ? text->GetLabelText() : wxString("<none>");
    }
};
