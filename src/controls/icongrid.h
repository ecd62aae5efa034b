#pragma once
// A list of pictures with their labels, arranged in as many columns as fit
// (the parts page's list). Several rows can be selected. Only the rows in
// view are measured and drawn, so that a list of thousands is filled and
// laid out at once.
//
// It speaks the list control's events: a selected row sends
// wxEVT_LIST_ITEM_SELECTED and an activated one (double-click, Enter)
// wxEVT_LIST_ITEM_ACTIVATED, a wxListEvent whose GetIndex() is the row;
// right-click sends the window's context-menu event. Keyboard: arrows, Page
// Up/Down, Home and End move (with Shift extending the selection), Space
// selects (Ctrl+Space toggles), Enter activates, Tab leaves. GUI thread only.
#include <wx/vscroll.h>

#include <cstdint>
#include <vector>

class wxImageList;

class icon_grid : public wxVScrolledWindow {
public:
    struct entry {
        wxString label;
        int image = -1;            // index into the image list; -1 = none
        std::uintptr_t data = 0;   // the caller's value for the row
    };

    icon_grid(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& name = "listCtrl");

    // The pictures the rows show; not owned. The caller keeps it alive while
    // the grid shows it, and gives the grid a new one before deleting it.
    void SetImageList(wxImageList* images);
    wxImageList* GetImageList() const { return images_; }

    // Replaces every row; the selection goes and the view returns to the top.
    void set_entries(std::vector<entry> entries);

    long GetItemCount() const { return static_cast<long>(entries_.size()); }
    wxString GetItemText(long row) const;
    std::uintptr_t GetItemData(long row) const;
    int GetItemImage(long row) const;
    void SetItemImage(long row, int image);

    bool IsSelected(long row) const;
    // Selects or unselects one row (no event is sent).
    void Select(long row, bool on = true);
    // The first selected row after `after` (-1: from the start); -1 when none.
    long GetNextSelected(long after) const;
    // The row with the keyboard focus; -1 when none.
    long GetFocusedItem() const { return focus_; }
    void EnsureVisible(long row);

    // The row at a point of the window; wxNOT_FOUND when none.
    long HitTest(const wxPoint& point) const;
    // The cell of a row in window coordinates; empty when it is out of view.
    wxRect GetItemRect(long row) const { return cell_rect(row); }

    // True while the selection event being sent comes from a press of the
    // left button without Shift or Ctrl (not from the keyboard, a right
    // click or a range): the event itself tells, not the state of the mouse
    // when it is handled, which a short click or a tap has already left.
    bool plain_click() const { return plain_click_; }

    // The smallest size of one cell.
    wxSize cell_size() const;
    // Rows per line as laid out now.
    int columns() const { return columns_; }

protected:
    wxCoord OnGetRowHeight(size_t line) const override;
    wxSize DoGetBestClientSize() const override;

private:
    void relayout();
    void on_paint(wxPaintEvent& event);
    void on_size(wxSizeEvent& event);
    void on_left_down(wxMouseEvent& event);
    void on_left_double(wxMouseEvent& event);
    void on_right_down(wxMouseEvent& event);
    void on_key_down(wxKeyEvent& event);
    void on_focus(wxFocusEvent& event);

    // The label cut into at most two lines that fit the cell.
    const wxString& wrapped_label(long row, wxDC& dc) const;
    wxRect cell_rect(long row) const;
    void refresh_row(long row);
    void clear_selection();
    void select_range(long from, long to);
    // Moves the focus by keyboard: a plain move selects only the new row.
    void move_focus(long row, bool extend);
    void send(wxEventType type, long row);

    std::vector<entry> entries_;
    std::vector<char> selected_;
    mutable std::vector<wxString> wrapped_;
    mutable std::vector<char> wrapped_ready_;
    wxImageList* images_ = nullptr;
    int columns_ = 1;
    int cell_width_ = 0;    // as laid out: the columns share the width
    int cell_height_ = 0;
    long focus_ = -1;
    long anchor_ = -1;
    bool plain_click_ = false;
};
