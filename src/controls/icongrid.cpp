/*
 * Draws a virtual grid of picture-and-label cells on a vertically scrolled window whose scroll
 * unit is one line of cells. relayout derives columns_, cell_width_ and the line count from the
 * client width, and cell_rect, HitTest and EnsureVisible map a row to its line with row / columns_
 * and to its column with row % columns_. The selection lives in selected_, parallel to entries_,
 * while focus_ and anchor_ hold the keyboard position and the start of Shift ranges. The mouse and
 * key handlers change that state, repaint only the affected cells through refresh_row, and report
 * through send. Labels are wrapped while painting and cached per row until the cell width changes.
 */
#include "controls/icongrid.h"

#include <wx/control.h>
#include <wx/dcbuffer.h>
#include <wx/imaglist.h>
#include <wx/listbase.h>
#include <wx/settings.h>

#include <algorithm>

namespace {

const int padding = 6;       // around the picture and the label
const int gap = 4;           // between picture and label
// Picture side used when there is no image list or it holds no images.
const int picture_default = 64;

// A selected cell gets a dark fill inside a 2-pixel yellow frame, drawn 2 pixels in from the cell
// edge.
const wxColour selected_fill(70, 70, 70);
const wxColour selected_frame(255, 255, 0);

}

icon_grid::icon_grid(wxWindow* parent, wxWindowID id, const wxString& name)
    : wxVScrolledWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxBORDER_NONE, name)
{
    // wxBG_STYLE_PAINT leaves all erasing to on_paint, which clears the cell area itself through a
    // buffered DC.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetBackgroundColour(*wxBLACK);
    SetForegroundColour(*wxWHITE);
    Bind(wxEVT_PAINT, &icon_grid::on_paint, this);
    Bind(wxEVT_SIZE, &icon_grid::on_size, this);
    Bind(wxEVT_LEFT_DOWN, &icon_grid::on_left_down, this);
    Bind(wxEVT_LEFT_DCLICK, &icon_grid::on_left_double, this);
    Bind(wxEVT_RIGHT_DOWN, &icon_grid::on_right_down, this);
    Bind(wxEVT_KEY_DOWN, &icon_grid::on_key_down, this);
    // Both focus changes go to one handler, because the dotted focus frame is drawn only while the
    // window has focus, so its cell must be repainted either way.
    Bind(wxEVT_SET_FOCUS, &icon_grid::on_focus, this);
    Bind(wxEVT_KILL_FOCUS, &icon_grid::on_focus, this);
    // Sets the columns and line count for whatever size the window has at creation; on_size
    // repeats this for later sizes.
    relayout();
}

void icon_grid::SetImageList(wxImageList* images)
{
    // The first picture of the list gives the picture size that cell_size and on_paint use, so a
    // new list changes the cell size and needs a relayout.
    images_ = images;
    relayout();
}

void icon_grid::set_entries(std::vector<entry> entries)
{
    entries_ = std::move(entries);
    // selected_, wrapped_ and wrapped_ready_ keep the length of entries_; every per-row access
    // indexes them only with a row already checked against GetItemCount or produced by the layout.
    selected_.assign(entries_.size(), 0);
    wrapped_.assign(entries_.size(), wxString());
    wrapped_ready_.assign(entries_.size(), 0);
    // Focus and anchor are dropped because their rows may not exist in the new entries.
    focus_ = -1;
    anchor_ = -1;
    ScrollToRow(0);
    relayout();
}

wxString icon_grid::GetItemText(long row) const
{
    // An out-of-range row gives an empty label here, 0 from GetItemData and -1 from GetItemImage,
    // so callers need not check the range first.
    return row >= 0 && row < GetItemCount() ? entries_[row].label : wxString();
}

std::uintptr_t icon_grid::GetItemData(long row) const
{
    return row >= 0 && row < GetItemCount() ? entries_[row].data : 0;
}

int icon_grid::GetItemImage(long row) const
{
    return row >= 0 && row < GetItemCount() ? entries_[row].image : -1;
}

void icon_grid::SetItemImage(long row, int image)
{
    // An unchanged image skips the repaint; refresh_row repaints the cell only when it is in view.
    if (row < 0 || row >= GetItemCount() || entries_[row].image == image)
        return;
    entries_[row].image = image;
    refresh_row(row);
}

