#include "app/partsmenu.h"

#include "app/editpartmpn.h"
#include "app/pagecontext.h"
#include "app/sellerwork.h"
#include "controls/icongrid.h"
#include "core/catalogueforwindow.h"
#include "core/partstore.h"
#include "core/savequeue.h"
#include "core/peerchanges.h"
#include "core/resources.h"
#include "ebay/shippingchoice.h"
#include "editors/bulkedit.h"
#include "editors/editpartdlg.h"
#include "platform/contextmenu.h"
#include "platform/messageboxes.h"
#include "platform/offthread.h"
#include "platform/outages.h"
#include "platform/picturedecode.h"
#include "platform/replacefile.h"

#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

namespace {

// PNG 113: the camera placeholder a new template's picture starts as.
const int new_template_picture = 113;
// The badges of a copied built-in template: plain, and with variations.
const int copy_badge = 148;
const int variations_copy_badge = 149;

// The row hashes of the selection, in row order. Rows of templates that
// share their identity (two copies of one template) each count.
std::vector<std::uint32_t> selected_hashes(icon_grid* list)
{
    std::vector<std::uint32_t> hashes;
    for (long row = list->GetNextSelected(-1); row != -1; row = list->GetNextSelected(row))
        hashes.push_back(static_cast<std::uint32_t>(list->GetItemData(row)));
    return hashes;
}

// A template the seller chose: its record, and what it was as chosen.
struct chosen_template {
    std::uint64_t record;
    std::uint32_t hash;
};

// The selected templates, in row order, taken before any loop runs.
std::vector<chosen_template> selected_records(icon_grid* list)
{
    std::vector<chosen_template> chosen;
    parts_ref parts = get_parts(false);
    for (std::uint32_t hash : selected_hashes(list))
        for (const part& p : *parts)
            if (p.hash() == hash && std::none_of(chosen.begin(), chosen.end(),
                                                 [&p](const chosen_template& c) { return c.record == p.record; })) {
                chosen.push_back({p.record, hash});
                break;
            }
    return chosen;
}

// The chosen templates that `list` still holds, found again after a loop:
// as their records, whatever was renamed (or rolled back) meanwhile; when a
// reset of the catalogue meanwhile read the templates again (as records of
// their own), as they were when chosen.
std::vector<chosen_template> chosen_now(std::vector<part>& list, const std::vector<chosen_template>& chosen)
{
    std::vector<chosen_template> found;
    for (const chosen_template& c : chosen) {
        const part* p = find_record(list, c.record);
        if (!p)
            p = find_part(list, c.hash);
        if (p && std::none_of(found.begin(), found.end(), [p](const chosen_template& f) { return f.record == p->record; }))
            found.push_back({p->record, c.hash});
    }
    return found;
}

std::vector<std::uint64_t> records_of(const std::vector<chosen_template>& chosen)
{
    std::vector<std::uint64_t> records;
    for (const chosen_template& c : chosen)
        records.push_back(c.record);
    return records;
}

void tell(const page_context& ctx, const wxString& text)
{
    platform::message_box(text, "Message", wxOK | wxCENTRE, &ctx.frame);
}

// The page an entry acts for: a copy of its context (the page's own may go
// with the page) and the way back to the page, taken before any loop runs.
struct parts_page_ref {
    page_context ctx;
    platform::window_link page;
    explicit parts_page_ref(const page_context& c) : ctx(c), page(c.owner()) {}
};

// The parts page again, once the event that changed the catalogue (and may
// come from the page's own list) is done, while that page is still there:
// the catalogue's change is made in any case.
void rebuild_parts_page(const parts_page_ref& ref)
{
    ref.page.post([next = ref.ctx] { next.go_on_to_parts(); });
}

// The camera placeholder as a new template's picture, unless it has one:
// written to a new file and renamed into place. Empty when it is there,
// else why not. Writes a file: any thread but the GUI thread.
std::string save_placeholder_picture(const part& p)
{
    const wxString path = p.image_file();
    if (wxFileExists(path))
        return {};
    const wxImage placeholder = load_png_image(new_template_picture);
    if (!placeholder.IsOk())
        return {};
    std::string failure;
    const bool written = platform::replace_file(
        path.utf8_string(),
        [&placeholder](const std::string& temp) {
            const wxLogNull quiet;   // the reason is the replacement's
            return placeholder.SaveFile(wxString::FromUTF8(temp), wxBITMAP_TYPE_BMP);
        },
        &failure);
    return written ? std::string() : failure;
}

// The templates at hand for an editor's OK check, which never waits for
// them. None are when a reset of the catalogue dropped them while the editor
// was up: their load then begins off the GUI thread, so that OK pressed
// again in a moment finds them.
std::optional<std::vector<part>> templates_for_check()
{
    std::optional<std::vector<part>> list = parts_at_hand();
    if (!list)
        with_parts(nullptr, [](std::vector<part>&) {});
    return list;
}

// An editor of the parts page and the template it edits, kept until what
// follows its OK has run (after_editor): its picture is placed from it.
struct template_editor {
    parts_page_ref ref;
    part edited;
    // Gone with its frame, it is no longer there to destroy.
    wxWeakRef<editpartdlg> dialog;
    template_editor(const parts_page_ref& r, part p, bool bulk)
        : ref(r), edited(std::move(p)), dialog(new editpartdlg(&ref.ctx.frame, &edited, &ref.ctx.session.vehicle, bulk))
    {
    }
    template_editor(const template_editor&) = delete;
    template_editor& operator=(const template_editor&) = delete;
    void close()
    {
        if (dialog)
            dialog->Destroy();
    }
    // The editor's loop; the dialog goes unless it was confirmed with OK.
    bool confirmed()
    {
        const bool ok = dialog->ShowModal() == wxID_OK && dialog;
        if (!ok)
            close();
        return ok;
    }
};

// A change of the templates the seller confirmed, made off the GUI thread:
// `step` takes the catalogue's lock itself, checks again what the change
// depends on, writes or moves the picture files and queues the saves, as
// one step (a picture file is never moved for a change the check then
// refuses), and returns what the seller is told (empty: nothing). Then, on
// the GUI thread, `after` runs (an editor goes), the seller is told, and
// the parts page of the work's session, when one is in view, is built
// again: the change is made whatever page is in view. A failure is told as
// every failure is, after `after`. Until the step has queued its saves a
// close waits for it as for a change at the server (`change`), and the
// program's end tells that change, not the work, when it cut it off; once
// the saves are queued they are the save queues', and what the step told is
// all the work has left to tell: said above the window, or, when the window
// went or the end dropped the outcome, in the program's last word.
void change_templates(const parts_page_ref& ref, const std::shared_ptr<peer_change_entry>& change,
                      const wxString& not_done, std::function<wxString()> step, std::function<void()> after = {})
{
    auto work = seller_work::begin(ref.ctx, page_kind::parts, not_done);
    work->settled();
    platform::run_off_gui_thread<wxString>(
        nullptr,
        [arriving = change, work, step = std::move(step)]() mutable {
            const std::shared_ptr<peer_change_entry> queuing = std::move(arriving);
            wxString told = step();
            work->settled(told);
            return told;
        },
        [work, after, ctx = ref.ctx, frame = platform::window_link(&ref.ctx.frame)](wxString& told) {
            if (after)
                after();
            // What the step told stays for the program's last word.
            if (!frame.alive())
                return;
            if (!told.empty())
                tell(ctx, told);
            if (work->stands_untold())
                frame.post([ctx] { ctx.go_on_to_parts(); });
        },
        [work, after](const std::string& error) {
            if (after)
                after();
            seller_work::ends_on_failure(work)(error);
        },
        {.busy_window = ref.ctx.owner()});
}

// What follows an editor's OK reads the templates again: when a reset of
// the catalogue dropped them while the editor was up, they are loaded off
// the GUI thread first (a load that failed is told as every load's failure:
// the edit is then not kept). Then `take` reads what the step needs of the
// editor (the picture files it made, the choices of its controls) on the
// GUI thread, and the step changes the catalogue off it (change_templates).
// The editor goes once the step is done, or the load failed; gone with its
// frame before that, nothing follows.
using template_step = std::function<wxString()>;
void after_editor(const std::shared_ptr<template_editor>& editor, std::function<template_step(template_editor&)> take)
{
    // Its save is queued once the templates are here and the step ran: a
    // close waits for it meanwhile as for a change at the server.
    const std::string what = peer_changes::edit_text(editor->edited.title.utf8_string());
    auto change = peer_change_entry::confirmed(what, "the server");
    with_parts(
        editor->dialog.get(),
        peer_changes::once_come(change, [editor, change, what, take = std::move(take)](std::vector<part>&) {
            change_templates(editor->ref, change, wxString::FromUTF8(what) + " was not saved", take(*editor),
                             [editor] { editor->close(); });
        }),
        peer_changes::once_come(change, [editor](const std::string& error) {
            editor->close();
            if (!platform::failure_already_told())
                throw std::runtime_error(error);
        }));
}

void add_part(const parts_page_ref& ref)
{
    auto editor = std::make_shared<template_editor>(ref, new_part_template(), false);
    editor->dialog->set_ok_check([record = editor->edited.record](const part& p) { return title_and_group_problem(p, record); });
    if (!editor->confirmed())
        return;
    after_editor(editor, [](template_editor& e) -> template_step {
        part added = e.edited;
        for (shippingdetails* block : {&added.domestic, &added.international})
            for (shippingoption& option : block->options) {
                const wxString code = find_shipping_service(option.service);
                if (!code.empty() && code != option.service)
                    option.service = code;
            }
        ensure_png_handler();   // the placeholder's format, added here on the GUI thread
        return [added, accepted = e.dialog->take_accepted_picture()]() mutable -> wxString {
            parts_ref parts = get_parts(false);
            // Checked again, with the picture still unplaced: another template
            // may have taken the title and group as the editor closed (a refused
            // save rolled back from the save queue's thread).
            if (title_and_group_taken(*parts, added, added.record))
                return template_edit_not_kept(added, template_title_taken);
            const placed_picture placed = accepted ? place_accepted_picture(*accepted, added) : placed_picture();
            if (!placed.kept)
                return placed.told;
            if (const std::string problem = save_placeholder_picture(added); !problem.empty())
                return "The new template \"" + added.title + "\" was not added: its picture could not be written to " +
                       added.image_file() + ": " + wxString::FromUTF8(problem) + ".";
            parts->push_back(added);
            parts->back().save();
            sort_parts(*parts);
            return placed.told;
        };
    });
}

void edit_one(const parts_page_ref& ref, const chosen_template& chosen)
{
    const std::uint64_t record = chosen.record;
    // The dialog edits a copy; the list takes it only once it passed the check.
    part edited;
    {
        parts_ref parts = get_parts(false);
        const part* found = find_record(*parts, record);
        if (!found)
            return;
        edited = *found;
    }
    auto editor = std::make_shared<template_editor>(ref, edited, false);
    editor->dialog->set_ok_check([record](const part& p) { return title_and_group_problem(p, record); });
    if (!editor->confirmed())
        return;
    after_editor(editor, [chosen](template_editor& e) -> template_step {
        return [chosen, edited = e.edited, accepted = e.dialog->take_accepted_picture()]() mutable -> wxString {
            // Found again (chosen_now): a refused save rolled back while the
            // editor was open changes its title, not its record. What cannot
            // be kept is told.
            parts_ref parts = get_parts(false);
            const std::vector<chosen_template> now = chosen_now(*parts, {chosen});
            const std::uint64_t record = now.empty() ? chosen.record : now.front().record;
            part* target = find_record(*parts, record);
            // Checked again: the list may have changed while the editor was open.
            if (!target)
                return template_edit_not_kept(edited, template_gone);
            if (!edited.builtin && title_and_group_taken(*parts, edited, record))
                return template_edit_not_kept(edited, template_title_taken);
            const placed_picture placed = accepted ? place_accepted_picture(*accepted, edited) : placed_picture();
            if (!placed.kept)
                return placed.told;
            // An id the server gave meanwhile stays.
            if (edited.id == 0)
                edited.id = target->id;
            *target = edited;
            target->save();
            sort_parts(*parts);
            return placed.told;
        };
    });
}

void edit_many(const parts_page_ref& ref, const std::vector<chosen_template>& templates)
{
    const std::vector<std::uint64_t> records = records_of(templates);
    const std::set<std::uint64_t> chosen(records.begin(), records.end());
    bool any_builtin = false;
    {
        parts_ref parts = get_parts(false);
        for (const part& p : *parts)
            any_builtin = any_builtin || (p.builtin && chosen.count(p.record));
    }
    auto editor = std::make_shared<template_editor>(ref, make_bulk_template(any_builtin), true);
    // Refused before anything is written, with the editor still open: two
    // templates of one title and group would share one picture file. Only
    // the templates at hand are read (templates_for_check).
    editpartdlg* dialog = editor->dialog;
    dialog->set_ok_check([chosen, dialog](const part& blank) {
        const std::optional<std::vector<part>> parts = templates_for_check();
        if (!parts)
            return wxString(template_list_not_loaded);
        return bulk_collision_text(bulk_title_collisions(*parts, chosen, blank, dialog->chosen_shipping_types()));
    });
    if (!editor->confirmed())
        return;
    after_editor(editor, [templates](template_editor& e) -> template_step {
        return [templates, bulk = e.edited, types = e.dialog->chosen_shipping_types()]() -> wxString {
            wxString told;
            // Checked again, under the lock the change is made with: another
            // template may have taken a title and group as the editor closed.
            parts_ref parts = get_parts(false);
            const std::vector<std::uint64_t> records = records_of(chosen_now(*parts, templates));
            const std::set<std::uint64_t> chosen(records.begin(), records.end());
            if (const wxString refused = bulk_collision_text(bulk_title_collisions(*parts, chosen, bulk, types));
                !refused.empty())
                return refused + "\nThe change was not saved.";
            save_batch press("The change to the chosen templates was not made in full");
            for (part& p : *parts) {
                if (!chosen.count(p.record))
                    continue;
                const part before = p;
                std::string why;
                if (!bulk_edit_template(bulk, types, p, &why)) {
                    part wanted = before;
                    apply_bulk_edit(bulk, wanted, types);
                    told += (told.empty() ? "" : "\n") + picture_kept_text(wanted.image_file(), p, why);
                }
                p.save();
            }
            sort_parts(*parts);
            return told;
        };
    });
}

// "&Duplicate": the copies' pictures are read, badged and written off the
// GUI thread (a template's picture may be a camera's), then the copies join
// the catalogue beside their sources, also when the page went meanwhile
// (the work belongs to the program, not to the page), and the parts page in
// view, if one is, is built again. The copies are taken as the seller chose
// them; each source is found again as its record (a rename meanwhile changes
// its title, not its record).
void duplicate_parts(const parts_page_ref& ref, const std::vector<std::uint64_t>& records)
{
    struct copy_job {
        std::uint64_t source;
        part original;
        part copy;
    };
    auto jobs = std::make_shared<std::vector<copy_job>>();
    {
        parts_ref parts = get_parts(false);
        for (std::uint64_t record : records)
            if (const part* source = find_record(*parts, record))
                jobs->push_back({record, *source, duplicate_of(*source)});
    }
    if (jobs->empty())
        return;
    ensure_png_handler();   // the badge's format, added here on the GUI thread
    // The copies reach the server only through the saves their completion
    // queues: until then a close waits for them as for a change at the
    // server, and the program's end writes down what did not arrive.
    auto change = peer_change_entry::confirmed(
        jobs->size() == 1 ? "The copy of \"" + jobs->front().original.title.utf8_string() + "\""
                          : "The copies of " + std::to_string(jobs->size()) + " templates",
        "the server");
    platform::run_off_gui_thread<void>(
        nullptr,
        [jobs] {
            for (const copy_job& job : *jobs) {
                const wxImage picture = duplicate_picture(job.original);
                if (picture.IsOk())
                    picture.SaveFile(job.copy.image_file(), wxBITMAP_TYPE_BMP);
            }
        },
        [jobs, change, frame = platform::window_link(&ref.ctx.frame), &pages = ref.ctx.pages] {
            // The catalogue again (a reset meanwhile empties it).
            with_parts(nullptr, peer_changes::once_come(change, [jobs, frame, &pages](std::vector<part>&) {
                {
                    parts_ref parts = get_parts(false);
                    save_batch press("The templates were not duplicated in full");
                    for (const copy_job& job : *jobs) {
                        auto source = std::find_if(parts->begin(), parts->end(),
                                                   [&](const part& p) { return p.record == job.source; });
                        // Not sorted: the copy stays next to its source (at the
                        // end when the source went meanwhile).
                        auto inserted = parts->insert(source == parts->end() ? source : source + 1, job.copy);
                        inserted->save();
                    }
                }
                // The parts page in view shows them, also one built anew since
                // (a second "&Duplicate" before the first was done).
                frame.post([&pages] {
                    if (pages.kind() == page_kind::parts)
                        pages.show_parts(pages.current_session());
                });
            }), peer_changes::failure_told(change));
        },
        peer_changes::failure_told(change), {.busy_window = ref.ctx.owner()});
}

void set_hidden(const std::vector<std::uint64_t>& records, bool hidden)
{
    parts_ref parts = get_parts(false);
    save_batch press(hidden ? "The chosen templates were not all hidden" : "The chosen templates were not all shown");
    for (std::uint64_t record : records) {
        if (part* p = find_record(*parts, record)) {
            p->hidden = hidden;
            p->save();
        }
    }
}

// The templates are deleted with their pictures off the GUI thread (a
// picture on a slow stick holds no window); a picture that cannot be
// removed is told.
void delete_parts(const parts_page_ref& ref, const std::shared_ptr<peer_change_entry>& arriving,
                  const wxString& not_done, const std::vector<std::uint64_t>& records)
{
    change_templates(ref, arriving, not_done, [records]() -> wxString {
        wxString told;
        parts_ref parts = get_parts(false);
        for (std::uint64_t record : records) {
            auto found =
                std::find_if(parts->begin(), parts->end(), [record](const part& p) { return p.record == record; });
            // Built-in templates are never deleted, only hidden.
            if (found == parts->end() || found->builtin)
                continue;
            const wxString picture = found->image_file();
            std::error_code error;
            if (std::filesystem::is_regular_file(picture.utf8_string(), error) &&
                !std::filesystem::remove(picture.utf8_string(), error))
                told += (told.empty() ? "" : "\n") + ("The picture " + picture + " of the deleted template \"" +
                                                      found->title + "\" could not be removed: " +
                                                      wxString::FromUTF8(error.message()) + ".");
            found->remove();
            parts->erase(found);
        }
        return told;
    });
}

}

