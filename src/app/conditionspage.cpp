// The conditions page: the condition, tag and damage lists, and between them
// a scrolled column with the part numbers and item specifics known for the
// part on the vehicle (members' entries, the maker's suggestions, the
// template's specifics), the specifics grid and the tag list.
#include "app/conditionspage.h"

#include "app/checklist.h"
#include "app/taglistmenu.h"
#include "app/mainframe.h"
#include "app/makersuggestions.h"
#include "app/mpnpicture.h"
#include "app/startup.h"
#include "app/taglistrows.h"
#include "platform/weblinks.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/taglists.h"
#include "core/textutil.h"
#include "listing/mpnrows.h"
#include "pictures/cachedpictures.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/gbsizer.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/wupdlock.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

namespace {

unsigned next_serial()
{
    static std::atomic<unsigned> serial{0};
    return ++serial;
}

// A copy of a catalogue list; a failed download (which tells the user
// itself) leaves the list empty.
std::vector<tag> list_or_empty(std::vector<tag> (*get)())
{
    try {
        return get();
    } catch (const std::exception&) {
        return {};
    }
}

void fill_list(checklist* list, const std::vector<tag>& entries, const tagrowoptions& options)
{
    for (const tagrow& row : make_tag_rows(entries, options)) {
        const unsigned n = row.header ? list->append_header(row.text) : list->append(row.text, row.hash);
        if (row.ticked)
            list->Check(n);
    }
}

std::set<std::uint32_t> ticked_hashes(const checklist* list)
{
    std::set<std::uint32_t> out;
    if (list)
        for (unsigned n = 0; n < list->GetCount(); ++n)
            if (list->IsChecked(n) && list->row_hash(n) != 0)
                out.insert(list->row_hash(n));
    return out;
}

void tick_hashes(checklist* list, const std::set<std::uint32_t>& hashes)
{
    if (!list)
        return;
    for (unsigned n = 0; n < list->GetCount(); ++n)
        list->Check(n, list->row_hash(n) != 0 && hashes.count(list->row_hash(n)) > 0);
}

wxString fits_label(size_t n)
{
    return "Fits: " + wxString::Format("%zu", n);
}

void show_fitment(mainframe& frame, const std::set<wxString>& numbers)
{
    fitment dialog(&frame, numbers, &frame.current_model);
    dialog.ShowModal();
}

std::optional<mpnrow> row_of(wxCheckBox* box)
{
    if (auto* data = dynamic_cast<mpnrowdata*>(box->GetClientObject()))
        return data->row;
    return std::nullopt;
}

// The vehicles that both fit: `running` (none yet: every vehicle) narrowed
// to those of `fits`.
void narrow_fitment(std::optional<std::set<fitmentrow>>& running, const std::set<fitmentrow>& fits)
{
    if (!running) {
        running = fits;
        return;
    }
    std::set<fitmentrow> both;
    std::set_intersection(running->begin(), running->end(), fits.begin(), fits.end(),
                          std::inserter(both, both.end()));
    running = std::move(both);
}

// The Assembly row's count: the vehicles that every ticked part-number row
// (members' and maker's) fits.
void recount_assembly_fits(mainframe& frame, wxButton* button)
{
    std::optional<std::set<fitmentrow>> running;
    for (wxCheckBox* box : frame.checks) {
        const auto row = row_of(box);
        if (!row || !box->GetValue() ||
            (row->what != mpnrow::kind::variation && row->what != mpnrow::kind::suggested))
            continue;
        const std::set<fitmentrow> fits = lookup_fitment_mpn(row->number);
        narrow_fitment(running, fits);
    }
    button->SetLabel(fits_label(running ? running->size() : 0));
}

// The fitment of the ticked members' part numbers, or of every part number
// of the page when none is ticked.
void on_assembly_fits(mainframe& frame, const std::set<wxString>& all_numbers)
{
    std::set<wxString> numbers;
    for (wxCheckBox* box : frame.checks) {
        const auto row = row_of(box);
        if (row && row->what == mpnrow::kind::variation && box->GetValue() && !row->number.empty())
            numbers.insert(row->number);
    }
    show_fitment(frame, numbers.empty() ? all_numbers : numbers);
}

// A scaled copy of the first picture of the members' entries; none when it
// cannot be loaded.
wxStaticBitmap* make_mpn_picture(wxWindow* parent, const wxString& address, int width)
{
    if (address.empty())
        return nullptr;
    const wxImage image = load_mpn_picture(cache_server_picture(address), width);
    if (!image.IsOk())
        return nullptr;
    return new wxStaticBitmap(parent, wxID_ANY, wxBitmap(image), wxDefaultPosition, wxDefaultSize, 0,
                              "staticBitmap");
}

}

