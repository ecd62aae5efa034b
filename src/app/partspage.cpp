// The parts page: the part templates of the chosen vehicle in an icon list
// with their pictures, narrowed by group buttons, a search box and an MPN;
// choosing one opens the conditions page. Also the listing page's
// picture-count line.
//
// Thumbnails are read and decoded off the GUI thread (thumbnailloader.h);
// the list puts them in place as they arrive, for as long as it exists. The
// page keeps one image list for its life: a refill (typing in the search
// box) reuses the thumbnails already there and asks only for new ones.
#include "app/mainframe.h"

#include "app/groupbutton.h"
#include "app/icongrid.h"
#include "app/mpnsearch.h"
#include "app/partfilter.h"
#include "app/partsmenu.h"
#include "app/startup.h"
#include "app/thumbnailloader.h"
#include "core/mpndatabase.h"
#include "core/partstore.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "ebay/accesstoken.h"

#include <wx/button.h>
#include <wx/listbase.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <algorithm>
#include <map>
#include <unordered_map>

namespace {

// The list of the parts page with what its fillings share: the identity of
// each template of the page, the thumbnails it has, and the loader that
// makes the others. Destroying it stops the loader, so that no thumbnail
// reaches it afterwards.
class parts_list : public icon_grid {
public:
    explicit parts_list(wxWindow* parent) : icon_grid(parent, wxID_ANY, "listCtrl")
    {
        loader = std::make_unique<thumbnail_loader>([this](std::vector<thumbnail>& arrived) { receive(arrived); });
    }

    // The identities of the page's templates (vehicle_parts), index by index.
    std::vector<std::uint32_t> keys;
    // Thumbnail of a template already in the image list.
    std::unordered_map<std::uint32_t, int> images;
    // Templates whose thumbnail was asked for (once per page).
    std::set<std::uint32_t> requested;
    // Rows of the current filling by template.
    std::multimap<std::uint32_t, long> rows;
    // The template of vehicle_parts with that identity.
    std::unordered_map<std::uint32_t, std::size_t> index_of;
    std::unique_ptr<thumbnail_loader> loader;

private:
    void receive(std::vector<thumbnail>& arrived)
    {
        wxImageList* list = GetImageList();
        if (!list)
            return;
        for (thumbnail& t : arrived) {
            if (!t.image || !t.image->IsOk())
                continue;
            const int index = list->Add(wxBitmap(*t.image));
            t.image.reset();
            if (index < 0)
                continue;
            images[t.key] = index;
            auto [first, last] = rows.equal_range(t.key);
            for (auto it = first; it != last; ++it)
                SetItemImage(it->second, index);
        }
    }
};

// PNG 113: the placeholder shown until a template's picture is there.
const int placeholder_picture = 113;

int show_mask()
{
    return read_registry_dword("Show", show_default);
}

wxString frame_title(const model& m)
{
    return wxString::FromUTF8(programname) + ": " + m.make + " " + from_utf8(m.models_text()) + " " + m.years_text();
}

// The part names of an MPN lookup, with the MPN data of each loaded.
std::set<wxString> mpn_part_names(const wxString& mpn)
{
    std::set<wxString> names;
    const nlohmann::json records = fetch_mpn_part(mpn);
    if (!records.is_array())
        return names;
    for (const auto& record : records) {
        if (!record.is_object())
            continue;
        auto it = record.find("part");
        if (it == record.end() || !it->is_string())
            continue;
        const std::string name = it->get<std::string>();
        get_mpn_database(name.c_str());
        names.insert(from_utf8(name));
    }
    return names;
}

// The scale of the group buttons' font: how many times their natural widths
// fit into the width, at most three times (with a few groups a larger font
// would make a row of giant letters); when they do not fit once, the share
// that fits (a smaller font, not below 60 %).
double group_font_scale(int width, int natural)
{
    if (natural <= 0)
        return 1.0;
    const int times = width / natural;
    if (times >= 1)
        return std::min(times, 3);
    return std::max(0.6, double(width) / natural);
}

}

std::set<std::uint32_t> selected_part_hashes(icon_grid* list)
{
    std::set<std::uint32_t> hashes;
    for (long row = list->GetNextSelected(-1); row != -1; row = list->GetNextSelected(row))
        hashes.insert(static_cast<std::uint32_t>(list->GetItemData(row)));
    return hashes;
}