std::vector<parts_entry> parts_menu_entries(const std::vector<part>& selected)
{
    std::vector<parts_entry> entries{parts_entry::add};
    if (selected.empty())
        return entries;
    entries.insert(entries.end(), {parts_entry::edit, parts_entry::mpn, parts_entry::duplicate});
    const auto hidden = [](const part& p) { return p.hidden; };
    if (std::any_of(selected.begin(), selected.end(), hidden))
        entries.push_back(parts_entry::show);
    if (!std::all_of(selected.begin(), selected.end(), hidden))
        entries.push_back(parts_entry::hide);
    if (std::none_of(selected.begin(), selected.end(), [](const part& p) { return p.builtin; }))
        entries.push_back(parts_entry::remove);
    return entries;
}

wxString parts_entry_label(parts_entry entry)
{
    switch (entry) {
    case parts_entry::add:
        return "&Add";
    case parts_entry::edit:
        return "&Edit...";
    case parts_entry::mpn:
        return "&MPN...";
    case parts_entry::duplicate:
        return "&Duplicate";
    case parts_entry::show:
        return "&Show";
    case parts_entry::hide:
        return "&Hide";
    case parts_entry::remove:
        return "&Delete";
    }
    return wxString();
}

part new_part_template()
{
    part p;
    shippingoption standard;
    standard.service = "ShippingMethodStandard";
    p.domestic.options.push_back(standard);
    return p;
}

