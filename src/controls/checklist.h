#pragma once
// The check lists of the conditions page: one tick box per row, grey header
// rows between the groups, and rows one and a half times the usual height.
// GTK's own check-list box can neither colour single rows nor measure them,
// so these rows are drawn here.
//
// Mouse: a click on an entry row toggles its tick. Keyboard: Up, Down, Page
// Up, Page Down, Home and End move the current row (shown by a focus frame,
// never by a highlight; the first entry row is current from when the list
// first gets the focus), Space toggles it, Tab leaves the list. Every toggle
// the user makes sends wxEVT_CHECKLISTBOX with the row's index as the
// event's int. Header rows carry no tick box: they cannot be ticked, and the
// keyboard passes over them.
//
// GUI thread only.
#include <wx/arrstr.h>
#include <wx/dynarray.h>
#include <wx/vlbox.h>

#include <cstdint>
#include <vector>

class checklist : public wxVListBox {
public:
    // An empty list on parent, window name "listBox".
    explicit checklist(wxWindow* parent);

    // Appends an entry row carrying hash (the entry's identity; not 0), or a
    // header row; returns the row's index.
    unsigned append(const wxString& text, std::uint32_t hash);
    unsigned append_header(const wxString& text);

    unsigned GetCount() const { return static_cast<unsigned>(rows.size()); }
    wxString GetString(unsigned n) const;
    bool is_header(unsigned n) const;
    // The entry's hash; 0 for a header row or an index past the end.
    std::uint32_t row_hash(unsigned n) const;

    bool IsChecked(unsigned n) const;
    // Sets a tick without sending an event. Header rows stay unticked.
    void Check(unsigned n, bool check = true);
    // Indexes of the ticked rows, ascending.
    wxArrayInt checked_rows() const;
    // Unticks every row but n, without events.
    void uncheck_all_but(unsigned n);

    // Toggles an entry row as the user's click does, event included.
    void toggle(unsigned n);
    // The row the keyboard acts on; -1 when none.
    int current_row() const { return GetSelection(); }

    // The size that shows every row without scrolling.
    wxSize full_size() const;

    // An empty list takes no focus: Tab passes it by, as there is no row
    // for the focus frame to show on.
    bool AcceptsFocus() const override { return !rows.empty() && wxVListBox::AcceptsFocus(); }

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    wxCoord OnMeasureItem(size_t n) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;

private:
    struct row {
        wxString text;
        std::uint32_t hash = 0;
        bool header = false;
        bool checked = false;
    };
    std::vector<row> rows;

    unsigned add(row r);
    wxSize box_size() const;
    wxSize text_size(const wxString& text) const;
    // The nearest entry row from n in direction step (+1 or -1), n itself
    // included; -1 when there is none that way.
    int entry_from(int n, int step) const;
    void move_to(int n, int step);
    void on_left_down(wxMouseEvent& event);
    void on_left_dclick(wxMouseEvent& event);
    void on_key_down(wxKeyEvent& event);
};
