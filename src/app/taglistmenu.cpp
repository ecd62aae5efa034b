#include "app/taglistmenu.h"

#include "controls/checklist.h"
#include "app/conditionspage.h"
#include "app/sellerwork.h"
#include "app/wizardpage.h"
#include "core/catalogueforwindow.h"
#include "core/peerchanges.h"
#include "core/taglists.h"
#include "editors/edittag.h"
#include "platform/contextmenu.h"
#include "platform/messageboxes.h"
#include "platform/offthread.h"

#include <wx/frame.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// The page again once the event of its list is done, keeping its ticks.
void rebuild_page(conditionspage& page)
{
    page.CallAfter([&page] { page.rebuild(false); });
}

// Queues the list's save behind the earlier saves of the list (the token
// may need renewing and the server may be slow): the page shows the list at
// once, as the seller asked for it, and again, as the server holds it, when
// the save was refused (which the save queue tells the seller). The page is
// built anew each time: the one in view then is the one to build again. The
// list is the catalogue's: it is saved also when the page it was edited on
// went meanwhile (`page` null).
void save_tag_list_in_order(page_switcher& pages, wxFrame& frame, conditionspage* page, const std::string& name,
                            std::vector<tag> list)
{
    platform::window_link link(&frame);
    queue_tag_list_save(name, std::move(list), [link, pages = &pages](bool taken) {
        if (!taken)
            link.post([pages] {
                if (wizard_page* shown = pages->wizard_in_view())
                    shown->catalogue_changed();
            });
    });
    if (page)
        rebuild_page(*page);
}

void add_or_edit(conditionspage& page, const std::vector<tag>& opened, const std::string& name, std::uint32_t hash,
                 bool adding)
{
    // The editor edits one entry; the list it goes into is read again once
    // the editor is closed.
    tag edited;
    wxArrayString groups;
    if (!adding) {
        const tag* found = find_tag(opened, hash);
        if (!found)
            return;
        edited = *found;
    }
    groups = tag_group_names(opened);
    const listing_session& session = page.context().session;
    wxFrame& frame = page.context().frame;
    page_switcher& pages = page.context().pages;
    edittag dialog(&frame, &edited, groups, name == "conditions",
                   (session.chosen_part ? session.chosen_part->category : wxString()));
    // The page may go while the editor is open (a completion replaces it
    // once the loop has ended): the edit confirmed is saved all the same,
    // the page is built again only while it is there.
    const platform::window_link page_there(&page);
    const int answer = dialog.ShowModal();
    conditionspage* const still = page_there.alive() ? &page : nullptr;
    if (answer != wxID_OK) {
        if (still)
            rebuild_page(*still);
        return;
    }
    // The entry goes into the list as it is now: a change of the list refused
    // while the editor was open was rolled back, and is not sent again. The
    // list is the catalogue's: the edit is saved while the main window lives.
    // Its save is queued once the list is here (after a reset it is
    // downloaded first): a close waits for it meanwhile as for a change at
    // the server.
    auto change = peer_change_entry::confirmed(peer_changes::edit_text(edited.title.utf8_string()), "the server");
    with_tag_list(&frame, name, peer_changes::once_come(change, [&frame, &pages, page_there, &page, name, edited, adding, hash](std::vector<tag>& now) {
        conditionspage* const shown = page_there.alive() ? &page : nullptr;
        std::optional<std::vector<tag>> edited_list = apply_tag_edit(now, edited, adding ? 0 : hash);
        if (!edited_list) {
            platform::message_box(
                "\"" + edited.title +
                    "\" was changed back while it was being edited (its earlier change was not saved). "
                    "The edit was not saved.",
                "Message", wxOK | wxCENTRE, &frame);
            if (shown)
                rebuild_page(*shown);
            return;
        }
        if (has_duplicate_tags(*edited_list)) {
            platform::message_box("Duplicate tags found.", "Message", wxOK | wxCENTRE, &frame);
            return;
        }
        save_tag_list_in_order(pages, frame, shown, name, std::move(*edited_list));
    }), peer_changes::failure_told(change));
}

}

std::vector<tag_entry> tag_menu_entries(const tag* entry)
{
    std::vector<tag_entry> entries{tag_entry::add};
    if (!entry)
        return entries;
    if (entry->builtin)
        entries.push_back(entry->hidden ? tag_entry::unhide : tag_entry::hide);
    else
        entries.insert(entries.end(), {tag_entry::edit, tag_entry::remove});
    return entries;
}

wxString tag_entry_label(tag_entry entry)
{
    switch (entry) {
    case tag_entry::add:
        return "&Add";
    case tag_entry::unhide:
        return "&Unhide";
    case tag_entry::hide:
        return "&Hide";
    case tag_entry::edit:
        return "&Edit";
    case tag_entry::remove:
        return "&Delete";
    }
    return wxString();
}

std::optional<std::vector<tag>> apply_tag_edit(std::vector<tag> list, const tag& edited, std::uint32_t editing)
{
    if (editing == 0) {
        list.push_back(edited);
        return list;
    }
    auto found = std::find_if(list.begin(), list.end(), [editing](const tag& t) { return t.hash() == editing; });
    if (found == list.end())
        return std::nullopt;
    *found = edited;
    return list;
}

const tag* find_tag(const std::vector<tag>& list, std::uint32_t hash)
{
    if (hash == 0)
        return nullptr;
    auto found = std::find_if(list.begin(), list.end(), [hash](const tag& t) { return t.hash() == hash; });
    return found == list.end() ? nullptr : &*found;
}

