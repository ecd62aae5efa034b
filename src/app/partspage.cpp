// The parts page.
//
// Thumbnails are read and decoded off the GUI thread (thumbnailloader.h);
// the list puts them in place as they arrive, for as long as it exists. The
// page keeps one image list for its life: a refill (typing in the search
// box) reuses the thumbnails already there and asks only for new ones.
#include "app/partspage.h"
#include "app/sellerwork.h"

#include "platform/messageboxes.h"
#include "platform/outages.h"
#include "controls/groupbutton.h"
#include "controls/icongrid.h"
#include "app/mpnsearch.h"
#include "app/partfilter.h"
#include "app/partsmenu.h"
#include "platform/contextmenu.h"
#include "app/startup.h"
#include "app/thumbnailloader.h"
#include "app/wizardsteps.h"
#include "core/mpndatabase.h"
#include "core/catalogueforwindow.h"
#include "core/partstore.h"
#include "core/savequeue.h"
#include "core/peerchanges.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "ebay/tokenforwindow.h"
#include "platform/offthread.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/listbase.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/wrapsizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>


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
    // Asks again for a template's thumbnail, decoding its file.
    std::function<void(std::uint32_t)> reload;

private:
    void receive(std::vector<thumbnail>& arrived)
    {
        wxImageList* list = GetImageList();
        if (!list)
            return;
        for (thumbnail& t : arrived) {
            const wxBitmap bitmap = thumbnail_bitmaps::program().take(t);
            if (!bitmap.IsOk()) {
                // The kept thumbnail it was checked against is gone.
                if (t.unchanged && reload)
                    reload(t.key);
                continue;
            }
            const int index = list->Add(bitmap);
            if (index < 0)
                continue;
            images[t.key] = index;
            auto [first, last] = rows.equal_range(t.key);
            for (auto it = first; it != last; ++it)
                SetItemImage(it->second, index);
        }
    }
};

