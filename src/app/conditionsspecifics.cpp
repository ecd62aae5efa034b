// The item-specifics rows of the conditions page: a name box, a value box and
// a button that saves the row into the MPN database. Names are suggested from
// eBay's item aspects of the part's category, values from the aspect picked.
#include "app/conditionspage.h"
#include "app/sellerwork.h"

#include "core/mpndatabase.h"
#include "core/peerchanges.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "ebay/accesstoken.h"
#include "ebay/aspects.h"
#include "ebay/notify.h"
#include "listing/addvariation.h"
#include "listing/mpnselection.h"
#include "listing/specificaspects.h"
#include "platform/modaldialogs.h"
#include "platform/notices.h"
#include "platform/offthread.h"
#include "platform/selleredits.h"

#include <wx/bmpbuttn.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/sound.h>
#include <wx/weakref.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The decimal category id of a part's category text; nullopt when it is none.
std::optional<unsigned> category_id(const wxString& text)
{
    const std::string s = to_utf8(text);
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return static_cast<unsigned>(std::strtoul(s.c_str(), nullptr, 10));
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

}

// The name boxes of the specifics grid (every third item).
std::vector<wxComboBox*> conditionspage::name_boxes() const
{
    std::vector<wxComboBox*> out;
    if (!specifics_grid)
        return out;
    size_t i = 0;
    for (wxSizerItem* item : specifics_grid->GetChildren())
        if (i++ % 3 == 0)
            if (auto* box = dynamic_cast<wxComboBox*>(item->GetWindow()))
                out.push_back(box);
    return out;
}

// Gives every name box of the page the names of the category's aspects,
// keeping what each box shows.
void conditionspage::fill_name_boxes(const wxString& category)
{
    const wxArrayString names = aspect_name_choices(specific_aspects(category));
    for (wxComboBox* box : name_boxes()) {
        if (box->GetStrings() != names)
            platform::replace_choices(box, names);
    }
}

// A name was picked: its suggested values become the value box's choices.
void conditionspage::on_specific_name(wxComboBox* name, wxComboBox* value)
{
    const auto values = aspect_value_choices(specific_aspects(session.chosen_part->category), name->GetValue());
    if (!values)
        return;
    value->Set(*values);
    value->AutoComplete(*values);
}

// Typing a value into the last row adds an empty row below it.
void conditionspage::on_specific_value(wxComboBox* value, size_t count_when_made)
{
    if (value->GetValue().empty() || specifics_grid->GetItemCount() != count_when_made)
        return;
    add_specific_row(nullptr, nullptr);
    middle->FitInside();
    middle->Layout();
}

// Saves the row into the MPN database entry of the part, vehicle and year,
// then rebuilds the page, which shows the saved entry.
void conditionspage::on_add_to_mpn_database(wxComboBox* name_box, wxComboBox* value_box)
{
    const modelrange* line = ctx.chosen_range();
    if (!line)
        return;
    const wxString name = name_box->GetValue();
    const wxString value = value_box->GetValue();
    // An empty row has nothing to save.
    if (name.empty() || (name != "Assembly" && value.empty()))
        return;
    std::function<void(mpnentry&)> add;
    if (name == "Assembly") {
        add = [](mpnentry& e) { e.assembly = true; };
    } else if (name == "Manufacturer Part Number") {
        // Next's completion may replace the page while the dialog is open.
        addvariation dialog(&ctx.frame, value);
        if (platform::show_modal_for(this, dialog) != wxID_OK)
            return;
        add = [variation = dialog.variation](mpnentry& e) { e.variations.push_back(variation); };
    } else {
        add = [name, value](mpnentry& e) { e.specifics.push_back({name, value, 0}); };
    }
    const wxString part_title = session.chosen_part->title;
    const model vehicle = session.vehicle;
    const int year = session.year;
    const modelrange range = *line;
    // The row is the MPN database's: saved whatever page is in view then.
    // The conditions page of this part shows it, also one rebuilt meanwhile.
    auto work = seller_work::begin(ctx, page_kind::conditions,
                                   "The row \"" + name + "\" was not saved to the MPN database");
    const auto save = [work, add, part_title, vehicle, year, range](const std::vector<mpnentry>& entries) {
        mpnentry entry = entries.empty() ? mpnentry() : entries.front();
        add(entry);
        save_mpn(year, entry, part_title, vehicle.make, range.name, range.submodel);
        play_chime();
        notify(L"Partwright", L"MPN added");
        // The button goes with the page: rebuild once its handler is done.
        if (conditionspage* page = work->page_if_standing<conditionspage>())
            page->CallAfter([page] { page->rebuild(false); });
    };
    const std::string part_key = to_utf8(part_title.Lower());
    if (mpn_part_loaded(part_key.c_str())) {
        save(find_mpn_entries());
        return;
    }
    // The part's entries were never loaded (their download failed): the row
    // would replace what the server holds. They are loaded first, off the
    // GUI thread; a failure saves nothing and says so. A close meanwhile
    // waits for the row as for a change at the server.
    auto change = peer_change_entry::confirmed_for_work(
        "The row \"" + name.utf8_string() + "\" of the MPN database of " + part_title.utf8_string(), "the server");
    platform::run_off_gui_thread<std::vector<mpnentry>>(
        &ctx.frame,
        [part_key, part_title, vehicle, range, year] {
            get_mpn_database(part_key.c_str());
            return mpn_entries_for(part_title, vehicle, &range, year);
        },
        peer_changes::once_come(change, [save](std::vector<mpnentry>& entries) { save(entries); }),
        [work, change](const std::string& error) {
            work->end();
            platform::show_message(error + "\nThe row was not saved to the MPN database.", "Message");
        },
        {.busy_cursor = true});
}