void mainframe::show_parts(const wxString* mpn)
{
    // What the page lists comes first: when it cannot be had, the page in
    // view stays.
    const int show = show_mask();
    std::vector<part> listed;
    {
        parts_ref parts = get_parts(false);
        listed.reserve(parts->size());
        for (const part& p : *parts)
            if (shown_by_mask(p, show))
                listed.push_back(p);
    }
    const std::set<wxString> mpn_parts = mpn ? mpn_part_names(*mpn) : std::set<wxString>();

    SetTitle(frame_title(current_model));
    delete_page_in_view();
    vehicle_parts = std::move(listed);

    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, GetClientSize(), wxTAB_TRAVERSAL | wxBORDER_NONE,
                              "panel");
    panel->SetBackgroundColour(*wxBLACK);
    // Created in the order of the page, which is the order of Tab.
    auto* search = new wxTextCtrl(panel, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                  wxDefaultValidator, "search");
    search->SetHint("Search");
    auto* list = new parts_list(panel);
    auto images = std::make_unique<wxImageList>(thumbnail_size, thumbnail_size, false, 1);
    images->Add(load_png(placeholder_picture));
    list->SetImageList(images.get());
    parts_images = std::move(images);

    list->Bind(wxEVT_LIST_ITEM_ACTIVATED, &mainframe::open_part, this);
    list->Bind(wxEVT_LIST_ITEM_SELECTED, &mainframe::on_part_selected, this);
    list->Bind(wxEVT_MOTION, &mainframe::on_parts_hover, this);
    bind_parts_menu(*this, list);

    search->Bind(wxEVT_TEXT, [this, list, mpn_parts](wxCommandEvent&) { on_parts_search(list, mpn_parts); });

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(search, 0, wxEXPAND);
    column->Add(list, 1, wxEXPAND);

    const std::vector<group_button_spec> buttons = group_row(vehicle_parts, part_group);
    if (!buttons.empty()) {
        const wxFont standard = wxButton::GetClassDefaultAttributes().font;
        int natural = 0;
        for (const auto& b : buttons)
            natural += group_button::natural_width(this, b.label, standard);
        const wxFont font = standard.Scaled(float(group_font_scale(GetClientSize().GetWidth(), natural)));

        auto* row = new wxBoxSizer(wxHORIZONTAL);
        for (const group_button_spec& b : buttons) {
            auto* button = new group_button(panel, b.label, b.chosen);
            button->SetFont(font);
            button->Bind(wxEVT_BUTTON, [this, group = b.group](wxCommandEvent&) {
                // The page goes with the button: rebuild it after the click.
                CallAfter([this, group] { on_part_group(group); });
            });
            if (b.of_templates)
                button->Bind(wxEVT_CONTEXT_MENU, [this, group = b.group](wxContextMenuEvent&) { on_group_menu(group); });
            row->Add(button, 1, wxALL | wxEXPAND, 2);
        }
        column->Add(row, 0, wxEXPAND);
    }
    panel->SetSizer(column);
    panel->Layout();
    list->SetFocus();
    page_built(panel, page_kind::parts);
    SendSizeEvent();
    fill_parts(list, mpn_parts, wxString());
}

void mainframe::fill_parts(icon_grid* list, const std::set<wxString>& mpn_parts, const wxString& search)
{
    auto* page = dynamic_cast<parts_list*>(list);
    if (!page)
        return;
    // The identities of the page's templates, made once per page.
    if (page->keys.size() != vehicle_parts.size()) {
        page->keys.clear();
        page->index_of.clear();
        for (std::size_t i = 0; i < vehicle_parts.size(); ++i) {
            page->keys.push_back(vehicle_parts[i].hash());
            page->index_of.emplace(page->keys.back(), i);
        }
    }

    part_filter filter;
    filter.part_group = part_group;
    filter.variation_titles = variation_titles;
    filter.variation_groups = variation_groups;
    filter.mpn_parts = mpn_parts;
    filter.search = search;
    filter.show = show_mask();
    const std::vector<std::size_t> shown = filter_parts(vehicle_parts, filter);

    std::vector<icon_grid::entry> rows;
    rows.reserve(shown.size());
    std::vector<thumbnail_job> jobs;
    page->rows.clear();
    for (std::size_t i : shown) {
        const std::uint32_t key = page->keys[i];
        int image = 0;
        if (auto known = page->images.find(key); known != page->images.end())
            image = known->second;
        else if (page->requested.insert(key).second)
            jobs.push_back(thumbnail_job::of(vehicle_parts[i], key));
        page->rows.emplace(key, static_cast<long>(rows.size()));
        rows.push_back({vehicle_parts[i].title, image, key});
    }
    list->set_entries(std::move(rows));
    page->loader->load(std::move(jobs));
}

void mainframe::on_parts_search(icon_grid* list, const std::set<wxString>& mpn_parts)
{
    auto* search = dynamic_cast<wxTextCtrl*>(list->GetParent()->FindWindow("search"));
    fill_parts(list, mpn_parts, search ? search->GetValue() : wxString());
}