bool icon_grid::IsSelected(long row) const
{
    return row >= 0 && row < GetItemCount() && selected_[row];
}

void icon_grid::Select(long row, bool on)
{
    // Returns early for a row out of range or already in the wanted state, so callers such as
    // select_range can call it on every row; it repaints but sends no event.
    if (row < 0 || row >= GetItemCount() || bool(selected_[row]) == on)
        return;
    selected_[row] = on;
    refresh_row(row);
}

long icon_grid::GetNextSelected(long after) const
{
    // Any negative `after` starts the scan at row 0, so -1 searches from the first row.
    for (long row = std::max(after + 1, 0L); row < GetItemCount(); ++row)
        if (selected_[row])
            return row;
    return -1;
}

wxSize icon_grid::cell_size() const
{
    int pw = picture_default;
    int ph = picture_default;
    // All pictures are taken to share the size of image 0.
    if (images_ && images_->GetImageCount() > 0)
        images_->GetSize(0, pw, ph);
    const int line = GetCharHeight();
    // The width fits the wider of two picture widths and 14 average characters, plus padding on
    // both sides. For 64 x 64 pictures, 8-pixel characters and 16-pixel lines: max(128, 112) + 12
    // = 140 wide, and 6 + 64 + 4 + 32 + 6 = 112 high.
    const int width = std::max(2 * pw, 14 * GetCharWidth()) + 2 * padding;
    return wxSize(width, padding + ph + gap + 2 * line + padding);
}

wxCoord icon_grid::OnGetRowHeight(size_t) const
{
    // Every line has the same height. Before the first relayout cell_height_ is 0, so the natural
    // height is measured instead.
    return cell_height_ > 0 ? cell_height_ : cell_size().GetHeight();
}

wxSize icon_grid::DoGetBestClientSize() const
{
    // Never the size of every row: the page gives the grid its room.
    const wxSize cell = cell_size();
    return wxSize(cell.GetWidth() * 2, cell.GetHeight() * 2);
}

void icon_grid::relayout()
{
    const wxSize natural = cell_size();
    const int width = GetClientSize().GetWidth();
    // As many natural-width cells as fit, never fewer than one. A 500-pixel client with 140-pixel
    // cells gives 3 columns, which then share the width at 166 pixels each.
    columns_ = std::max(1, width / natural.GetWidth());
    // The columns share the width.
    const int cell_width = std::max(natural.GetWidth(), width / columns_);
    if (cell_width != cell_width_) {
        cell_width_ = cell_width;
        // Labels are cut again for the new width.
        std::fill(wrapped_ready_.begin(), wrapped_ready_.end(), 0);
    }
    cell_height_ = natural.GetHeight();
    // Lines are rounded up: 10 rows in 3 columns make 4 lines, the last holding one row.
    const size_t lines = (entries_.size() + columns_ - 1) / columns_;
    // The scrolled window counts lines of cells, not rows.
    SetRowCount(lines);
    Refresh();
}

void icon_grid::on_size(wxSizeEvent& event)
{
    relayout();
    event.Skip();
}

wxRect icon_grid::cell_rect(long row) const
{
    if (row < 0 || row >= GetItemCount())
        return wxRect();
    // A row whose line is scrolled out of view gives an empty rectangle; refresh_row and on_paint
    // rely on that to skip it.
    const size_t line = static_cast<size_t>(row / columns_);
    const size_t first = GetVisibleRowsBegin();
    if (line < first || line >= GetVisibleRowsEnd())
        return wxRect();
    const int height = OnGetRowHeight(line);
    // y counts from the first visible line, since window coordinates do not move with the scroll
    // position.
    return wxRect(static_cast<int>(row % columns_) * cell_width_, static_cast<int>(line - first) * height,
                  cell_width_, height);
}

void icon_grid::refresh_row(long row)
{
    const wxRect rect = cell_rect(row);
    if (!rect.IsEmpty())
        RefreshRect(rect, false);
}

