// The conditions page: the condition, tag and damage lists, and between them
// a scrolled column with the part numbers and item specifics known for the
// part on the vehicle (members' entries, the maker's suggestions, the
// template's specifics), the specifics grid and the tag list.
#include "app/conditionspage.h"

#include "controls/checklist.h"
#include "editors/fitment.h"
#include "app/taglistmenu.h"
#include "app/makersuggestions.h"
#include "app/mpnpicture.h"
#include "app/sellerwork.h"
#include "app/startup.h"
#include "app/taglistrows.h"
#include "app/wizardsteps.h"
#include "platform/notices.h"
#include "platform/offthread.h"
#include "platform/outages.h"
#include "platform/weblinks.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/taglists.h"
#include "core/textutil.h"
#include "listing/mpnrows.h"
#include "listing/mpnselection.h"
#include "pictures/cachedpictures.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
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
#include <wx/weakref.h>
#include <wx/wupdlock.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

// The middle column. It shows the tag list whole and scrolls; a click into
// the list must not scroll the list's top into view (the clicked row would
// move away from under the pointer). Other rows still come into view when
// the keyboard moves the focus to them.
class middle_column : public wxScrolledWindow {
public:
    explicit middle_column(wxWindow* parent)
        : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL, "panel")
    {
    }

protected:
    bool ShouldScrollToChildOnFocus(wxWindow* child) override
    {
        return !dynamic_cast<checklist*>(child) && wxScrolledWindow::ShouldScrollToChildOnFocus(child);
    }
};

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

// Ticked rows of a list, ascending.
std::vector<int> ticked_indexes(const checklist* list)
{
    std::vector<int> out;
    if (list)
        for (int row : list->checked_rows())
            out.push_back(row);
    return out;
}

// The identity hashes the rows carry (0 for a header row).
std::vector<std::uint32_t> row_hashes(const checklist* list, const std::vector<int>& rows)
{
    std::vector<std::uint32_t> out;
    if (list)
        for (int row : rows)
            out.push_back(list->row_hash(static_cast<unsigned>(row)));
    return out;
}

void tick_hashes(checklist* list, const std::set<std::uint32_t>& hashes)
{
    if (!list)
        return;
    for (unsigned n = 0; n < list->GetCount(); ++n)
        list->Check(n, list->row_hash(n) != 0 && hashes.count(list->row_hash(n)) > 0);
}

std::optional<mpnrow> row_of(wxCheckBox* box)
{
    if (auto* data = dynamic_cast<mpnrowdata*>(box->GetClientObject()))
        return data->row;
    return std::nullopt;
}

// The numbers one part-number row is looked up with: none for an empty one.
std::set<wxString> numbers_of(const wxString& number)
{
    return number.empty() ? std::set<wxString>{} : std::set<wxString>{number};
}

// A check box in the larger font. GTK measures a widget in a new font only
// once it has drawn it, so the size the layout gives the box at first would
// be that of the smaller font it was made with, less than GTK then needs:
// the box's least size is worked out from the text in the larger font.
wxCheckBox* big_check_box(wxWindow* parent, const wxString& label, const wxFont& font)
{
    auto* box = new wxCheckBox(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                               "check");
    const wxSize made = box->GetBestSize();
    wxScreenDC dc;
    dc.SetFont(box->GetFont());
    const wxSize text = dc.GetMultiLineTextExtent(label);
    dc.SetFont(font);
    const wxSize larger = dc.GetMultiLineTextExtent(label);
    box->SetFont(font);
    const wxSize least(made.GetWidth() + std::max(0, larger.GetWidth() - text.GetWidth()),
                       made.GetHeight() + std::max(0, larger.GetHeight() - text.GetHeight()));
    box->SetMinSize(least);
    box->SetSize(least);
    return box;
}


}