void conditionspage::add_specific_row(const wchar_t* name, const wchar_t* value)
{
    const wxString given_name = name ? wxString(name) : wxString();

    auto* name_box = new wxComboBox(middle, wxID_ANY, given_name, wxDefaultPosition, wxDefaultSize, 0,
                                    nullptr, wxCB_DROPDOWN, wxDefaultValidator, "comboBox");
    name_box->SetHint("Specific Name");
    specifics_grid->Add(name_box, 1, wxEXPAND | wxALL, 1);

    // The name choices come from the category's aspects, at once when they
    // are kept, else when eBay answers: the answer is kept under the category
    // and fills the rows of the page in view when it is of the same category
    // (rows made while the request was pending included).
    const wxString category = session.chosen_part->category;
    if (const auto id = category_id(category)) {
        // The token may have to be renewed first: both off the GUI thread.
        // The answer is kept for the program even when the page has gone.
        platform::run_off_gui_thread<ebay::aspectmap>(
            &ctx.frame,
            [id = *id] {
                const std::string token = to_utf8(ebay::access_token());
                return token.empty() ? ebay::aspectmap{} : ebay::get_aspects(token.c_str(), id);
            },
            [page = wxWeakRef<conditionspage>(this), category](ebay::aspectmap& aspects) {
                if (aspects.empty())
                    return;
                store_specific_aspects(category, aspects);
                if (page && page->session.chosen_part && page->session.chosen_part->category == category)
                    page->fill_name_boxes(category);
            },
            [page = wxWeakRef<conditionspage>(this)](const std::string& error) {
                // The rows work without suggestions: the page says once that
                // it has none (an outage's word says it for itself).
                if (!page || page->aspects_failure_told || platform::failure_already_told())
                    return;
                page->aspects_failure_told = true;
                platform::notice n;
                n.kind = platform::notice_kind::notification;
                n.error_icon = true;
                n.text = "The names eBay suggests for item specifics were not loaded: " + error;
                platform::show_notice(std::move(n));
            });
    }

    auto* value_box = new wxComboBox(middle, wxID_ANY, value ? wxString(value) : wxString(),
                                     wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_DROPDOWN,
                                     wxDefaultValidator, "comboBox");
    value_box->SetHint("Specific Value");
    specifics_grid->Add(value_box, 1, wxEXPAND | wxALL, 1);

    name_box->Bind(wxEVT_COMBOBOX, [this, name_box, value_box](wxCommandEvent&) { on_specific_name(name_box, value_box); });

    auto* save = new wxBitmapButton(middle, wxID_ANY, load_png(133), wxDefaultPosition, wxDefaultSize,
                                    wxBU_AUTODRAW, wxDefaultValidator, "button");
    specifics_grid->Add(save, 0, wxALIGN_CENTER_VERTICAL | wxALL, 1);
    if (ctx.chosen_range()) {
        save->Bind(wxEVT_BUTTON, [this, name_box, value_box](wxCommandEvent&) {
            on_add_to_mpn_database(name_box, value_box);
        });
    } else {
        save->Disable();
    }

    const size_t count = specifics_grid->GetItemCount();
    auto typed = [this, value_box, count](wxCommandEvent& event) {
        on_specific_value(value_box, count);
        event.Skip();
    };
    value_box->Bind(wxEVT_COMBOBOX, typed);
    value_box->Bind(wxEVT_TEXT, typed);
}