long icon_grid::HitTest(const wxPoint& point) const
{
    // Negative coordinates are rejected first, because integer division truncates toward zero and
    // would map x = -5 to column 0.
    if (point.x < 0 || point.y < 0)
        return wxNOT_FOUND;
    // VirtualHitTest turns the y coordinate into a line index, taking the scroll position into
    // account.
    const int line = VirtualHitTest(point.y);
    if (line == wxNOT_FOUND)
        return wxNOT_FOUND;
    // The max keeps the division defined even if cell_width_ is still 0.
    const int column = point.x / std::max(1, cell_width_);
    // The few pixels left to the right of the last column, when the width does not divide evenly,
    // hit no row.
    if (column >= columns_)
        return wxNOT_FOUND;
    const long row = static_cast<long>(line) * columns_ + column;
    // The empty cells at the end of a short last line hit nothing.
    return row < GetItemCount() ? row : wxNOT_FOUND;
}

void icon_grid::EnsureVisible(long row)
{
    if (row < 0 || row >= GetItemCount())
        return;
    const size_t line = static_cast<size_t>(row / columns_);
    const size_t first = GetVisibleRowsBegin();
    // The number of whole lines that fit in the client, at least one.
    const size_t page = std::max(1, GetClientSize().GetHeight() / OnGetRowHeight(0));
    if (line < first)
        ScrollToRow(line);
    else if (line >= first + page)
        ScrollToRow(line + 1 - page);
}

const wxString& icon_grid::wrapped_label(long row, wxDC& dc) const
{
    // Returns the cached text; relayout clears the flags when the cell width changes, and
    // set_entries clears them for new rows.
    if (wrapped_ready_[row])
        return wrapped_[row];
    const wxString& label = entries_[row].label;
    // The text may use the cell width minus the padding on both sides.
    const int room = cell_width_ - 2 * padding;
    wxString text;
    // A label that fits stays on one line.
    if (dc.GetTextExtent(label).GetWidth() <= room) {
        text = label;
    } else {
        // As many whole words as fit on the first line, the rest on the
        // second, cut with an ellipsis when it is still too long.
        wxString first;
        wxString rest = label;
        size_t blank = 0;
        // The search starts at blank + 1, which is 1 on the first pass, so each pass finds the
        // next blank and a blank at position 0 never ends the first line. The first line grows
        // word by word while it still fits.
        while ((blank = label.find(' ', blank + 1)) != wxString::npos) {
            const wxString candidate = label.substr(0, blank);
            if (dc.GetTextExtent(candidate).GetWidth() > room)
                break;
            first = candidate;
            rest = label.substr(blank + 1);
        }
        // No leading run of words fits, as with a single long word, so the whole label is
        // shortened on one line and nothing goes to a second line.
        if (first.empty()) {
            first = wxControl::Ellipsize(label, dc, wxELLIPSIZE_END, room, wxELLIPSIZE_FLAGS_NONE);
            rest.clear();
        }
        text = first;
        if (!rest.empty())
            text += "\n" + wxControl::Ellipsize(rest, dc, wxELLIPSIZE_END, room, wxELLIPSIZE_FLAGS_NONE);
    }
    wrapped_[row] = text;
    wrapped_ready_[row] = 1;
    return wrapped_[row];
}

void icon_grid::on_paint(wxPaintEvent&)
{
    // Paints into a buffer that is shown when the DC goes out of scope.
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());

    // The picture size is taken the same way as in cell_size, so drawing matches the measured
    // cells.
    int pw = picture_default;
    int ph = picture_default;
    if (images_ && images_->GetImageCount() > 0)
        images_->GetSize(0, pw, ph);
    const int line_height = GetCharHeight();
    const bool focused = HasFocus();
    const size_t first = GetVisibleRowsBegin();
    const size_t last = GetVisibleRowsEnd();
    // Only the visible lines are visited, so painting costs the same for any number of entries.
    for (size_t line = first; line < last; ++line) {
        for (int column = 0; column < columns_; ++column) {
            const long row = static_cast<long>(line) * columns_ + column;
            // The last line may hold fewer rows than there are columns.
            if (row >= GetItemCount())
                break;
            const wxRect cell = cell_rect(row);
            // Cells outside the update region are skipped, so refresh_row repaints a single cell
            // without redrawing the others.
            if (cell.IsEmpty() || !IsExposed(cell))
                continue;
            if (selected_[row]) {
                dc.SetPen(wxPen(selected_frame, 2));
                dc.SetBrush(wxBrush(selected_fill));
                dc.DrawRectangle(wxRect(cell).Deflate(2));
            }
            // The dotted focus frame sits 4 pixels in, inside the 2-pixel selection frame.
            if (focused && row == focus_) {
                dc.SetPen(wxPen(GetForegroundColour(), 1, wxPENSTYLE_DOT));
                dc.SetBrush(*wxTRANSPARENT_BRUSH);
                dc.DrawRectangle(wxRect(cell).Deflate(4));
            }
            const int image = entries_[row].image;
            // An image index that the list does not hold draws no picture, and only the label is
            // drawn.
            if (images_ && image >= 0 && image < images_->GetImageCount())
                images_->Draw(image, dc, cell.x + (cell.width - pw) / 2, cell.y + padding,
                              wxIMAGELIST_DRAW_TRANSPARENT);
            // The label starts below the picture and the gap, and each of its lines is centred on
            // its own.
            int y = cell.y + padding + ph + gap;
            // A '\0' escape character means no character escapes a separator, so every newline
            // splits.
            for (const wxString& text : wxSplit(wrapped_label(row, dc), '\n', '\0')) {
                const int w = dc.GetTextExtent(text).GetWidth();
                dc.DrawText(text, cell.x + (cell.width - w) / 2, y);
                y += line_height;
            }
        }
    }
}