bool has_duplicate_tags(const std::vector<tag>& list)
{
    std::set<std::uint32_t> seen;
    for (const tag& t : list)
        if (!seen.insert(t.hash()).second)
            return true;
    return false;
}

wxArrayString tag_group_names(const std::vector<tag>& list)
{
    std::set<wxString> names;
    for (const tag& t : list)
        if (!t.group.empty())
            names.insert(t.group);
    wxArrayString out;
    for (const wxString& name : names)
        out.Add(name);
    return out;
}

bool toggle_tag_hidden(std::vector<tag>& list, std::uint32_t hash)
{
    for (tag& t : list)
        if (t.hash() == hash) {
            t.hidden = !t.hidden;
            return true;
        }
    return false;
}

bool remove_tag(std::vector<tag>& list, std::uint32_t hash)
{
    auto found = std::find_if(list.begin(), list.end(), [hash](const tag& t) { return t.hash() == hash; });
    if (found == list.end())
        return false;
    list.erase(found);
    return true;
}

int tag_menu_row(const checklist* list, const wxPoint& screen_position)
{
    if (screen_position == wxDefaultPosition)
        return list->current_row();
    const int row = list->VirtualHitTest(list->ScreenToClient(screen_position).y);
    return row == wxNOT_FOUND ? -1 : row;
}

namespace {

const char* tag_change_done(tag_entry entry)
{
    switch (entry) {
    case tag_entry::hide:
        return "hidden";
    case tag_entry::unhide:
        return "shown";
    case tag_entry::remove:
        return "deleted";
    case tag_entry::add:
    case tag_entry::edit:
        break;
    }
    return "";
}

// What the seller calls the entry `found` of the list whose store name is
// `name` (null: not known).
wxString tag_named(const std::string& name, const tag* found)
{
    const wxString kind = name == "conditions" ? "condition" : name == "damages" ? "damage" : "tag";
    return found ? "The " + kind + " \"" + found->title + "\"" : "A " + kind;
}

// Runs one entry on the entry `hash` of that list; `named` is what the
// seller calls it.
void run_named_entry(conditionspage& page, checklist* list, const std::string& name, std::uint32_t hash,
                     const wxString& named, tag_entry entry)
{
    if (entry == tag_entry::add || entry == tag_entry::edit) {
        with_tag_list(list, name, [&page, name, hash, entry](std::vector<tag>& copy) {
            add_or_edit(page, copy, name, hash, entry == tag_entry::add);
        });
        return;
    }
    // A hide, unhide or delete is the catalogue's: made once the list is at
    // hand (after a reset it is downloaded first), whatever page is in view
    // then; the page is built again only when the page of this session
    // (rebuilt or not) is in view. Its save is queued only then: a close
    // waits for it meanwhile as for a change at the server.
    const char* done = tag_change_done(entry);
    auto arriving = peer_change_entry::confirmed_for_work((named + " " + done).utf8_string(), "the server");
    auto work = seller_work::begin(page.context(), page_kind::conditions, named + " was not " + done);
    page_switcher& pages = page.context().pages;
    wxFrame& frame = page.context().frame;
    with_tag_list(&frame, name, peer_changes::once_come(arriving, [&pages, &frame, work, name, hash, entry](std::vector<tag>& copy) {
        conditionspage* const shown = work->page_if_standing<conditionspage>();
        // A hide of an entry hidden meanwhile (or a show of one shown) is
        // no change.
        const tag* found = find_tag(copy, hash);
        const bool changed = entry == tag_entry::remove ? remove_tag(copy, hash)
                             : found && found->hidden != (entry == tag_entry::hide) && toggle_tag_hidden(copy, hash);
        if (changed)
            save_tag_list_in_order(pages, frame, shown, name, std::move(copy));
    }), seller_work::ends_on_failure(work));
}

}

void run_tag_menu(conditionspage& page, checklist* list, const std::string& name, int row)
{
    // The list may have to be downloaded first (after a reset of the
    // catalogue): the menu comes once it is here, while the page's list lives.
    with_tag_list(list, name, [&page, list, name, row](std::vector<tag>& entries_of_list) {
        const std::uint32_t hash = row >= 0 ? list->row_hash(static_cast<unsigned>(row)) : 0;
        const tag* found = find_tag(entries_of_list, hash);
        const wxString named = tag_named(name, found);
        const auto chosen = platform::popup_entry(list, tag_menu_entries(found), tag_entry_label);
        // The list as it is after the menu's loop: a reset meanwhile dropped it.
        if (chosen)
            run_named_entry(page, list, name, *chosen == tag_entry::add ? 0 : hash, named, *chosen);
    });
}

void run_tag_entry(conditionspage& page, checklist* list, const std::string& name, int row, tag_entry entry)
{
    const std::uint32_t hash = row >= 0 ? list->row_hash(static_cast<unsigned>(row)) : 0;
    const std::optional<std::vector<tag>> at_hand = list_named_at_hand(name);
    run_named_entry(page, list, name, hash, tag_named(name, at_hand ? find_tag(*at_hand, hash) : nullptr), entry);
}

void bind_tag_menu(conditionspage& page, checklist* list, const char* name)
{
    list->Bind(wxEVT_CONTEXT_MENU, [&page, list, name = std::string(name)](wxContextMenuEvent& event) {
        run_tag_menu(page, list, name, tag_menu_row(list, event.GetPosition()));
    });
    platform::bind_menu_keys(list);
}