void mainframe::on_parts_hover(wxMouseEvent& event)
{
    event.Skip();
    auto* list = dynamic_cast<parts_list*>(event.GetEventObject());
    if (!list)
        return;
    const long row = list->HitTest(event.GetPosition());
    if (row == wxNOT_FOUND)
        return;
    auto found = list->index_of.find(static_cast<std::uint32_t>(list->GetItemData(row)));
    if (found == list->index_of.end() || found->second >= vehicle_parts.size())
        return;
    const wxString& group = vehicle_parts[found->second].group;
    if (list->GetToolTipText() != group)
        list->SetToolTip(group);
}

void mainframe::on_part_selected(wxListEvent& event)
{
    // A plain left click opens the part; selecting rows with Shift or Ctrl,
    // with the right button or with the keyboard opens nothing.
    auto* list = dynamic_cast<icon_grid*>(event.GetEventObject());
    if (list && list->plain_click())
        open_part(event);
}

void mainframe::open_part(wxListEvent& event)
{
    auto* list = dynamic_cast<icon_grid*>(event.GetEventObject());
    if (!list || event.GetIndex() < 0 || event.GetIndex() >= list->GetItemCount())
        return;
    const auto hash = static_cast<std::uint32_t>(list->GetItemData(event.GetIndex()));
    // Opening a part replaces the page the list is on: that happens after
    // the list's own event handling. A second event of the same click (a
    // double-click) finds the list gone and does nothing.
    wxWeakRef<icon_grid> still_there(list);
    CallAfter([this, still_there, hash] {
        if (still_there)
            open_part(hash);
    });
}

void mainframe::open_part(std::uint32_t hash)
{
    if (ebay::access_token().empty()) {
        wxMessageBox("eBay token expired. Please log-in again.", "Message", wxOK | wxCENTRE, this);
        Close();
        return;
    }
    part chosen;
    {
        parts_ref parts = get_parts(false);
        const part* found = find_part(*parts, hash);
        if (!found)
            return;
        chosen = *found;
    }
    if (!chosen.variations.empty() && (show_mask() & show_variations) == 0) {
        variation_titles = split_list(chosen.variations);
        variation_groups = chosen.get_groups();
        show_parts(nullptr);
        return;
    }
    current_part = chosen;

    auto mpn = specifics.find("Manufacturer Part Number");
    if (mpn != specifics.end()) {
        // The vehicle of an MPN search is the make whose data holds the number.
        current_model.ranges.clear();
        std::lock_guard lock(mpnlock());
        const mpnmakes& makes = get_mpn_database(to_utf8(current_part.title).c_str());
        for (const auto& [make, models] : makes)
            for (const auto& [model_name, submodels] : models)
                for (const auto& [submodel, years] : submodels)
                    for (const auto& [year, entry] : years)
                        for (const mpnvariation& v : entry.variations)
                            if (v.mpn == mpn->second || v.old_mpn == mpn->second) {
                                current_model.make = make;
                                current_model.ranges.clear();
                                current_range.reset();
                                write_registry_dword("Year", 0);
                            }
    }
    show_conditions(true);
}

void mainframe::on_part_group(const wxString& group)
{
    part_group = group;
    write_registry_string(group, "Part Group");
    show_parts(nullptr);
}

void mainframe::on_group_menu(const wxString& group)
{
    wxMenu menu;
    wxMenuItem* hide = menu.Append(wxID_ANY, "&Hide");
    wxMenuItem* remove = menu.Append(wxID_ANY, "&Delete");
    // Both rebuild the page, which holds the button the menu came from: that
    // happens once the menu and the button's event are done.
    menu.Bind(wxEVT_MENU, [this, group](wxCommandEvent&) { CallAfter([this, group] { on_hide_group(group); }); },
              hide->GetId());
    menu.Bind(wxEVT_MENU, [this, group](wxCommandEvent&) { CallAfter([this, group] { on_delete_group(group); }); },
              remove->GetId());
    PopupMenu(&menu);
}

void mainframe::on_hide_group(const wxString& group)
{
    {
        parts_ref parts = get_parts(false);
        for (part& p : *parts) {
            if (has_group(p.group, group)) {
                p.hidden = true;
                p.save();
            }
        }
    }
    // A chosen group that is gone from the buttons would leave the page
    // empty with no button lit.
    if (part_group.IsSameAs(group, false))
        on_part_group(wxString());
    else
        show_parts(nullptr);
}

void mainframe::on_delete_group(const wxString& group)
{
    {
        parts_ref parts = get_parts(false);
        for (part& p : *parts) {
            if (!has_group(p.group, group))
                continue;
            if (p.builtin)
                p.hidden = true;
            else
                p.group = without_group(p.group, group);
            p.save();
        }
    }
    if (part_group.IsSameAs(group, false))
        on_part_group(wxString());
    else
        show_parts(nullptr);
}