void icon_grid::send(wxEventType type, long row)
{
    // m_itemIndex is what the handler reads through GetIndex().
    wxListEvent event(type, GetId());
    event.SetEventObject(this);
    event.m_itemIndex = row;
    // ProcessEvent runs the handlers before it returns; plain_click_ depends on this, since it is
    // true only while send runs.
    GetEventHandler()->ProcessEvent(event);
}

void icon_grid::clear_selection()
{
    // Each row that was selected is repainted; no event is sent for the rows that lose the
    // selection.
    for (long row = 0; row < GetItemCount(); ++row)
        if (selected_[row]) {
            selected_[row] = 0;
            refresh_row(row);
        }
}

void icon_grid::select_range(long from, long to)
{
    if (from > to)
        std::swap(from, to);
    // The range is clamped to the existing rows; each row in it goes through Select, which
    // repaints it.
    for (long row = std::max(from, 0L); row <= to && row < GetItemCount(); ++row)
        Select(row, true);
}

void icon_grid::on_focus(wxFocusEvent& event)
{
    // A focus of -1 gives an empty rectangle, so nothing is repainted.
    refresh_row(focus_);
    event.Skip();
}

void icon_grid::on_left_down(wxMouseEvent& event)
{
    // Takes the focus first, so the focus frame drawn later is visible.
    SetFocus();
    const long row = HitTest(event.GetPosition());
    if (row == wxNOT_FOUND) {
        // A plain click on empty space clears the selection; with Ctrl or Shift held, the
        // selection stays.
        if (!event.ControlDown() && !event.ShiftDown())
            clear_selection();
        return;
    }
    const long old_focus = focus_;
    focus_ = row;
    // Repaints the old focus cell to erase its dotted frame.
    refresh_row(old_focus);
    // Ctrl toggles only the clicked row, moves the anchor there, and reports the row as selected
    // or deselected.
    if (event.ControlDown()) {
        Select(row, !selected_[row]);
        anchor_ = row;
        refresh_row(row);
        if (selected_[row])
            send(wxEVT_LIST_ITEM_SELECTED, row);
        else
            send(wxEVT_LIST_ITEM_DESELECTED, row);
        return;
    }
    // Shift replaces the selection with the range from the anchor to the row, and the anchor stays
    // put. Without an anchor, the click counts as a plain click.
    if (event.ShiftDown() && anchor_ >= 0) {
        clear_selection();
        select_range(anchor_, row);
    } else {
        clear_selection();
        Select(row, true);
        anchor_ = row;
        // Set only for a plain click, and reset right after the event, so handlers of that one
        // event see it.
        plain_click_ = true;
    }
    refresh_row(row);
    send(wxEVT_LIST_ITEM_SELECTED, row);
    plain_click_ = false;
}

void icon_grid::on_left_double(wxMouseEvent& event)
{
    // A double click changes neither focus nor selection; the first press of it has already
    // selected the row.
    const long row = HitTest(event.GetPosition());
    if (row != wxNOT_FOUND)
        send(wxEVT_LIST_ITEM_ACTIVATED, row);
}

