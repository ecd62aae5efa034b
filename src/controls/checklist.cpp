/*
 * Keeps every row's text, hash and tick in its own `rows` vector and draws them itself, while
 * wxVListBox supplies only scrolling and the current row, held as its selection. `add` keeps the
 * list's item count equal to the vector's size, so every index the toolkit passes in names a row.
 * Ticks change either silently through `Check` or as the user's act through `toggle`, which also
 * sends wxEVT_CHECKLISTBOX. Keyboard moves go through `move_to` and `entry_from`, which land only
 * on entry rows. The focus frame is drawn in `OnDrawBackground`, so every focus change repaints
 * the list.
 */
#include "controls/checklist.h"

#include <wx/dcclient.h>
#include <wx/gdicmn.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>

namespace {

// Spacing: pad before the box, 2 * pad between box and text, and pad above and below the text when
// a row is measured.
constexpr int pad = 3;   // around the box and the text

}

checklist::checklist(wxWindow* parent)
    : wxVListBox(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "listBox")
{
    Bind(wxEVT_LEFT_DOWN, &checklist::on_left_down, this);
    Bind(wxEVT_LEFT_DCLICK, &checklist::on_left_dclick, this);
    Bind(wxEVT_KEY_DOWN, &checklist::on_key_down, this);
    // The list that gets the focus shows it at once on its current row (the
    // first entry row until the keyboard or a click chose another): the
    // first Down then moves on from the row the frame marks.
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        // A selection below 0 means no current row yet; move_to(0, +1) skips any leading header
        // rows to reach the first entry.
        if (GetSelection() < 0)
            move_to(0, +1);
        // The focus frame depends on FindFocus at paint time, so without this repaint it would not
        // appear or vanish with the focus.
        Refresh();
        event.Skip();
    });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        Refresh();
        event.Skip();
    });
}

unsigned checklist::add(row r)
{
    rows.push_back(std::move(r));
    // The count must follow the push_back, or the toolkit would not draw or measure the new row;
    // the new row's index is size - 1.
    SetItemCount(rows.size());
    return GetCount() - 1;
}

unsigned checklist::append(const wxString& text, std::uint32_t hash)
{
    return add({text, hash, false, false});
}

unsigned checklist::append_header(const wxString& text)
{
    return add({text, 0, true, false});
}

wxString checklist::GetString(unsigned n) const
{
    return n < rows.size() ? rows[n].text : wxString();
}

bool checklist::is_header(unsigned n) const
{
    return n < rows.size() && rows[n].header;
}

std::uint32_t checklist::row_hash(unsigned n) const
{
    return n < rows.size() ? rows[n].hash : 0;
}

bool checklist::IsChecked(unsigned n) const
{
    return n < rows.size() && rows[n].checked;
}

void checklist::Check(unsigned n, bool check)
{
    // Headers never take a tick, and an unchanged tick returns before RefreshRow, so no needless
    // repaint happens.
    if (n >= rows.size() || rows[n].header || rows[n].checked == check)
        return;
    rows[n].checked = check;
    RefreshRow(n);
}

wxArrayInt checklist::checked_rows() const
{
    wxArrayInt out;
    for (unsigned n = 0; n < rows.size(); ++n)
        if (rows[n].checked)
            out.Add(static_cast<int>(n));
    return out;
}

void checklist::uncheck_all_but(unsigned n)
{
    // Goes through Check, so no event is sent; row n keeps whatever tick it had.
    for (unsigned i = 0; i < rows.size(); ++i)
        if (i != n)
            Check(i, false);
}

void checklist::toggle(unsigned n)
{
    if (n >= rows.size() || rows[n].header)
        return;
    // The tick is set before the event, so handlers that read IsChecked see the new state;
    // ProcessEvent runs them before toggle returns.
    Check(n, !rows[n].checked);
    wxCommandEvent event(wxEVT_CHECKLISTBOX, GetId());
    event.SetEventObject(this);
    event.SetInt(static_cast<int>(n));
    event.SetString(rows[n].text);
    GetEventHandler()->ProcessEvent(event);
}

wxSize checklist::box_size() const
{
    return wxRendererNative::Get().GetCheckBoxSize(const_cast<checklist*>(this));
}

wxSize checklist::text_size(const wxString& text) const
{
    wxClientDC dc(const_cast<checklist*>(this));
    dc.SetFont(GetFont());
    wxCoord w = 0, h = 0;
    // Empty text is measured as "Ag" to get one line's height, and its width is then zeroed, so an
    // empty row keeps a height but adds no width.
    dc.GetMultiLineTextExtent(text.empty() ? wxString("Ag") : text, &w, &h);
    if (text.empty())
        w = 0;
    return wxSize(w, h);
}

