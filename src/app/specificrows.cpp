// The item-specifics rows of the conditions page: a name box, a value box and
// a button that saves the row into the MPN database. Names are suggested from
// eBay's item aspects of the part's category, values from the aspect picked.
#include "app/conditionspage.h"
#include "app/mainframe.h"
#include "core/mpndatabase.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "ebay/accesstoken.h"
#include "ebay/aspects.h"
#include "ebay/notify.h"
#include "listing/addvariation.h"
#include "listing/specificaspects.h"

#include <wx/bmpbuttn.h>
#include <wx/combobox.h>
#include <wx/log.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/sound.h>

#include <cstdlib>
#include <memory>

namespace {

// The decimal category id of a part's category text; nullopt when it is none.
std::optional<unsigned> category_id(const wxString& text)
{
    const std::string s = to_utf8(text);
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return static_cast<unsigned>(std::strtoul(s.c_str(), nullptr, 10));
}

// The name boxes of the specifics grid (every third item).
std::vector<wxComboBox*> name_boxes(mainframe& frame)
{
    std::vector<wxComboBox*> out;
    if (!frame.specifics_sizer)
        return out;
    size_t i = 0;
    for (wxSizerItem* item : frame.specifics_sizer->GetChildren())
        if (i++ % 3 == 0)
            if (auto* box = dynamic_cast<wxComboBox*>(item->GetWindow()))
                out.push_back(box);
    return out;
}

// Gives every name box of the page the names of the category's aspects,
// keeping what each box shows.
void fill_name_boxes(mainframe& frame, const wxString& category)
{
    const wxArrayString names = aspect_name_choices(specific_aspects(category));
    for (wxComboBox* box : name_boxes(frame)) {
        if (box->GetStrings() == names)
            continue;
        const wxString text = box->GetValue();
        box->Set(names);
        box->ChangeValue(text);
    }
}

// The completion of an aspects request (any thread). It keeps the aspects
// under the category asked for and fills the rows of the conditions page in
// view when that page is of the same category: rows made while the request
// was pending (whose own requests were answered empty) are filled as well.
void deliver_aspects(const std::shared_ptr<frame_guard>& guard, const wxString& category,
                     const ebay::aspectmap& aspects)
{
    frame_call_after(guard, [category, aspects](mainframe& frame) {
        wxCriticalSectionLocker lock(frame.frame_lock);
        store_specific_aspects(category, aspects);
        if (conditions_page_in_view(frame) && frame.session.chosen_part &&
            frame.session.chosen_part->category == category)
            fill_name_boxes(frame, category);
    });
}

void play_chime()
{
    static const std::string sound = load_resource("WAVE", 135);
    if (sound.empty())
        return;
    wxLogNull quiet;   // no sound device: no sound, no message
    wxSound chime;
    if (chime.Create(sound.size(), sound.data()))
        chime.Play(wxSOUND_SYNC);
}

// A name was picked: its suggested values become the value box's choices.
void on_specific_name(mainframe& frame, wxComboBox* name, wxComboBox* value)
{
    wxCriticalSectionLocker lock(frame.frame_lock);
    if (!frame.session.chosen_part)
        return;
    const auto values = aspect_value_choices(specific_aspects(frame.session.chosen_part->category), name->GetValue());
    if (!values)
        return;
    value->Set(*values);
    value->AutoComplete(*values);
}

// Typing a value into the last row adds an empty row below it.
void on_specific_value(mainframe& frame, wxComboBox* value, size_t count_when_made)
{
    if (!frame.specifics_sizer || value->GetValue().empty() ||
        frame.specifics_sizer->GetItemCount() != count_when_made)
        return;
    frame.add_specific_row(nullptr, nullptr);
    if (frame.conditions_panel) {
        frame.conditions_panel->FitInside();
        frame.conditions_panel->Layout();
    }
}

// Saves the row into the MPN database entry of the part, vehicle and year,
// then rebuilds the page, which shows the saved entry.
void on_add_to_mpn_database(mainframe& frame, wxComboBox* name_box, wxComboBox* value_box)
{
    const modelrange* line = frame.chosen_range();
    if (!line || !frame.session.chosen_part)
        return;
    const wxString name = name_box->GetValue();
    const wxString value = value_box->GetValue();
    // An empty row has nothing to save.
    if (name.empty() || (name != "Assembly" && value.empty()))
        return;
    const int year = frame.session.year;
    const std::vector<mpnentry> entries = frame.find_mpn_entries();
    mpnentry entry = entries.empty() ? mpnentry() : entries.front();
    if (name == "Assembly") {
        entry.assembly = true;
    } else if (name == "Manufacturer Part Number") {
        addvariation dialog(&frame, value);
        if (dialog.ShowModal() != wxID_OK)
            return;
        entry.variations.push_back(dialog.variation);
    } else {
        entry.specifics.push_back({name, value, 0});
    }
    save_mpn(year, entry, frame.session.chosen_part->title, frame.session.vehicle.make, line->name, line->submodel);
    play_chime();
    notify(L"Partwright", L"MPN added");

    // The button goes with the page: rebuild once its handler is done.
    conditionspage* page = conditions_page_in_view(frame);
    if (!page)
        return;
    const unsigned serial = page->serial;
    frame_call_after(frame.get_guard(), [serial](mainframe& f) {
        if (conditions_page_in_view(f, serial))
            rebuild_conditions_page(f, false);
    });
}

}