wxString title_and_group_problem(const part& edited, std::uint64_t editing)
{
    if (edited.builtin)
        return wxString();
    // Never a wait on the GUI thread: whatever opened the editor had the list
    // loaded first (the parts page through with_parts, a worker's request
    // through get_parts); a reset while the editor is up drops it, and then
    // it is loaded again off the GUI thread.
    const std::optional<std::vector<part>> list = templates_for_check();
    if (!list)
        return template_list_not_loaded;
    if (title_and_group_taken(*list, edited, editing))
        return "Part with same title and group already exists.";
    return wxString();
}

bool title_and_group_taken(const std::vector<part>& list, const part& edited, std::uint64_t editing)
{
    return std::any_of(list.begin(), list.end(), [&](const part& other) {
        return !other.builtin && other.record != editing && other.title == edited.title && other.group == edited.group;
    });
}

wxString template_edit_not_kept(const part& edited, template_edit_loss why)
{
    const wxString name = edited.title + (edited.group.empty() ? wxString() : " (" + edited.group + ")");
    if (why == template_gone)
        return "The part template \"" + name + "\" was removed while it was being edited. The edit was not saved.";
    return "Part with same title and group already exists. The edit of \"" + name + "\" was not saved.";
}

wxString bulk_collision_text(const std::vector<wxString>& collisions)
{
    if (collisions.empty())
        return wxString();
    wxString text = "Part with same title and group already exists. These templates would share a title and group:";
    for (const wxString& line : collisions)
        text += "\n" + line;
    return text;
}