wxCoord checklist::OnMeasureItem(size_t n) const
{
    if (n >= rows.size())
        return 0;
    // Example: text 17 high and box 16 high give 17 + 6 = 23, and 23 * 3 / 2 = 34 by integer
    // division.
    const int normal = std::max(text_size(rows[n].text).y, box_size().y) + 2 * pad;
    return normal * 3 / 2;
}

wxSize checklist::full_size() const
{
    int width = 0, height = 0;
    const int box = box_size().x;
    for (size_t n = 0; n < rows.size(); ++n) {
        // pad before the box, 2 * pad after it, then the text and a closing pad; box 16 and text
        // 100 give 9 + 16 + 100 + 3 = 128.
        width = std::max(width, 3 * pad + box + text_size(rows[n].text).x + pad);
        height += OnMeasureItem(n);
    }
    // The border and one more row, so nothing is cut off at the bottom.
    const wxSize border = GetWindowBorderSize();
    if (!rows.empty())
        height += OnMeasureItem(rows.size() - 1);
    return wxSize(width + border.x, height + border.y);
}

void checklist::OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const
{
    if (n < rows.size() && rows[n].header) {
        dc.SetBrush(wxBrush(wxTheColourDatabase->Find("LIGHT GREY")));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(rect);
    }
    // The current row shows a focus frame while the list has the focus; no
    // row is ever highlighted as selected.
    if (IsCurrent(n) && wxWindow::FindFocus() == this)
        wxRendererNative::Get().DrawFocusRect(const_cast<checklist*>(this), dc, wxRect(rect).Deflate(1), wxCONTROL_FOCUSED);
}

void checklist::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const
{
    if (n >= rows.size())
        return;
    const row& r = rows[n];
    dc.SetFont(GetFont());
    const wxSize box = box_size();
    int x = rect.x + pad;
    if (!r.header) {
        const wxRect box_rect(x, rect.y + (rect.height - box.y) / 2, box.x, box.y);
        wxRendererNative::Get().DrawCheckBox(const_cast<checklist*>(this), dc, box_rect,
                                             r.checked ? int(wxCONTROL_CHECKED) : 0);
    }
    x += box.x + 2 * pad;
    dc.SetTextForeground(r.header ? *wxBLACK : GetForegroundColour());
    const wxSize text = text_size(r.text);
    dc.DrawText(r.text, x, rect.y + (rect.height - text.y) / 2);
}

int checklist::entry_from(int n, int step) const
{
    // Walks from n in the direction of step and stops at either end of the list.
    for (; n >= 0 && n < static_cast<int>(rows.size()); n += step)
        if (!rows[n].header)
            return n;
    return -1;
}

void checklist::move_to(int n, int step)
{
    if (rows.empty())
        return;
    // The clamp lets Page Down past the end start from the last row. When nothing lies that way,
    // the search turns back: rows header, entry, header with Down from row 1 try row 2, find
    // nothing below it, and return to row 1.
    n = std::clamp(n, 0, static_cast<int>(rows.size()) - 1);
    int target = entry_from(n, step);
    if (target < 0)
        target = entry_from(n, -step);
    if (target >= 0)
        DoSetCurrent(target);
}

void checklist::on_left_down(wxMouseEvent& event)
{
    SetFocus();
    // The hit test counts the scroll; wxNOT_FOUND is a click below the last row.
    const int n = VirtualHitTest(event.GetPosition().y);
    if (n == wxNOT_FOUND)
        return;
    DoSetCurrent(n);
    // toggle does nothing for a header row, so a click on one only moves the current row.
    toggle(static_cast<unsigned>(n));
}

void checklist::on_left_dclick(wxMouseEvent& event)
{
    // The toolkit reports the second press of a double click as this event
    // alone: it is a click like the first.
    on_left_down(event);
}

void checklist::on_key_down(wxKeyEvent& event)
{
    const int current = GetSelection();
    // One screen less one row, at least 1: with 10 rows in view, a page is 9.
    const int page = std::max<int>(1, static_cast<int>(GetVisibleRowsEnd() - GetVisibleRowsBegin()) - 1);
    switch (event.GetKeyCode()) {
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        move_to(current < 0 ? 0 : current + 1, +1);
        break;
    case WXK_UP:
    case WXK_NUMPAD_UP:
        move_to(current < 0 ? 0 : current - 1, -1);
        break;
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        move_to(0, +1);
        break;
    case WXK_END:
    case WXK_NUMPAD_END:
        move_to(static_cast<int>(rows.size()) - 1, -1);
        break;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        move_to(current < 0 ? 0 : current + page, +1);
        break;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        move_to(current < 0 ? 0 : current - page, -1);
        break;
    case WXK_SPACE:
    case WXK_NUMPAD_SPACE:
        // With no current row, Space picks the first entry row instead of ticking anything.
        if (current >= 0)
            toggle(static_cast<unsigned>(current));
        else
            move_to(0, +1);
        break;
    default:
        event.Skip();   // Tab and the rest: the toolkit's own handling
        break;
    }
}