conditionspage::conditionspage(const page_context& c, bool fresh_, std::map<wxString, wxString> remembered,
                               const condition_lists& lists)
    : wxPanel(&c.frame, wxID_ANY, wxDefaultPosition, c.frame.GetClientSize(), wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      fresh(fresh_),
      ctx(c)
{
    session.specifics = std::move(remembered);
    middle = new middle_column(this);
    auto* column = new wxBoxSizer(wxVERTICAL);
    conditions = new checklist(this);
    damages = new checklist(this);
    tags = new checklist(middle);
    bind_tag_menu(*this, conditions, "conditions");
    bind_tag_menu(*this, tags, "tags");
    bind_tag_menu(*this, damages, "damages");
    big = conditions->GetFont().Larger().Larger().Larger();
    for (checklist* list : {conditions, damages, tags})
        list->SetFont(big);
    // GTK may show the scrolled windows before the page is laid out: until
    // then they are given room for their scroll bars.
    for (wxWindow* w : std::initializer_list<wxWindow*>{conditions, damages, tags, middle})
        w->SetSize(wxSize(200, 200));

    const tagrowoptions options = fill_condition_lists(lists);

    auto* grid = new wxGridBagSizer(1, 1);
    const wxFont heading_font = big.Larger();
    int heading_column = 0;
    for (const char* heading : {"Conditions", "Specifics", "Damages"}) {
        auto* text = new wxStaticText(this, wxID_ANY, heading);
        text->SetFont(heading_font);
        grid->Add(text, wxGBPosition(0, heading_column++), wxDefaultSpan, wxALIGN_CENTER_HORIZONTAL | wxALL, 2);
    }

    // The part-number rows and the specifics grid come once the maker's
    // server has answered; meanwhile the column says that it waits.
    number_rows = new wxBoxSizer(wxVERTICAL);
    column->Add(number_rows, 0, wxEXPAND);
    waiting = new wxStaticText(middle, wxID_ANY, "Loading...", wxDefaultPosition, wxDefaultSize, 0, "loading");
    waiting->SetFont(big);
    number_rows->Add(waiting, 0, wxALL, 4);

    // The tag list last, tall enough to show every row: the column scrolls.
    if (tags->GetCount() > 0)
        tags->SetMinSize(tags->full_size());
    column->Add(tags, 0, wxEXPAND | wxTOP, 4);

    middle->SetSizer(column);
    fit_middle_column();
    // The condition and damage names show whole; the middle column scrolls.
    conditions->SetMinSize(wxSize(std::max(40, conditions->full_size().x), 40));
    damages->SetMinSize(wxSize(std::max(40, damages->full_size().x), 40));
    grid->Add(conditions, wxGBPosition(1, 0), wxDefaultSpan, wxEXPAND);
    grid->Add(middle, wxGBPosition(1, 1), wxDefaultSpan, wxEXPAND);
    grid->Add(damages, wxGBPosition(1, 2), wxDefaultSpan, wxEXPAND);
    for (int c = 0; c < 3; ++c)
        grid->AddGrowableCol(c, 1);
    grid->AddGrowableRow(1);

    if (!options.tag_groups.empty()) {
        auto* all_groups = new wxCheckBox(this, wxID_ANY, "Show all groups", wxDefaultPosition, wxDefaultSize, 0,
                                          wxDefaultValidator, "check");
        all_groups->SetValue(ctx.pages.conditions_options().show_all_groups);
        grid->Add(all_groups, wxGBPosition(2, 0), wxGBSpan(1, 3), wxALL, 2);
        all_groups->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
            ctx.pages.conditions_options().show_all_groups = !ctx.pages.conditions_options().show_all_groups;
            // The box goes with the page: rebuild once its handler is done.
            CallAfter([this] { rebuild(); });
        });
    }
    SetSizer(grid);
    // The page opens with the keyboard on the condition to choose.
    conditions->SetFocus();
    start_loading();
}

conditionspage::~conditionspage() = default;

// The three columns share the width equally, except that the middle one is
// never narrower than its rows (their buttons sit at the right end); only
// rows wider than three fifths of the window scroll sideways.
void conditionspage::fit_middle_column()
{
    wxSizer* column = middle->GetSizer();
    const int needed = column->CalcMin().GetWidth() + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this) + 4;
    const int widest = ctx.frame.GetClientSize().GetWidth() * 3 / 5;
    middle->SetScrollRate(needed > widest ? 9 : 0, 9);
    middle->SetMinSize(wxSize(std::max(40, std::min(needed, widest)), 40));
    middle->FitInside();
}