std::vector<wxString> bulk_title_collisions(const std::vector<part>& list, const std::set<std::uint64_t>& chosen,
                                            const part& bulk, const bulk_shipping_types& types)
{
    // Every template as it would be after the change.
    std::vector<part> after;
    after.reserve(list.size());
    for (const part& p : list) {
        after.push_back(p);
        if (chosen.count(p.record))
            apply_bulk_edit(bulk, after.back(), types);
    }
    std::vector<wxString> out;
    for (size_t i = 0; i < list.size(); ++i) {
        const part& edited = after[i];
        if (!chosen.count(list[i].record) || edited.builtin)
            continue;
        if (edited.title == list[i].title && edited.group == list[i].group)
            continue;
        for (size_t j = 0; j < after.size(); ++j) {
            if (j == i || after[j].builtin || after[j].title != edited.title || after[j].group != edited.group)
                continue;
            out.push_back(list[i].title + (list[i].group.empty() ? wxString() : " (" + list[i].group + ")") + " -> " +
                          edited.title + (edited.group.empty() ? wxString() : " (" + edited.group + ")"));
            break;
        }
    }
    return out;
}

part duplicate_of(const part& source)
{
    part copy = source;
    copy.record = part::new_record();
    copy.id = 0;
    copy.title += " (Copy)";
    copy.builtin = false;
    copy.image.clear();
    return copy;
}

