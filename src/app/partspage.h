#pragma once
// The parts page: the part templates of the chosen vehicle in an icon list
// with their pictures, narrowed by group buttons, a search box and an MPN;
// choosing one opens its variations or the conditions page.
//
// The page owns its controls and its thumbnails (an image list that outlives
// the list showing it) and its own copy of the session, where it reads the
// vehicle, the group and the variation drill-down; what the user chooses on
// it is handed on from there. GUI thread.
#include "app/pagecontext.h"
#include "app/wizardpage.h"
#include "core/part.h"

#include <wx/panel.h>
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class icon_grid;
class parts_list;
class seller_work;
class wxImageList;
class wxListEvent;
class wxMouseEvent;

// The make whose MPN data for the part holds the number (as its number or its
// old number; the last such make); none when the maker's list of parts with
// MPN data does not name the part, and then the part's data is not asked for.
// Asks the server: never on the GUI thread. Throws when the list or the
// part's data cannot be had.
std::optional<wxString> mpn_make_of(const wxString& part_title, const wxString& mpn);

// The part hashes (item data) of the selected rows of a parts list.
std::set<std::uint32_t> selected_part_hashes(icon_grid* list);

class partspage : public wxPanel, public wizard_page {
public:
    // `listed`: the templates the Show setting lets through; `mpn_parts`: the
    // part names of an MPN lookup (empty: no MPN).
    partspage(const page_context& ctx, std::vector<part> listed, std::set<wxString> mpn_parts);

    // Builds the page for ctx's session in place of the page in view, handing
    // that session on: the templates the Show setting lets through, the list
    // focused and filled. When the templates are not at hand they are
    // downloaded off the GUI thread (the status line saying so) and the page
    // is built once they came, while the page in view then is still there;
    // when they cannot be had, the page in view stays and the failure is
    // told (an outage once).
    static void show(const page_context& ctx, const std::set<wxString>& mpn_parts);
    // The page of `parts` (the catalogue's templates; those the settings
    // hide are left out).
    static void build(const page_context& ctx, const std::vector<part>& parts, const std::set<wxString>& mpn_parts);
    ~partspage() override;
    partspage(const partspage&) = delete;
    partspage& operator=(const partspage&) = delete;

    // Back: the page the vehicle was chosen on (its years, submodels or
    // donor panel), or the whole parts page from a part's variations.
    back_step back_from(const listing_session& current) const override;
    // Next: "Part not selected." (a part is chosen by opening it).
    void next(const page_context& current) override;
    // A refused template save was rolled back: the parts page of the current
    // session again.
    void templates_rolled_back() override;
    // The templates of the page (vehicle_parts), the list and its thumbnails.
    const std::vector<part>& vehicle_parts() const { return parts; }
    icon_grid* list() const;
    wxImageList* parts_images() const { return images.get(); }
    // Thumbnails asked for whose picture or failure has not yet reached the
    // page.
    std::size_t thumbnails_pending() const;

    // Refills the list: the templates that the chosen group, the variation
    // drill-down, the MPN's part names and the search text let through.
    void fill_parts(const wxString& search);
    // Opens the catalogue template with that identity: its variations, or
    // the conditions page with the part of the session handed on set to a
    // copy of it. The template is found again after the token's wait as the
    // record the page shows (part::record), whatever was renamed meanwhile;
    // after a reset of the catalogue (its records new) as it was shown.
    // A template the page does not show is looked up in the catalogue once
    // it is at hand (with_parts).
    void open_part(std::uint32_t part_hash);
    // Opens the part once the eBay token was found usable.
    void open_signed_in_part(const std::shared_ptr<seller_work>& work, std::uint64_t record,
                             std::uint32_t part_hash);
    // Group buttons: empty = "ALL".
    void on_part_group(const wxString& group);
    void on_group_menu(const wxString& group);
    // Hide or delete the group's templates once the catalogue is at hand
    // (with_parts), while this page, or one rebuilt in its place, is in view.
    void on_hide_group(const wxString& group);
    void on_delete_group(const wxString& group);

private:
    const page_context ctx;
    std::vector<part> parts;
    const std::set<wxString> mpn_parts;
    std::unique_ptr<wxImageList> images;
    parts_list* grid = nullptr;

    // Item activation on the list; opens the template after the event.
    void open_part(wxListEvent& event);
    // open_part's steps: the token, then the template found again.
    void open_record(const std::shared_ptr<seller_work>& work, std::uint64_t record, std::uint32_t part_hash);
    void open_chosen_part(const std::shared_ptr<seller_work>& work, const part& chosen);
    void change_group(const wxString& group, void (*change)(const wxString&), const char* done);
    void on_part_selected(wxListEvent& event);
    void on_parts_search();
    void on_parts_hover(wxMouseEvent& event);
};