namespace {

// What the middle column waits for: the members' entries of the part (the
// MPN database, downloaded per part), the maker's suggestions and the
// members' picture.
struct maker_answers {
    std::vector<mpnentry> entries;
    nlohmann::json suggestions = nlohmann::json::array();
    // Why the members' entries, the suggestions or the picture are missing,
    // in the seller's words, one line each: empty when the server answered
    // (or could not be reached: below).
    std::string failures;
    // The first request lost to an outage: the column came without what it
    // left undone.
    std::exception_ptr outage;
    wxImage picture;
};

}

// Everything the column waits for is asked off the GUI thread, from copies of
// what the session holds now; the rows are put in when the page is still the
// one in view.
void conditionspage::start_loading()
{
    const modelrange* line = ctx.chosen_range();
    const bool ask = line != nullptr;
    const model vehicle = session.vehicle;
    const range_index range = session.range;
    const wxString make = session.vehicle.make;
    const wxString model_name = line ? line->name : wxString();
    const int year = session.year;
    const wxString part_title = session.chosen_part->title;
    const int width = ctx.frame.GetClientSize().GetWidth() / 3;
    platform::run_off_gui_thread<maker_answers>(
        this,
        [=] {
            maker_answers answers;
            // The rows come without the members' entries when these fail
            // to load, never as if the part had none: the seller hears why.
            try {
                answers.entries = mpn_entries_for(part_title, vehicle, vehicle.range_at(range), year);
            } catch (const platform::unreachable_error&) {
                answers.outage = std::current_exception();
            } catch (const std::exception& e) {
                answers.failures = e.what();
            }
            wxString picture;
            for (const mpnentry& e : answers.entries)
                if (picture.empty() && !e.image.empty())
                    picture = e.image;
            // The members' rows come without the suggestions when these
            // fail; the seller hears why, once.
            if (ask) {
                try {
                    answers.suggestions = fetch_suggestions(make, model_name, year, part_title);
                } catch (const platform::unreachable_error&) {
                    if (!answers.outage)
                        answers.outage = std::current_exception();
                } catch (const std::exception& e) {
                    answers.failures += (answers.failures.empty() ? "" : "\n") + std::string(e.what());
                }
            }
            // The column comes without the picture when it fails to load;
            // the seller hears why with the rest.
            if (!picture.empty()) {
                try {
                    answers.picture = load_mpn_picture(cache_server_picture(picture), width);
                } catch (const platform::unreachable_error&) {
                    if (!answers.outage)
                        answers.outage = std::current_exception();
                } catch (const std::exception& e) {
                    answers.failures += (answers.failures.empty() ? "" : "\n") + std::string(e.what());
                }
            }
            return answers;
        },
        [this](maker_answers& answers) {
            show_number_rows(answers.entries, answers.suggestions, answers.picture);
            ctx.pages.show_waiting(wxString());
            // One word: an outage with the other failures (its notice, when
            // it began in this work, or a line when it was told before).
            if (!platform::tell_if_outage(answers.outage, answers.failures) && !answers.failures.empty())
                platform::show_message(answers.failures);
        },
        {}, {.busy_cursor = true});
}

void conditionspage::show_number_rows(const std::vector<mpnentry>& entries, const nlohmann::json& maker,
                                      const wxImage& picture)
{
    // The rows that come in take no keyboard focus from where the user is.
    const wxWeakRef<wxWindow> focused = wxWindow::FindFocus();
    wxWindowUpdateLocker no_updates(this);
    waiting->Destroy();
    waiting = nullptr;
    member_entries = entries;
    suggestions = maker;
    build_mpn_column(number_rows, entries, picture);
    build_specifics_grid(number_rows);
    rows_shown = true;
    fit_middle_column();
    Layout();
    middle->Layout();
    if (focused && wxWindow::FindFocus() != focused.get())
        focused->SetFocus();
}

void conditionspage::rebuild()
{
    rebuild(fresh);
}