std::set<fitmentrow> lookup_fitment_mpn(const wxString& mpn)
{
    if (mpn.empty())
        return {};
    return lookup_fitment({mpn});
}

std::set<fitmentrow> lookup_fitment_mpns(const wxArrayString& mpns)
{
    std::set<wxString> numbers;
    for (const wxString& n : mpns)
        numbers.insert(n);
    return lookup_fitment(numbers);
}

conditionspage::conditionspage(mainframe& f, bool fresh_)
    : wxPanel(&f, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      serial(next_serial()),
      fresh(fresh_),
      frame(f)
{
}

conditionspage::~conditionspage()
{
    // The frame's pointers into the page go with it (they are how the wizard
    // tells that the page is in view).
    frame.conditions_list = nullptr;
    frame.tags_list = nullptr;
    frame.damages_list = nullptr;
    frame.conditions_panel = nullptr;
    frame.specifics_sizer = nullptr;
    frame.checks.clear();
}

conditionspage* conditions_page_in_view(mainframe& frame, unsigned serial)
{
    auto* page = dynamic_cast<conditionspage*>(frame.page_in_view());
    if (!page || (serial != 0 && page->serial != serial))
        return nullptr;
    return page;
}

void rebuild_conditions_page(mainframe& frame)
{
    if (conditionspage* page = conditions_page_in_view(frame))
        rebuild_conditions_page(frame, page->fresh);
}

void rebuild_conditions_page(mainframe& frame, bool fresh)
{
    wxCriticalSectionLocker lock(frame.frame_lock);
    const auto conditions = ticked_hashes(frame.conditions_list);
    const auto tags = ticked_hashes(frame.tags_list);
    const auto damages = ticked_hashes(frame.damages_list);
    frame.collect_mpn_choices();
    frame.show_conditions(fresh);
    tick_hashes(frame.conditions_list, conditions);
    tick_hashes(frame.tags_list, tags);
    tick_hashes(frame.damages_list, damages);
}

void mainframe::show_conditions(bool fresh)
{
    wxCriticalSectionLocker lock(frame_lock);
    wxWindowUpdateLocker no_updates(this);
    SetTitle(wxString::FromUTF8(programname) + ": " + current_model.make + " " +
             wxString::FromUTF8(current_model.models_text()) + " " + current_model.years_text() + " " +
             current_part.title);
    delete_page_in_view();

    auto* page = new conditionspage(*this, fresh);
    page_built(page, page_kind::conditions);
    conditions_panel = new wxScrolledWindow(page, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                            wxHSCROLL | wxVSCROLL, "panel");
    auto* column = new wxBoxSizer(wxVERTICAL);
    conditions_list = new checklist(page);
    damages_list = new checklist(page);
    tags_list = new checklist(conditions_panel);
    const wxFont big = conditions_list->GetFont().Larger().Larger().Larger();
    for (checklist* list : {conditions_list, damages_list, tags_list})
        list->SetFont(big);
    bind_tag_menu(*this, conditions_list, "conditions");
    bind_tag_menu(*this, tags_list, "tags");
    bind_tag_menu(*this, damages_list, "damages");

    const tagrowoptions options = fill_condition_lists(fresh);

    auto* grid = new wxGridBagSizer(1, 1);
    const wxFont heading_font = big.Larger();
    int heading_column = 0;
    for (const char* heading : {"Conditions", "Specifics", "Damages"}) {
        auto* text = new wxStaticText(page, wxID_ANY, heading);
        text->SetFont(heading_font);
        grid->Add(text, wxGBPosition(0, heading_column++), wxDefaultSpan, wxALIGN_CENTER_HORIZONTAL | wxALL, 2);
    }

    build_mpn_column(page, column, big);
    build_specifics_grid(column);

    // The tag list last, tall enough to show every row: the column scrolls.
    if (tags_list->GetCount() > 0)
        tags_list->SetMinSize(tags_list->full_size());
    column->Add(tags_list, 0, wxEXPAND | wxTOP, 4);

    conditions_panel->SetSizer(column);
    // The three columns share the width equally, except that the middle one
    // is never narrower than its rows (their buttons sit at the right end);
    // only rows wider than three fifths of the window scroll sideways.
    const int needed = column->CalcMin().GetWidth() + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this) + 4;
    const int widest = GetClientSize().GetWidth() * 3 / 5;
    conditions_panel->SetScrollRate(needed > widest ? 9 : 0, 9);
    conditions_panel->SetMinSize(wxSize(std::max(40, std::min(needed, widest)), 40));
    conditions_panel->FitInside();
    conditions_list->SetMinSize(wxSize(40, 40));
    damages_list->SetMinSize(wxSize(40, 40));
    grid->Add(conditions_list, wxGBPosition(1, 0), wxDefaultSpan, wxEXPAND);
    grid->Add(conditions_panel, wxGBPosition(1, 1), wxDefaultSpan, wxEXPAND);
    grid->Add(damages_list, wxGBPosition(1, 2), wxDefaultSpan, wxEXPAND);
    for (int c = 0; c < 3; ++c)
        grid->AddGrowableCol(c, 1);
    grid->AddGrowableRow(1);

    if (!options.tag_groups.empty()) {
        auto* all_groups = new wxCheckBox(page, wxID_ANY, "Show all groups", wxDefaultPosition, wxDefaultSize, 0,
                                          wxDefaultValidator, "check");
        all_groups->SetValue(show_all_groups);
        grid->Add(all_groups, wxGBPosition(2, 0), wxGBSpan(1, 3), wxALL, 2);
        const unsigned serial = page->serial;
        const std::shared_ptr<frame_guard> frame_guard = get_guard();
        all_groups->Bind(wxEVT_CHECKBOX, [this, frame_guard, serial](wxCommandEvent&) {
            show_all_groups = !show_all_groups;
            // The box goes with the page: rebuild once its handler is done.
            frame_call_after(frame_guard, [serial](mainframe& frame) {
                if (conditions_page_in_view(frame, serial))
                    rebuild_conditions_page(frame);
            });
        });
    }

    page->SetSizer(grid);
    SendSizeEvent();
    if (fresh)
        pictures.clear();
}

