#pragma once
// The context menu of the parts page's list: add, edit (one template, or
// several at once as a bulk edit), the template's part numbers, duplicate,
// show, hide and delete part templates.
//
// The decisions and the edits of the template list are plain functions; the
// menu itself (run_parts_menu) shows the entries for the selected rows and
// runs the chosen one (run_parts_entry), then builds the parts page again
// ("&Duplicate" once the copies' pictures, made off the GUI thread, are
// written). The rows are found by their identity (part::hash), which is each
// row's item data; the selection is taken as records (part::record) before
// any loop runs, and an entry finds its templates again by them. GUI thread.
#include "core/part.h"
#include "editors/bulkedit.h"

#include <wx/image.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

class icon_grid;
struct page_context;

enum class parts_entry { add, edit, mpn, duplicate, show, hide, remove };

// The entries for the selected templates, in menu order: "&Add" always; with
// a selection "&Edit...", "&MPN..." and "&Duplicate"; "&Show" when one of
// them is hidden, "&Hide" when one is visible; "&Delete" when none of them is
// built-in.
std::vector<parts_entry> parts_menu_entries(const std::vector<part>& selected);
wxString parts_entry_label(parts_entry entry);

// A new template: default values and one domestic option with the service
// "ShippingMethodStandard".
part new_part_template();

// Whether another custom template of the list (not the record `editing`) has
// the edited template's title and group (exact). Built-in templates are never
// compared.
bool title_and_group_taken(const std::vector<part>& list, const part& edited, std::uint64_t editing);

// The part editor's check before it closes with OK, in every path that edits
// a template (the parts page's Add and Edit, an upload's "&Edit part"):
// "Part with same title and group already exists." when title_and_group_taken
// against the list of the moment; empty otherwise. editing: the record of the
// edited template. It reads only the list at hand (parts_at_hand), never
// waiting for it: when none is (a reset dropped it while the editor was up),
// template_list_not_loaded, and the list's load begins off the GUI thread.
// GUI thread.
inline const char* const template_list_not_loaded =
    "The part templates are not loaded yet, so the title and group could not be checked. "
    "Please press OK again in a moment.";
wxString title_and_group_problem(const part& edited, std::uint64_t editing);

// What the seller is told when an edit confirmed with OK cannot be kept,
// found again after the editor's loop: the template is gone, or another
// template took its title and group meanwhile.
enum template_edit_loss { template_gone, template_title_taken };
wxString template_edit_not_kept(const part& edited, template_edit_loss why);

// The chosen templates (by record) that a bulk change would give the title
// and group of another custom template of the list, or of another chosen
// one, as "old title (group) -> new title (group)"; empty when there are
// none. Built-in templates are never compared, and a template whose title
// and group stay is not listed.
std::vector<wxString> bulk_title_collisions(const std::vector<part>& list, const std::set<std::uint64_t>& chosen,
                                            const part& bulk, const bulk_shipping_types& types);
// The message of a refused bulk change naming them; empty for none.
wxString bulk_collision_text(const std::vector<wxString>& collisions);

// The copy "&Duplicate" makes: id 0, " (Copy)" after the title, not built-in,
// no picture address.
part duplicate_of(const part& source);

// The copy's picture: the source's picture file (any format the toolkit
// reads), with the built-in badge (PNG 148, or 149 for a template with
// variations) pasted at the top-left corner when the source is built-in.
// Invalid when the source has no readable picture. Any thread, once the PNG
// handler was added (ensure_png_handler) on the GUI thread.
wxImage duplicate_picture(const part& source);

// Sorts the templates by lower-cased title, keeping the order of equals.
void sort_parts(std::vector<part>& list);

// The templates of the selected rows, in row order (copies).
std::vector<part> selected_templates(icon_grid* list);

// The menu of the parts list: the entries for its selection at the mouse
// (or, from the keyboard, below the list's focus), then the chosen entry.
// Both come once the templates are at hand (with_parts: after a reset of the
// catalogue they are downloaded off the GUI thread first), while the list
// lives.
void run_parts_menu(const page_context& ctx, icon_grid* list);
// Runs one entry on the list's selected rows; the page is built again when
// the catalogue changed.
void run_parts_entry(const page_context& ctx, icon_grid* list, parts_entry entry);

// Binds the list's context-menu event (right button, Menu key, Shift+F10).
void bind_parts_menu(const page_context& ctx, icon_grid* list);