void mainframe::add_specific_row(const wchar_t* name, const wchar_t* value)
{
    wxCriticalSectionLocker lock(frame_lock);
    if (!conditions_page_in_view(*this) || !specifics_sizer || !conditions_panel || !session.chosen_part)
        return;
    const wxString given_name = name ? wxString(name) : wxString();

    auto* name_box = new wxComboBox(conditions_panel, wxID_ANY, given_name, wxDefaultPosition, wxDefaultSize, 0,
                                    nullptr, wxCB_DROPDOWN, wxDefaultValidator, "comboBox");
    name_box->SetHint("Specific Name");
    specifics_sizer->Add(name_box, 1, wxEXPAND | wxALL, 1);

    // The name choices come from the category's aspects, at once when they
    // are kept, else when eBay answers.
    const wxString category = session.chosen_part->category;
    const std::string token = to_utf8(ebay::access_token());
    if (const auto id = category_id(category); id && !token.empty()) {
        const std::shared_ptr<frame_guard> frame_guard = get_guard();
        try {
            ebay::get_aspects(token.c_str(), *id, [frame_guard, category](const ebay::aspectmap& aspects) {
                deliver_aspects(frame_guard, category, aspects);
            });
        } catch (const std::exception&) {
            // The rows work without suggestions.
        }
    }

    auto* value_box = new wxComboBox(conditions_panel, wxID_ANY, value ? wxString(value) : wxString(),
                                     wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_DROPDOWN,
                                     wxDefaultValidator, "comboBox");
    value_box->SetHint("Specific Value");
    specifics_sizer->Add(value_box, 1, wxEXPAND | wxALL, 1);

    name_box->Bind(wxEVT_COMBOBOX,
                   [this, name_box, value_box](wxCommandEvent&) { on_specific_name(*this, name_box, value_box); });

    auto* save = new wxBitmapButton(conditions_panel, wxID_ANY, load_png(133), wxDefaultPosition, wxDefaultSize,
                                    wxBU_AUTODRAW, wxDefaultValidator, "button");
    specifics_sizer->Add(save, 0, wxALIGN_CENTER_VERTICAL | wxALL, 1);
    if (chosen_range()) {
        save->Bind(wxEVT_BUTTON, [this, name_box, value_box](wxCommandEvent&) {
            on_add_to_mpn_database(*this, name_box, value_box);
        });
    } else {
        save->Disable();
    }

    const size_t count = specifics_sizer->GetItemCount();
    auto typed = [this, value_box, count](wxCommandEvent& event) {
        on_specific_value(*this, value_box, count);
        event.Skip();
    };
    value_box->Bind(wxEVT_COMBOBOX, typed);
    value_box->Bind(wxEVT_TEXT, typed);
}