// The condition, damage and tag lists of the page in construction, filled
// from the catalogue with the rows this visit starts with ticked.
tagrowoptions mainframe::fill_condition_lists(bool fresh)
{
    tagrowoptions options;
    options.show = read_registry_dword("Show", 219);
    options.tag_groups = split_list(current_part.groups);
    options.show_all_groups = show_all_groups;
    options.fresh = fresh;
    options.default_conditions = split_list(current_part.conditions);
    options.conditions = true;
    options.saved_rows = condition_rows;
    fill_list(conditions_list, list_or_empty(get_conditions), options);
    options.conditions = false;
    options.saved_rows = damage_rows;
    fill_list(damages_list, list_or_empty(get_damages), options);
    options.saved_rows = tag_rows;
    fill_list(tags_list, list_or_empty(get_tags), options);
    tags_list->Refresh();

    // At most one condition is ticked.
    conditions_list->Bind(wxEVT_CHECKLISTBOX, [this](wxCommandEvent& event) {
        if (conditions_list && event.GetInt() >= 0)
            conditions_list->uncheck_all_but(static_cast<unsigned>(event.GetInt()));
    });
    return options;
}

// The part-number rows of the page's middle column: the members' entries,
// the maker's suggestions and the template's specifics (mpnrows.h), each
// number with its fitment count, and the Assembly row with the vehicles that
// every number fits.
void mainframe::build_mpn_column(conditionspage* page, wxSizer* column, const wxFont& big)
{
    const modelrange* line = chosen_range();
    const int year = read_registry_dword("Year", 0);
    std::vector<specific> template_specifics;
    try {
        template_specifics = current_part.get_specifics();
    } catch (const std::exception&) {
        // An unreadable specifics list offers no rows.
    }
    suggested_mpns = line ? fetch_suggestions(current_model.make, line->name, year, current_part.title)
                          : nlohmann::json::array();
    const mpnrowplan plan = plan_mpn_rows(find_mpn_entries(), suggested_mpns, template_specifics, specifics);

    if (wxStaticBitmap* picture = make_mpn_picture(conditions_panel, plan.picture, GetClientSize().GetWidth() / 3))
        column->Add(picture, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 2);

    checks.clear();
    std::set<wxString>& all_numbers = page->all_mpns;
    std::optional<std::set<fitmentrow>> common;   // the vehicles every part-number row fits

    auto section_box = [&](const wxString& label, size_t begin, size_t end) {
        auto* box = new wxCheckBox(conditions_panel, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                                   wxDefaultValidator, "check");
        box->SetFont(big);
        column->Add(box, 0, wxALL, 2);
        box->Bind(wxEVT_CHECKBOX, [this, begin, end, page](wxCommandEvent& event) {
            for (size_t i = begin; i < end && i < checks.size(); ++i)
                checks[i]->SetValue(event.IsChecked());
            if (page->assembly_fits)
                recount_assembly_fits(*this, page->assembly_fits);
        });
    };
    auto fits_button = [&](wxSizer* row, size_t count, std::function<void()> action) {
        auto* button = new wxButton(conditions_panel, wxID_ANY, fits_label(count), wxDefaultPosition, wxDefaultSize,
                                    wxBU_EXACTFIT, wxDefaultValidator, "button");
        row->Add(button, 0, wxEXPAND | wxALL, 2);
        button->Bind(wxEVT_BUTTON, [action = std::move(action)](wxCommandEvent&) { action(); });
        return button;
    };
    auto number_row = [&](wxCheckBox* box, const wxString& number, const wxString& link) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(box, 1, wxALIGN_CENTER_VERTICAL | wxALL, 2);
        auto* search = new wxBitmapButton(conditions_panel, wxID_ANY, load_png(134), wxDefaultPosition,
                                          wxDefaultSize, wxBU_AUTODRAW, wxDefaultValidator, "button");
        search->Enable(is_http_address(link));
        search->Bind(wxEVT_BUTTON, [link](wxCommandEvent&) { open_web_page(link); });
        row->Add(search, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
        all_numbers.insert(number);
        const std::set<fitmentrow> fits = lookup_fitment_mpn(number);
        fits_button(row, fits.size(), [this, number] { show_fitment(*this, {number}); });
        narrow_fitment(common, fits);
        column->Add(row, 0, wxEXPAND);
    };

    for (size_t i = 0; i < plan.rows.size(); ++i) {
        const mpnrow& r = plan.rows[i];
        if (i == 0 && plan.member_end > 0)
            section_box("MEMBER SUGGESTED", 0, plan.member_end);
        if (i == plan.maker_begin && plan.maker_end > plan.maker_begin) {
            column->Add(new wxStaticLine(conditions_panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                         wxLI_HORIZONTAL, "staticLine"),
                        0, wxEXPAND | wxTOP | wxBOTTOM, 4);
            section_box("PARTWRIGHT SUGGESTED", plan.maker_begin, plan.maker_end);
        }
        auto* box = new wxCheckBox(conditions_panel, wxID_ANY, r.label, wxDefaultPosition, wxDefaultSize, 0,
                                   wxDefaultValidator, "check");
        box->SetFont(big);
        box->SetValue(r.ticked);
        box->SetClientObject(new mpnrowdata(r));
        checks.push_back(box);
        switch (r.what) {
        case mpnrow::kind::variation:
            number_row(box, r.number, r.url);
            break;
        case mpnrow::kind::suggested:
            number_row(box, r.number, mpn_search_link(r.number));
            break;
        case mpnrow::kind::assembly: {
            auto* row = new wxBoxSizer(wxHORIZONTAL);
            row->Add(box, 1, wxALIGN_CENTER_VERTICAL | wxALL, 2);
            const std::set<wxString> numbers = all_numbers;
            page->assembly_fits = fits_button(row, common ? common->size() : 0,
                                              [this, numbers] { on_assembly_fits(*this, numbers); });
            column->Add(row, 0, wxEXPAND);
            break;
        }
        case mpnrow::kind::remembered: {
            auto* row = new wxBoxSizer(wxHORIZONTAL);
            row->Add(box, 1, wxALIGN_CENTER_VERTICAL | wxALL, 2);
            const std::set<fitmentrow> fits = lookup_fitment_mpn(r.number);
            if (!fits.empty()) {
                const wxString number = r.number;
                fits_button(row, fits.size(), [this, number] { show_fitment(*this, {number}); });
            }
            column->Add(row, 0, wxEXPAND);
            break;
        }
        default:
            column->Add(box, 0, wxALL, 2);
            break;
        }
    }
    if (wxButton* button = page->assembly_fits) {
        for (wxCheckBox* box : checks)
            box->Bind(wxEVT_CHECKBOX, [this, button](wxCommandEvent& event) {
                recount_assembly_fits(*this, button);
                event.Skip();
            });
    }
}

// The specifics grid: what an earlier visit chose and no row above took,
// then an empty row.
void mainframe::build_specifics_grid(wxSizer* column)
{
    auto* specifics_grid = new wxFlexGridSizer(3, 0, 0);
    specifics_grid->AddGrowableCol(0);
    specifics_grid->AddGrowableCol(1);
    specifics_sizer = specifics_grid;
    column->Add(specifics_grid, 0, wxEXPAND | wxTOP, 4);
    const std::map<wxString, wxString> remaining = specifics;
    for (const auto& [name, value] : remaining)
        add_specific_row(name.wc_str(), value.wc_str());
    add_specific_row(nullptr, nullptr);
    specifics.clear();
}
