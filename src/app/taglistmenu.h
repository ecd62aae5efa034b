#pragma once
// The context menu of the conditions page's condition, tag and damage lists:
// add an entry; hide or unhide a built-in one; edit or delete one of the
// user's own. Every change is made in a copy of the list the seller last
// asked for, taken after any editor's loop, checked, queued for the server with queue_tag_list_save, and the
// page is built again (keeping its ticks).
//
// The decisions and the edits of a list are plain functions; run_tag_menu
// shows the entries for the row and runs the chosen one. GUI thread.
#include "core/tag.h"

#include <wx/arrstr.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class checklist;
class conditionspage;

enum class tag_entry { add, unhide, hide, edit, remove };

// The entries for the row's entry (null: a header row, no row, or an entry
// no longer in the list): "&Add" always; "&Unhide" or "&Hide" for a
// built-in entry, hidden or not; "&Edit" and "&Delete" for the user's own.
std::vector<tag_entry> tag_menu_entries(const tag* entry);
wxString tag_entry_label(tag_entry entry);

// The entry with that identity; null when none.
const tag* find_tag(const std::vector<tag>& list, std::uint32_t hash);

// Whether two entries share an identity (title, group and built-in flag).
bool has_duplicate_tags(const std::vector<tag>& list);

// The distinct group names of the entries, sorted (empty groups left out).
wxArrayString tag_group_names(const std::vector<tag>& list);

// The entry an editor returned put into the list as it is once the editor
// closed (never into a copy taken before its loop: a change refused meanwhile
// was rolled back): added at the end (editing 0), or in place of the entry
// whose identity was `editing`; none when that entry is no longer there.
std::optional<std::vector<tag>> apply_tag_edit(std::vector<tag> list, const tag& edited, std::uint32_t editing);

// The edits of a list copy; false when no entry has that identity.
bool toggle_tag_hidden(std::vector<tag>& list, std::uint32_t hash);
bool remove_tag(std::vector<tag>& list, std::uint32_t hash);

// The row a menu event is for: the row at the event's screen position, or,
// for a menu asked for from the keyboard (the default position), the list's
// current row; -1 when none.
int tag_menu_row(const checklist* list, const wxPoint& screen_position);

// Shows the menu for the row of the list whose store name is `name`
// ("conditions", "tags" or "damages") and runs the chosen entry. Both come
// once the list is at hand (with_tag_list: after a reset of the catalogue it
// is downloaded off the GUI thread first), while the page's list lives.
void run_tag_menu(conditionspage& page, checklist* list, const std::string& name, int row);
// Runs one entry on a row of that list (row -1 for "&Add").
void run_tag_entry(conditionspage& page, checklist* list, const std::string& name, int row, tag_entry entry);

// Binds the list's context-menu event (right button, Menu key, Shift+F10).
void bind_tag_menu(conditionspage& page, checklist* list, const char* name);