wxImage duplicate_picture(const part& source)
{
    const wxString path = source.image_file();
    if (!wxFileExists(path))
        return wxImage();
    ensure_png_handler();
    // A file that is no picture gives no picture.
    wxImage picture = platform::decode_picture(path.utf8_string());
    if (!picture.IsOk())
        return wxImage();
    if (source.builtin) {
        const wxImage badge = load_png_image(source.variations.empty() ? copy_badge : variations_copy_badge);
        if (badge.IsOk())
            picture.Paste(badge, 0, 0, wxIMAGE_ALPHA_BLEND_COMPOSE);
    }
    return picture;
}

void sort_parts(std::vector<part>& list)
{
    std::stable_sort(list.begin(), list.end());
}

std::vector<part> selected_templates(icon_grid* list)
{
    std::vector<part> found;
    parts_ref parts = get_parts(false);
    for (std::uint32_t hash : selected_hashes(list))
        if (const part* p = find_part(*parts, hash))
            found.push_back(*p);
    return found;
}

namespace {

void run_entry(const page_context& ctx, const std::vector<chosen_template>& chosen, parts_entry entry,
               const std::shared_ptr<peer_change_entry>& arriving, const wxString& not_done);

}

namespace {

// What the seller calls the templates chosen.
wxString templates_named(const std::vector<part>& selected)
{
    if (selected.size() == 1)
        return "The template \"" + selected.front().title + "\"";
    return wxString::Format("The %zu templates chosen", selected.size());
}

// The entry chosen for the templates selected, run with the templates as
// they are once they are at hand (a reset meanwhile dropped them): for the
// parts page of this session in view then, also one rebuilt meanwhile;
// another page in view then leaves it undone, and the status line says so.
// A hide, show or delete is queued only then: a close waits for it
// meanwhile as for a change at the server.
void run_chosen_entry(const page_context& ctx, const std::vector<chosen_template>& templates,
                      const std::vector<part>& selected, parts_entry entry)
{
    if (entry != parts_entry::add && templates.empty())
        return;
    const wxString named = templates_named(selected);
    const char* done = entry == parts_entry::hide ? "hidden" : entry == parts_entry::show ? "shown" : "deleted";
    const bool changes = entry == parts_entry::hide || entry == parts_entry::show || entry == parts_entry::remove;
    std::shared_ptr<peer_change_entry> arriving;
    if (changes)
        arriving = peer_change_entry::confirmed_for_work((named + " " + done).utf8_string(), "the server");
    const wxString not_done = changes ? named + " was not " + done
                                      : "\"" + wxStripMenuCodes(parts_entry_label(entry)) + "\" was not carried out";
    auto work = seller_work::begin(ctx, page_kind::parts, not_done);
    auto run = [ctx, work, arriving, not_done, templates, entry](std::vector<part>&) {
        if (work->stands_now())
            run_entry(ctx, templates, entry, arriving, not_done);
    };
    if (arriving)
        with_parts(&ctx.frame, peer_changes::once_come(arriving, std::move(run)), seller_work::ends_on_failure(work));
    else
        with_parts(&ctx.frame, std::move(run), seller_work::ends_on_failure(work));
}

}