void icon_grid::on_right_down(wxMouseEvent& event)
{
    SetFocus();
    const long row = HitTest(event.GetPosition());
    // A right click on an unselected row selects only that row. On a row that is already selected,
    // the selection stays, so the context menu applies to every selected row.
    if (row != wxNOT_FOUND && !selected_[row]) {
        clear_selection();
        Select(row, true);
        const long old_focus = focus_;
        focus_ = anchor_ = row;
        refresh_row(old_focus);
        send(wxEVT_LIST_ITEM_SELECTED, row);
    }
    // The toolkit turns the press into the context-menu event.
    event.Skip();
}

void icon_grid::move_focus(long row, bool extend)
{
    // Clamps into the rows: Home, End and the page keys can overshoot. This needs at least one
    // row, which on_key_down checks before it calls here.
    row = std::clamp(row, 0L, GetItemCount() - 1);
    // With Shift and an anchor, the selection becomes the range from the anchor; otherwise only
    // the new row is selected and becomes the anchor.
    if (extend && anchor_ >= 0) {
        clear_selection();
        select_range(anchor_, row);
    } else {
        clear_selection();
        Select(row, true);
        anchor_ = row;
    }
    const long old_focus = focus_;
    focus_ = row;
    refresh_row(old_focus);
    // The view scrolls before the new cell is repainted, so cell_rect finds the row in view.
    EnsureVisible(row);
    refresh_row(row);
    send(wxEVT_LIST_ITEM_SELECTED, row);
}

void icon_grid::on_key_down(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    // wxWANTS_CHARS delivers Tab to the grid, so it must move the focus to the next or previous
    // control itself.
    if (key == WXK_TAB) {
        Navigate(event.ShiftDown() ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward);
        return;
    }
    const long count = GetItemCount();
    // With no rows there is nothing to move, so the key goes on to other handlers.
    if (count == 0) {
        event.Skip();
        return;
    }
    // Without a focus, the arrow keys land on row 0 instead of moving from -1.
    const long current = focus_ < 0 ? 0 : focus_;
    // One page is every row of the whole lines in view. With 3 columns and 4 lines, Page Down from
    // row 5 goes to 17, and move_focus clamps that to the last row.
    const long page =
        columns_ * std::max(1L, static_cast<long>(GetClientSize().GetHeight() / OnGetRowHeight(0)));
    switch (key) {
    case WXK_LEFT:
        // Left and Right run through the rows in order, crossing line ends: Left from row 3 in 3
        // columns goes to row 2 at the end of the line above.
        return move_focus(focus_ < 0 ? 0 : current - 1, event.ShiftDown());
    case WXK_RIGHT:
        return move_focus(focus_ < 0 ? 0 : current + 1, event.ShiftDown());
    case WXK_UP:
        // Up on the first line stays on the same row.
        return move_focus(focus_ < 0 ? 0 : (current >= columns_ ? current - columns_ : current), event.ShiftDown());
    case WXK_DOWN:
        // Down stays put when the line below has no row in this column. With 10 rows in 3 columns,
        // row 8 stays, because 11 does not exist.
        return move_focus(focus_ < 0 ? 0 : (current + columns_ < count ? current + columns_ : current),
                          event.ShiftDown());
    case WXK_PAGEUP:
        return move_focus(current - page, event.ShiftDown());
    case WXK_PAGEDOWN:
        return move_focus(current + page, event.ShiftDown());
    case WXK_HOME:
        return move_focus(0, event.ShiftDown());
    case WXK_END:
        return move_focus(count - 1, event.ShiftDown());
    case WXK_SPACE:
        // Ctrl+Space toggles the focused row, and an event is sent only when the row becomes
        // selected.
        if (event.ControlDown() && focus_ >= 0) {
            Select(focus_, !selected_[focus_]);
            anchor_ = focus_;
            if (selected_[focus_])
                send(wxEVT_LIST_ITEM_SELECTED, focus_);
            return;
        }
        // Space alone selects just the focused row, or row 0 when nothing has the focus.
        return move_focus(current, false);
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        if (focus_ >= 0)
            send(wxEVT_LIST_ITEM_ACTIVATED, focus_);
        return;
    default:
        event.Skip();
    }
}