namespace {

// PNG 113: the placeholder shown until a template's picture is there.
const int placeholder_picture = 113;

int show_mask()
{
    return setting::show.get();
}

wxString parts_title(const model& m)
{
    return m.make + " " + from_utf8(m.models_text()) + " " + m.years_text();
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

std::optional<wxString> mpn_make_of(const wxString& part_title, const wxString& mpn)
{
    if (!mpn_part_listed(part_title))
        return std::nullopt;
    // The download (when the tree is not there yet) comes first; the lock is
    // only for reading the tree.
    const mpn_tree_ref makes = get_mpn_database(to_utf8(part_title).c_str());
    std::optional<wxString> found;
    for (const auto& [make, models] : *makes)
        for (const auto& [model_name, submodels] : models)
            for (const auto& [submodel, years] : submodels)
                for (const auto& [year, entry] : years)
                    for (const mpnvariation& v : entry.variations)
                        if (v.mpn == mpn || v.old_mpn == mpn)
                            found = make;
    return found;
}

std::set<std::uint32_t> selected_part_hashes(icon_grid* list)
{
    std::set<std::uint32_t> hashes;
    for (long row = list->GetNextSelected(-1); row != -1; row = list->GetNextSelected(row))
        hashes.insert(static_cast<std::uint32_t>(list->GetItemData(row)));
    return hashes;
}

void partspage::show(const page_context& ctx, const std::set<wxString>& mpn_parts)
{
    // What the page lists comes first: when it must be downloaded, that is
    // done off the GUI thread and the page is built once it came, while the
    // page in view then is still there; when it cannot be had, the page in
    // view stays.
    if (std::optional<std::vector<part>> parts = parts_at_hand()) {
        build(ctx, *parts, mpn_parts);
        return;
    }
    static const wxString waiting = "Waiting for the part templates from the server...";
    ctx.pages.show_waiting(waiting);
    page_switcher* pages = &ctx.pages;
    // The page comes in place of the page in view now (rebuilt or not; with
    // none in view, while none is: a page shown meanwhile, as Home after a
    // hand-over, is not replaced by the late answer, and needs no word of
    // it); another page in view by then says in one line that it did not.
    auto work = seller_work::begin_in_view(ctx, "The parts page was not shown");
    const auto failed = seller_work::ends_on_failure(work);
    platform::run_off_gui_thread<std::vector<part>>(
        &ctx.frame,
        [] {
            parts_ref parts = get_parts(false);
            return *parts;
        },
        [ctx, mpn_parts, work](std::vector<part>& parts) {
            ctx.pages.withdraw_waiting(waiting);
            if (work->stands_now())
                build(ctx, parts, mpn_parts);
        },
        [pages, failed](const std::string& error) {
            pages->withdraw_waiting(waiting);
            failed(error);
        },
        {.busy_cursor = true});
}

void partspage::build(const page_context& ctx, const std::vector<part>& parts, const std::set<wxString>& mpn_parts)
{
    const int show = show_mask();
    std::vector<part> listed;
    listed.reserve(parts.size());
    for (const part& p : parts)
        if (shown_by_mask(p, show))
            listed.push_back(p);
    ctx.go_on(page_kind::parts, [listed = std::move(listed), mpn_parts](const page_context& next) {
        auto* page = new partspage(next, listed, mpn_parts);
        next.set_title(parts_title(next.session.vehicle));
        page->list()->SetFocus();
        page->fill_parts(wxString());
        return page;
    });
}

partspage::partspage(const page_context& c, std::vector<part> listed, std::set<wxString> mpn)
    : wxPanel(&c.frame, wxID_ANY, wxDefaultPosition, c.frame.GetClientSize(), wxTAB_TRAVERSAL | wxBORDER_NONE, "panel"),
      ctx(c),
      parts(std::move(listed)),
      mpn_parts(std::move(mpn)),
      images(std::make_unique<wxImageList>(thumbnail_size, thumbnail_size, false, 1))
{
    SetBackgroundColour(*wxBLACK);
    images->Add(load_png(placeholder_picture));
    // Created in the order of the page, which is the order of Tab.
    auto* search = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                                  wxDefaultValidator, "search");
    search->SetHint("Search");
    grid = new parts_list(this);
    grid->SetImageList(images.get());
    grid->reload = [this](std::uint32_t key) {
        auto found = grid->index_of.find(key);
        if (found != grid->index_of.end() && found->second < parts.size())
            grid->loader->load({thumbnail_job::of(parts[found->second], key)});
    };

    grid->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) { open_part(e); });
    grid->Bind(wxEVT_LIST_ITEM_SELECTED, &partspage::on_part_selected, this);
    grid->Bind(wxEVT_MOTION, &partspage::on_parts_hover, this);
    search->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { on_parts_search(); });
    bind_parts_menu(ctx, grid);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(search, 0, wxEXPAND);
    column->Add(grid, 1, wxEXPAND);

    const std::vector<group_button_spec> buttons = group_row(parts, ctx.session.part_group);
    if (!buttons.empty()) {
        const wxFont standard = wxButton::GetClassDefaultAttributes().font;
        int natural = 0;
        for (const auto& b : buttons)
            natural += group_button::natural_width(this, b.label, standard);
        const wxFont font = standard.Scaled(float(group_font_scale(ctx.frame.GetClientSize().GetWidth(), natural)));

        // More groups than the width holds wrap onto further lines, each
        // line's buttons sharing its width.
        auto* row = new wxWrapSizer(wxHORIZONTAL, wxEXTEND_LAST_ON_EACH_LINE | wxREMOVE_LEADING_SPACES);
        for (const group_button_spec& b : buttons) {
            auto* button = new group_button(this, b.label, b.chosen);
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
    SetSizer(column);
    Layout();
}

back_step partspage::back_from(const listing_session& current) const
{
    return back_step_for(wizard_view_of(current));
}

void partspage::next(const page_context& current)
{
    next_not_own(current, wizard_view_of(current.session));
}

void partspage::templates_rolled_back()
{
    ctx.pages.context().go_on_to_parts();
}

partspage::~partspage()
{
    // The list goes before the thumbnails it shows.
    DestroyChildren();
}

icon_grid* partspage::list() const
{
    return grid;
}

std::size_t partspage::thumbnails_pending() const
{
    return grid ? grid->loader->pending() : 0;
}

void partspage::fill_parts(const wxString& search)
{
    // The identities of the page's templates, made once per page.
    if (grid->keys.size() != parts.size()) {
        grid->keys.clear();
        grid->index_of.clear();
        for (std::size_t i = 0; i < parts.size(); ++i) {
            grid->keys.push_back(parts[i].hash());
            grid->index_of.emplace(grid->keys.back(), i);
        }
    }

    part_filter filter;
    filter.part_group = ctx.session.part_group;
    filter.variation_titles = ctx.session.variation_titles;
    filter.variation_groups = ctx.session.variation_groups;
    filter.mpn_parts = mpn_parts;
    filter.search = search;
    filter.show = show_mask();
    const std::vector<std::size_t> shown = filter_parts(parts, filter);

    std::vector<icon_grid::entry> rows;
    rows.reserve(shown.size());
    std::vector<thumbnail_job> jobs;
    jobs.reserve(shown.size());
    grid->rows.clear();
    for (std::size_t i : shown) {
        const std::uint32_t key = grid->keys[i];
        int image = 0;
        if (auto known = grid->images.find(key); known != grid->images.end())
            image = known->second;
        else if (grid->requested.insert(key).second) {
            jobs.push_back(thumbnail_job::of(parts[i], key));
            thumbnail_bitmaps::program().describe(jobs.back());
        }
        grid->rows.emplace(key, static_cast<long>(rows.size()));
        rows.push_back({parts[i].title, image, key});
    }
    grid->set_entries(std::move(rows));
    grid->loader->load(std::move(jobs));
}

void partspage::on_parts_search()
{
    auto* search = dynamic_cast<wxTextCtrl*>(FindWindow("search"));
    fill_parts(search ? search->GetValue() : wxString());
}

void partspage::on_parts_hover(wxMouseEvent& event)
{
    event.Skip();
    const long row = grid->HitTest(event.GetPosition());
    if (row == wxNOT_FOUND)
        return;
    auto found = grid->index_of.find(static_cast<std::uint32_t>(grid->GetItemData(row)));
    if (found == grid->index_of.end() || found->second >= parts.size())
        return;
    const wxString& group = parts[found->second].group;
    if (grid->GetToolTipText() != group)
        grid->SetToolTip(group);
}

void partspage::on_part_selected(wxListEvent& event)
{
    // A plain left click opens the part; selecting rows with Shift or Ctrl,
    // with the right button or with the keyboard opens nothing.
    if (grid->plain_click())
        open_part(event);
}

void partspage::open_part(wxListEvent& event)
{
    if (event.GetIndex() < 0 || event.GetIndex() >= grid->GetItemCount())
        return;
    const auto hash = static_cast<std::uint32_t>(grid->GetItemData(event.GetIndex()));
    // Opening a part replaces this page: that happens after the list's own
    // event handling. A second event of the same click (a double-click)
    // finds the page gone and does nothing.
    CallAfter([this, hash] { open_part(hash); });
}

namespace {

const wxString part_not_opened = "The part chosen was not opened";

}

void partspage::open_part(std::uint32_t hash)
{
    // The opening is for the parts page of this session in view when each
    // step comes back, also when it was rebuilt meanwhile (a template
    // duplicated, a refused save rolled back); the work belongs to the window.
    auto work = seller_work::begin(ctx, page_kind::parts, part_not_opened);
    // The record of the template the page shows (or, for one it does not
    // show, the catalogue's), taken before the wait.
    if (const auto shown = grid->index_of.find(hash); shown != grid->index_of.end() && shown->second < parts.size()) {
        open_record(work, parts[shown->second].record, hash);
        return;
    }
    with_parts(&ctx.frame, [work, hash](std::vector<part>& catalogue) {
        partspage* page = work->page_now<partspage>(false);
        if (!page)
            return;
        if (const part* found = find_part(catalogue, hash))
            page->open_record(work, found->record, hash);
        else
            work->end();
    }, seller_work::ends_on_failure(work));
}

void partspage::open_record(const std::shared_ptr<seller_work>& work, std::uint64_t record, std::uint32_t hash)
{
    // A token that must be renewed is renewed off the GUI thread; a failure
    // to renew it is told by the one failure path (an outage once).
    ebay::with_access_token(
        &ctx.frame,
        [work, record, hash, &frame = ctx.frame](const wxString& token) {
            if (token.empty()) {
                work->end();
                // The window closes whatever became of this page meanwhile;
                // told without a loop of its own, so that nothing runs
                // between the word and the close (the close waits for the
                // loops open then, and asks its questions).
                platform::show_message("eBay token expired. Please log-in again.", "Message");
                frame.Close();
                return;
            }
            if (partspage* page = work->page_now<partspage>(false))
                page->open_signed_in_part(work, record, hash);
        },
        [work, &frame = ctx.frame](const std::string& error) {
            work->end();
            platform::message_box(error, "Message", wxOK | wxICON_ERROR | wxCENTRE, &frame);
        },
        {.busy_window = this});
}

void partspage::open_signed_in_part(const std::shared_ptr<seller_work>& work, std::uint64_t record,
                                    std::uint32_t hash)
{
    // Found again after the token's wait as its record (renamed meanwhile,
    // it is still the one). A reset meanwhile empties the catalogue, and the
    // templates read again are records of their own: the one shown is found
    // as it was shown then.
    with_parts(&ctx.frame, [work, record, hash](std::vector<part>& catalogue) {
        partspage* page = work->page_now<partspage>(false);
        if (!page)
            return;
        const part* found = find_record(catalogue, record);
        if (!found)
            found = find_part(catalogue, hash);
        if (found)
            page->open_chosen_part(work, *found);
        else
            work->end();
    }, seller_work::ends_on_failure(work));
}

void partspage::open_chosen_part(const std::shared_ptr<seller_work>& work, const part& chosen)
{
    listing_session session = ctx.session;
    if (!chosen.variations.empty() && (show_mask() & show_variations) == 0) {
        work->end();
        session.variation_titles = split_list(chosen.variations);
        session.variation_groups = chosen.get_groups();
        ctx.pages.show_parts(std::move(session));
        return;
    }
    session.chosen_part = chosen;
    session.drop_uuid_of_another_listing();   // the same part again keeps its listing's UUID

    auto mpn = session.specifics.find("Manufacturer Part Number");
    if (mpn != session.specifics.end()) {
        // The vehicle of an MPN search is the make whose data holds the
        // number: asked off the GUI thread, and only for a part the maker
        // has MPN data for. A lookup that fails leaves the part unopened
        // (its make is not known) and is told as the press's one word.
        const wxString title = chosen.title;
        const wxString number = mpn->second;
        platform::run_off_gui_thread<std::optional<wxString>>(
            &ctx.frame,
            [title, number] { return mpn_make_of(title, number); },
            // Another page came meanwhile: it stays, and the status line
            // says the part was not opened.
            [work, session](std::optional<wxString>& make) mutable {
                partspage* page = work->page_now<partspage>();
                if (!page)
                    return;
                session.vehicle.ranges.clear();
                if (make) {
                    session.vehicle.make = *make;
                    session.range.reset();
                    session.choose_year_setting(0);
                }
                page->ctx.pages.show_conditions(std::move(session), true);
            },
            [work](const std::string& error) {
                platform::add_to_press_word("The part was not opened.");
                seller_work::ends_on_failure(work)(error);
            },
            {.busy_cursor = true});
        return;
    }
    work->end();
    ctx.pages.show_conditions(std::move(session), true);
}

void partspage::on_part_group(const wxString& group)
{
    listing_session session = ctx.session;
    session.part_group = group;
    setting::part_group.set(group);
    ctx.pages.show_parts(std::move(session));
}

void partspage::on_group_menu(const wxString& group)
{
    // Both rebuild the page, which holds the button the menu came from: that
    // happens once the menu and the button's event are done.
    const int chosen = platform::popup_choice(this, {"&Hide", "&Delete"});
    if (chosen == 0)
        CallAfter([this, group] { on_hide_group(group); });
    else if (chosen == 1)
        CallAfter([this, group] { on_delete_group(group); });
}

namespace {

void hide_group_templates(const wxString& group)
{
    parts_ref catalogue = get_parts(false);
    for (part& p : *catalogue) {
        if (has_group(p.group, group)) {
            p.hidden = true;
            p.save();
        }
    }
}

void delete_group_templates(const wxString& group)
{
    parts_ref catalogue = get_parts(false);
    for (part& p : *catalogue) {
        if (!has_group(p.group, group))
            continue;
        if (p.builtin)
            p.hidden = true;
        else
            p.group = without_group(p.group, group);
        p.save();
    }
}

}

void partspage::on_hide_group(const wxString& group)
{
    change_group(group, hide_group_templates, "hidden");
}

void partspage::on_delete_group(const wxString& group)
{
    change_group(group, delete_group_templates, "deleted");
}

void partspage::change_group(const wxString& group, void (*change)(const wxString&), const char* done)
{
    // Made once the templates are at hand, for the parts page of this
    // session in view then, also one rebuilt meanwhile; another page in view
    // then leaves it undone, and the status line says so. A close waits for
    // it meanwhile as for a change at the server.
    const std::string what = "The group \"" + group.utf8_string() + "\" " + done;
    auto arriving = peer_change_entry::confirmed_for_work(what, "the server");
    auto work = seller_work::begin(ctx, page_kind::parts, "The group \"" + group + "\" was not " + done);
    with_parts(&ctx.frame, peer_changes::once_come(arriving, [work, group, change, done = std::string(done)](std::vector<part>&) {
        partspage* page = work->page_now<partspage>();
        if (!page)
            return;
        {
            // One press: the saves that fail are told as one.
            save_batch press("The group \"" + group.utf8_string() + "\" was not " + done);
            change(group);
        }
        // A chosen group that is gone from the buttons would leave the page
        // empty with no button lit.
        if (page->ctx.session.part_group.IsSameAs(group, false))
            page->on_part_group(wxString());
        else
            page->ctx.go_on_to_parts();
    }), seller_work::ends_on_failure(work));
}