void run_parts_menu(const page_context& ctx, icon_grid* list)
{
    // The templates may have to be downloaded first (after a reset of the
    // catalogue): the menu comes once they are here, while the list lives.
    with_parts(list, [&ctx, list](std::vector<part>&) {
        // The selection is taken before the menu's loop.
        const std::vector<chosen_template> templates = selected_records(list);
        const std::vector<part> selected = selected_templates(list);
        const auto chosen = platform::popup_entry(list, parts_menu_entries(selected), parts_entry_label);
        if (chosen)
            run_chosen_entry(ctx, templates, selected, *chosen);
    });
}

void run_parts_entry(const page_context& ctx, icon_grid* list, parts_entry entry)
{
    with_parts(list, [&ctx, list, entry](std::vector<part>&) {
        run_chosen_entry(ctx, selected_records(list), selected_templates(list), entry);
    });
}

namespace {

void run_entry(const page_context& ctx, const std::vector<chosen_template>& chosen, parts_entry entry,
               const std::shared_ptr<peer_change_entry>& arriving, const wxString& not_done)
{
    // Run with the templates at hand, found again as they are now.
    std::vector<chosen_template> templates;
    {
        parts_ref parts = get_parts(false);
        templates = chosen_now(*parts, chosen);
    }
    const std::vector<std::uint64_t> records = records_of(templates);
    if (entry != parts_entry::add && records.empty())
        return;
    // The editors run loops: what follows them reaches the page through ref.
    const parts_page_ref ref(ctx);
    switch (entry) {
    case parts_entry::add:
        return add_part(ref);
    case parts_entry::edit:
        return templates.size() == 1 ? edit_one(ref, templates.front()) : edit_many(ref, templates);
    case parts_entry::mpn: {
        part first;
        {
            parts_ref parts = get_parts(false);
            const part* found = find_record(*parts, records.front());
            if (!found)
                return;
            first = *found;
        }
        return edit_part_mpn(ref.ctx, first);
    }
    case parts_entry::duplicate:
        // The page is built again once the copies are made.
        return duplicate_parts(ref, records);
    case parts_entry::show:
    case parts_entry::hide:
        set_hidden(records, entry == parts_entry::hide);
        break;
    case parts_entry::remove:
        // The page is built again once the templates are deleted.
        return delete_parts(ref, arriving, not_done, records);
    }
    rebuild_parts_page(ref);
}

}

void bind_parts_menu(const page_context& ctx, icon_grid* list)
{
    list->Bind(wxEVT_CONTEXT_MENU, [&ctx, list](wxContextMenuEvent&) { run_parts_menu(ctx, list); });
    platform::bind_menu_keys(list, [list] {
        const long row = list->GetFocusedItem();
        return row < 0 ? wxRect() : list->GetItemRect(row);
    });
}