void conditionspage::rebuild(bool fresh_again)
{
    const auto conditions_ticked = ticked_hashes(conditions);
    const auto tags_ticked = ticked_hashes(tags);
    const auto damages_ticked = ticked_hashes(damages);
    collect_mpn_choices();
    // The new page may come only once open loops have ended, after this
    // returned: the ticks go along as copies.
    show(ctx, fresh_again, [conditions_ticked, tags_ticked, damages_ticked](conditionspage& page) {
        tick_hashes(page.conditions, conditions_ticked);
        tick_hashes(page.tags, tags_ticked);
        tick_hashes(page.damages, damages_ticked);
    });
}

void conditionspage::show(page_context ctx, bool fresh, std::function<void(conditionspage&)> then)
{
    if (!ctx.session.chosen_part)
        return;
    if (std::optional<condition_lists> lists = condition_lists_at_hand()) {
        build(ctx, fresh, std::move(*lists), then);
        return;
    }
    static const wxString waiting = "Waiting for the condition lists from the server...";
    ctx.pages.show_waiting(waiting);
    page_switcher* pages = &ctx.pages;
    // The page comes in place of the page in view now (rebuilt or not; with
    // none in view, while none is: a page shown meanwhile is not replaced by
    // the late answer); another page in view by then says in one line that
    // it did not.
    auto work = seller_work::begin_in_view(ctx, "The conditions page was not shown");
    const auto failed = seller_work::ends_on_failure(work);
    platform::run_off_gui_thread<condition_lists>(
        &ctx.frame, [] { return get_condition_lists(); },
        [ctx, fresh, then, work](condition_lists& lists) {
            ctx.pages.withdraw_waiting(waiting);
            if (work->stands_now())
                build(ctx, fresh, std::move(lists), then);
        },
        [pages, failed](const std::string& error) {
            pages->withdraw_waiting(waiting);
            failed(error);
        },
        {.busy_cursor = true});
}

void conditionspage::build(page_context ctx, bool fresh, condition_lists lists,
                           const std::function<void(conditionspage&)>& then)
{
    listing_session& session = ctx.session;
    wxWindowUpdateLocker no_updates(&ctx.frame);
    ctx.set_title(session.vehicle.make + " " + wxString::FromUTF8(session.vehicle.models_text()) + " " +
                  session.vehicle.years_text() + " " + session.chosen_part->title);
    if (fresh) {
        session.tag_specifics.clear();
        session.pictures.clear();
        session.picture_sources.clear();
    }
    std::map<wxString, wxString> remembered = std::exchange(session.specifics, {});
    ctx.go_on(page_kind::conditions, [fresh, remembered = std::move(remembered), lists = std::move(lists),
                                       then](const page_context& next) {
        auto* page = new conditionspage(next, fresh, remembered, lists);
        if (then)
            then(*page);
        return page;
    });
}

back_step conditionspage::back_from(const listing_session& current) const
{
    wizard_view view = wizard_view_of(current);
    view.conditions_page = true;
    return back_step_for(view);
}

wizard_choice conditionspage::choice() const
{
    wizard_choice c;
    c.session = session;
    c.session.condition_rows = ticked_indexes(conditions);
    c.session.tag_rows = ticked_indexes(tags);
    c.session.damage_rows = ticked_indexes(damages);
    return c;
}

conditionspage::next_rows conditionspage::rows_for_next(const listing_session& chosen) const
{
    next_rows rows;
    rows.ticked.conditions = row_hashes(conditions, chosen.condition_rows);
    rows.ticked.damages = row_hashes(damages, chosen.damage_rows);
    rows.ticked.tags = row_hashes(tags, chosen.tag_rows);
    if (rows_shown)
        read_number_rows(rows.number_rows, rows.number_ticks, rows.typed_rows);
    return rows;
}

// The condition, damage and tag lists of the page in construction, filled
// from the catalogue with the rows this visit starts with ticked.
tagrowoptions conditionspage::fill_condition_lists(const condition_lists& lists)
{
    tagrowoptions options;
    options.show = setting::show.get();
    options.tag_groups = split_list(session.chosen_part->groups);
    options.show_all_groups = ctx.pages.conditions_options().show_all_groups;
    options.fresh = fresh;
    options.default_conditions = split_list(session.chosen_part->conditions);
    options.conditions = true;
    options.saved_rows = session.condition_rows;
    fill_list(conditions, lists.conditions, options);
    options.conditions = false;
    options.saved_rows = session.damage_rows;
    fill_list(damages, lists.damages, options);
    options.saved_rows = session.tag_rows;
    fill_list(tags, lists.tags, options);
    tags->Refresh();

    // At most one condition is ticked.
    conditions->Bind(wxEVT_CHECKLISTBOX, [this](wxCommandEvent& event) {
        if (event.GetInt() >= 0)
            conditions->uncheck_all_but(static_cast<unsigned>(event.GetInt()));
    });
    return options;
}

