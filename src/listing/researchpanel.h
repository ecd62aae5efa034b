#pragma once
// The two research lists of the listing page, Active and Sold, side by side,
// each under its header: the window that puts research_rows() on screen.
// The listing page embeds it and hands it each run's outcome; the row menu
// and the row handlers of the page read the rows back through row().
//
// Thumbnails are fetched off the GUI thread; one that arrives after a newer
// run rebuilt the lists, or after the panel is gone, is dropped.
#include "listing/researchlists.h"

#include <wx/imaglist.h>
#include <wx/panel.h>

#include <functional>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

class wxChoice;
class wxListCtrl;
class wxMouseEvent;
class wxStaticText;

class research_panel : public wxPanel {
public:
    explicit research_panel(wxWindow* parent, wxWindowID id = wxID_ANY);
    ~research_panel() override;

    // Rebuilds both lists: the opening tile and at most 40 rows each, headers
    // counting all results. Thumbnails are fetched for the rows and put in
    // while wanted() holds (asked on the GUI thread: the run is still the
    // newest and the page alive). GUI thread.
    void show_results(const std::vector<searchresult>& active, const std::vector<searchresult>& sold,
                      std::string_view research_words, bool show_titles, std::function<bool()> wanted);

    // While a search is out, both headers say so; end_searching() puts back
    // what they said before (show_results() writes new ones anyway).
    void show_searching();
    void end_searching();

    wxListCtrl* list(research_kind kind) const { return kind == research_kind::active ? active_ : sold_; }
    wxStaticText* header(research_kind kind) const
    {
        return kind == research_kind::active ? active_header_ : sold_header_;
    }
    // The order choice above a list ("lowest to highest", "highest to lowest").
    wxChoice* order(research_kind kind) const { return kind == research_kind::active ? active_order_ : sold_order_; }
    // The row behind an item of one of the two lists; null when none.
    const research_row* row(const wxWindow* list, long index) const;
    // Thumbnails put in since the last rebuild, and rows whose thumbnail
    // could not be had (they keep the "No picture" frame).
    int thumbnails_shown() const { return thumbnails_; }
    int thumbnails_missing() const { return thumbnails_missing_; }

    // A press of the right button on a list is being handled: the selection
    // it makes is no pick of the row's price.
    bool right_press_under_way() const { return right_press_; }
    // One press of the right button brings more than one context-menu event
    // (the list's own and the toolkit's): true for the first request, false
    // for the others until menu_request_done().
    bool take_menu_request();
    void menu_request_done() { menu_requested_ = false; }

private:
    void fill(wxListCtrl* list, std::vector<research_row> rows);
    void put_thumbnail(wxListCtrl* list, long index, const wxImage& image);
    void on_motion(wxMouseEvent& event);

    wxListCtrl* active_ = nullptr;
    wxListCtrl* sold_ = nullptr;
    wxStaticText* active_header_ = nullptr;
    wxStaticText* sold_header_ = nullptr;
    wxChoice* active_order_ = nullptr;
    wxChoice* sold_order_ = nullptr;
    wxString headers_before_search_[2];
    bool searching_ = false;
    std::unique_ptr<wxImageList> images_;
    std::map<const wxWindow*, std::vector<research_row>> rows_;
    int thumbnails_ = 0;
    int thumbnails_missing_ = 0;
    bool right_press_ = false;
    bool menu_requested_ = false;
};