void conditionspage::show_fitment(const std::set<wxString>& numbers)
{
    // The dialog reads its own copy: nothing of the page is read in its loop.
    const model vehicle = session.vehicle;
    fitment dialog(&ctx.frame, numbers, &vehicle);
    dialog.ShowModal();
}

// The Assembly row's count: the vehicles that every ticked part-number row
// (members' and maker's) fits.
void conditionspage::recount_assembly_fits()
{
    if (!assembly_button)
        return;
    std::vector<std::set<wxString>> each;
    for (wxCheckBox* box : number_boxes) {
        const auto row = row_of(box);
        if (!row || !box->GetValue() ||
            (row->what != mpnrow::kind::variation && row->what != mpnrow::kind::suggested))
            continue;
        each.push_back(numbers_of(row->number));
    }
    show_fits_count(assembly_button, each);
}

// The fitment of the ticked members' part numbers, or of every part number
// of the page when none is ticked.
void conditionspage::on_assembly_fits(const std::set<wxString>& all_numbers)
{
    std::set<wxString> numbers;
    for (wxCheckBox* box : number_boxes) {
        const auto row = row_of(box);
        if (row && row->what == mpnrow::kind::variation && box->GetValue() && !row->number.empty())
            numbers.insert(row->number);
    }
    show_fitment(numbers.empty() ? all_numbers : numbers);
}

// The part-number rows of the page's middle column as they are built.
struct conditionspage::mpn_column {
    conditionspage& page;
    wxSizer* column;
    std::vector<std::set<wxString>> numbered;   // each part-number row's number, for the Assembly count

    // A section's heading box: it ticks the rows [begin, end).
    void section_box(const wxString& label, size_t begin, size_t end)
    {
        wxCheckBox* box = big_check_box(page.middle, label, page.big);
        column->Add(box, 0, wxALL, 2);
        box->Bind(wxEVT_CHECKBOX, [&page = page, begin, end](wxCommandEvent& event) {
            for (size_t i = begin; i < end && i < page.number_boxes.size(); ++i)
                page.number_boxes[i]->SetValue(event.IsChecked());
            page.recount_assembly_fits();
        });
    }
    wxButton* fits_button(wxSizer* row, std::function<void()> action)
    {
        auto* button = new wxButton(page.middle, wxID_ANY, fits_label(0), wxDefaultPosition, wxDefaultSize,
                                    wxBU_EXACTFIT, wxDefaultValidator, "button");
        row->Add(button, 0, wxEXPAND | wxALL, 2);
        button->Bind(wxEVT_BUTTON, [action = std::move(action)](wxCommandEvent&) { action(); });
        return button;
    }
    wxBoxSizer* row_of_box(wxCheckBox* box)
    {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(box, 1, wxALIGN_CENTER_VERTICAL | wxALL, 2);
        return row;
    }
    // A number with its search button and its fitment count.
    void number_row(wxCheckBox* box, const wxString& number, const wxString& link)
    {
        wxBoxSizer* row = row_of_box(box);
        auto* search = new wxBitmapButton(page.middle, wxID_ANY, load_png(134), wxDefaultPosition, wxDefaultSize,
                                          wxBU_AUTODRAW, wxDefaultValidator, "button");
        search->Enable(is_http_address(link));
        search->Bind(wxEVT_BUTTON, [link](wxCommandEvent&) { open_web_page(link); });
        row->Add(search, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
        page.all_mpns.insert(number);
        wxButton* fits = fits_button(row, [&page = page, number] { page.show_fitment({number}); });
        show_fits_count(fits, {numbers_of(number)});
        numbered.push_back(numbers_of(number));
        column->Add(row, 0, wxEXPAND);
    }
    // The Assembly row: the vehicles every number above fits.
    void assembly_row(wxCheckBox* box)
    {
        wxBoxSizer* row = row_of_box(box);
        const std::set<wxString> numbers = page.all_mpns;
        page.assembly_button = fits_button(row, [&page = page, numbers] { page.on_assembly_fits(numbers); });
        show_fits_count(page.assembly_button, numbered);
        column->Add(row, 0, wxEXPAND);
    }
    void remembered_row(wxCheckBox* box, const wxString& number)
    {
        wxBoxSizer* row = row_of_box(box);
        wxButton* fits = fits_button(row, [&page = page, number] { page.show_fitment({number}); });
        show_fits_count(fits, {numbers_of(number)}, true);
        column->Add(row, 0, wxEXPAND);
    }
    void add_row(const mpnrow& r)
    {
        wxCheckBox* box = big_check_box(page.middle, r.label, page.big);
        box->SetValue(r.ticked);
        box->SetClientObject(new mpnrowdata(r));
        page.number_boxes.push_back(box);
        switch (r.what) {
        case mpnrow::kind::variation:
            number_row(box, r.number, r.url);
            break;
        case mpnrow::kind::suggested:
            number_row(box, r.number, mpn_search_link(r.number));
            break;
        case mpnrow::kind::assembly:
            assembly_row(box);
            break;
        case mpnrow::kind::remembered:
            remembered_row(box, r.number);
            break;
        default:
            column->Add(box, 0, wxALL, 2);
            break;
        }
    }
};

// The part-number rows of the page's middle column: the members' entries,
// the maker's suggestions and the template's specifics (mpnrows.h), each
// number with its fitment count, and the Assembly row with the vehicles that
// every number fits.
void conditionspage::build_mpn_column(wxSizer* column, const std::vector<mpnentry>& entries, const wxImage& picture)
{
    std::vector<specific> template_specifics;
    try {
        template_specifics = session.chosen_part->get_specifics();
    } catch (const std::exception&) {
        // An unreadable specifics list offers no rows.
    }
    const mpnrowplan plan = plan_mpn_rows(entries, suggestions, template_specifics, session.specifics);

    if (picture.IsOk())
        column->Add(new wxStaticBitmap(middle, wxID_ANY, wxBitmap(picture), wxDefaultPosition, wxDefaultSize, 0,
                                       "staticBitmap"),
                    0, wxALIGN_CENTER_HORIZONTAL | wxALL, 2);

    number_boxes.clear();
    mpn_column rows{*this, column, {}};
    for (size_t i = 0; i < plan.rows.size(); ++i) {
        if (i == 0 && plan.member_end > 0)
            rows.section_box("MEMBER SUGGESTED", 0, plan.member_end);
        if (i == plan.maker_begin && plan.maker_end > plan.maker_begin) {
            column->Add(new wxStaticLine(middle, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                         wxLI_HORIZONTAL, "staticLine"),
                        0, wxEXPAND | wxTOP | wxBOTTOM, 4);
            rows.section_box("PARTWRIGHT SUGGESTED", plan.maker_begin, plan.maker_end);
        }
        rows.add_row(plan.rows[i]);
    }
    if (assembly_button) {
        for (wxCheckBox* box : number_boxes)
            box->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& event) {
                recount_assembly_fits();
                event.Skip();
            });
    }
}

// The specifics grid: what an earlier visit chose and no row above took,
// then an empty row.
void conditionspage::build_specifics_grid(wxSizer* column)
{
    auto* rows = new wxFlexGridSizer(3, 0, 0);
    rows->AddGrowableCol(0);
    rows->AddGrowableCol(1);
    specifics_grid = rows;
    column->Add(rows, 0, wxEXPAND | wxTOP, 4);
    const std::map<wxString, wxString> remaining = session.specifics;
    for (const auto& [name, value] : remaining) {
        auto from_tag = session.tag_specifics.find(name);
        if (from_tag == session.tag_specifics.end() || from_tag->second != value)
            add_specific_row(name.wc_str(), value.wc_str());
    }
    add_specific_row(nullptr, nullptr);
    session.specifics.clear();
}
