/*
 * A self-drawn tile control. A press, Enter or Space marks it pressed, paints it at once and
 * queues one activation callback through CallAfter; a context-menu request queues the menu
 * callback the same way, and weak references let either callback destroy the tile. Presses from
 * every tile share one file-scope record, so a second press is matched against the last press
 * whichever tile took it. Painting draws the bands and frame from the hovered, focused, pressed
 * and chosen flags, shrinks the label font until the lines from wrap_tile_label fit, and asks
 * layout_tile where the picture and label go.
 */
#include "controls/tilewindow.h"

#include "controls/tilelayout.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dcbuffer.h>
#include <wx/settings.h>
#include <wx/time.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The last press that activated a tile, on any tile: a second press within
// the double-click time and distance belongs to the same double click.
struct last_press {
    wxLongLong when = 0;
    wxPoint where;
    bool valid = false;
};
// Shared by every tile, and touched only on the GUI thread by on_left_down.
last_press previous_press;

bool second_press_of_double_click(const wxPoint& screen_position)
{
    const wxLongLong now = wxGetUTCTimeMillis();
    const int interval = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC);
    int dx = wxSystemSettings::GetMetric(wxSYS_DCLICK_X);
    int dy = wxSystemSettings::GetMetric(wxSYS_DCLICK_Y);
    // A metric that is missing or not positive falls back to 400 ms and 4 pixels.
    const bool second = previous_press.valid && now - previous_press.when <= (interval > 0 ? interval : 400) &&
                        std::abs(screen_position.x - previous_press.where.x) <= (dx > 0 ? dx : 4) &&
                        std::abs(screen_position.y - previous_press.where.y) <= (dy > 0 ? dy : 4);
    // A matched second press leaves the record invalid, so a third quick press starts a new pair:
    // presses one and three activate, and press two is ignored.
    previous_press = {now, screen_position, !second};
    return second;
}

const wxColour yellow(255, 255, 0);

// A rectangle with no area is skipped, so a tile of zero size paints nothing.
void band(wxDC& dc, const wxRect& rect, const wxColour& top, const wxColour& bottom)
{
    if (rect.width <= 0 || rect.height <= 0)
        return;
    dc.GradientFillLinear(rect, top, bottom, wxSOUTH);
}

void fill(wxDC& dc, const wxRect& rect, const wxColour& colour)
{
    if (rect.width <= 0 || rect.height <= 0)
        return;
    dc.SetPen(wxPen(colour, 1));
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(rect);
}

}

tilewindow::tilewindow(wxWindow* parent, const wxString& label, const wxBitmap& picture, const wxString& name,
                       const wxFont& font)
    : picture_(picture)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The background style is set before Create, which is when the window comes into being.
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, name);
    SetLabel(label);
    // The toolkit makes a button of its own, in a window of its own, to
    // read the buttons' font: a page of tiles reads it once, not per tile.
    SetFont(font.IsOk() ? font : wxButton::GetClassDefaultAttributes().font);
    SetForegroundColour(*wxWHITE);
    SetBackgroundColour(*wxBLACK);

    Bind(wxEVT_PAINT, &tilewindow::on_paint, this);
    Bind(wxEVT_LEFT_DOWN, &tilewindow::on_left_down, this);
    // A tile does its work on presses, not on the double-click event.
    Bind(wxEVT_LEFT_DCLICK, [](wxMouseEvent&) {});   // the second press of a double click: nothing
    Bind(wxEVT_KEY_DOWN, &tilewindow::on_key_down, this);
    Bind(wxEVT_CONTEXT_MENU, &tilewindow::on_context_menu, this);
    // Entering and leaving the window only toggle the hover look; Skip lets other handlers see the
    // events too.
    Bind(wxEVT_ENTER_WINDOW, [this](wxMouseEvent& e) {
        hovered_ = true;
        Refresh();
        e.Skip();
    });
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& e) {
        hovered_ = false;
        Refresh();
        e.Skip();
    });
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
        Refresh();
        e.Skip();
    });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        Refresh();
        e.Skip();
    });
    // Label wrapping and picture placement depend on the size, so every resize repaints.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        Refresh();
        e.Skip();
    });
}

void tilewindow::set_picture(const wxBitmap& picture)
{
    picture_ = picture;
    // Dropping the cached scaled copy keeps the old picture from being drawn.
    scaled_ = wxBitmap();
    // The best size depends on the picture's size.
    InvalidateBestSize();
    Refresh();
}

void tilewindow::set_chosen(bool chosen)
{
    chosen_ = chosen;
    Refresh();
}

void tilewindow::activate()
{
    pressed_ = true;
    Refresh();
    Update();   // the pressed face shows while the activation runs
    // While an activation is queued, further presses only repaint, so it runs once.
    if (queued_)
        return;
    queued_ = true;
    // The tile may be destroyed before the queued call runs; the weak reference then reads as null
    // and the call does nothing.
    wxWeakRef<tilewindow> self(this);
    wxTheApp->CallAfter([self] {
        if (self)
            self->run_activation();
    });
}

void tilewindow::request_menu()
{
    // Without a menu callback nothing is queued.
    if (!menu_fn_)
        return;
    wxWeakRef<tilewindow> self(this);
    wxTheApp->CallAfter([self] {
        if (self)
            self->run_menu();
    });
}

void tilewindow::run_activation()
{
    // Cleared first, so the callback may queue a new activation.
    queued_ = false;
    // The callback may destroy this tile: nothing of it is touched afterwards
    // unless it is still there.
    wxWeakRef<tilewindow> self(this);
    // The callback is copied so that it stays alive if running it destroys the tile or replaces
    // activate_fn_.
    const std::function<void()> fn = activate_fn_;
    if (fn)
        fn();
    // The pressed face ends only after the callback returns, and only if the tile still exists.
    if (self) {
        self->pressed_ = false;
        self->Refresh();
    }
}

void tilewindow::run_menu()
{
    const std::function<void()> fn = menu_fn_;
    if (fn)
        fn();
}

void tilewindow::on_left_down(wxMouseEvent& event)
{
    // Compared in screen coordinates, so presses on different tiles can be matched.
    if (second_press_of_double_click(ClientToScreen(event.GetPosition())))
        return;
    activate();
}

void tilewindow::on_key_down(wxKeyEvent& event)
{
    switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    // Enter and Space act like a press, without the double-click filter.
    case WXK_SPACE:
        activate();
        break;
    default:
        event.Skip();
    }
}

void tilewindow::on_context_menu(wxContextMenuEvent& event)
{
    // With no menu callback, the event goes on to the parent.
    if (menu_fn_)
        request_menu();
    else
        event.Skip();
}

const wxBitmap& tilewindow::scaled_picture(wxSize size)
{
    // A picture drawn at its own size is used as it is.
    if (size == picture_.GetSize())
        return picture_;
    // One scaled copy is kept and rebuilt only when the wanted size changes.
    if (!scaled_.IsOk() || scaled_.GetSize() != size)
        scaled_ = wxBitmap(picture_.ConvertToImage().Scale(size.x, size.y, wxIMAGE_QUALITY_NORMAL));
    return scaled_;
}

void tilewindow::on_paint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    const int w = size.x;
    const int h = size.y;
    const bool focused = HasFocus();
    // A focused or pressed tile draws pushed in: its bands split 1 pixel lower and its label sits
    // 1 pixel down and right.
    const bool pushed = focused || pressed_;

    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();

    // Two bands: a lighter upper half over a darker lower one.
    const int half = h / 2 + (pushed ? 1 : 0);
    // The split between the bands is h / 2, 1 pixel lower when pushed.
    const wxRect upper(0, 0, w, half);
    const wxRect lower(0, half, w, h - half);
    // Pressed beats focused, and focused beats hovered; flat fills replace the gradients for the
    // first two.
    if (pressed_) {
        fill(dc, upper, wxColour(34, 34, 34));
        fill(dc, lower, *wxBLACK);
    } else if (focused) {
        fill(dc, upper, wxColour(57, 56, 57));
        fill(dc, lower, *wxBLACK);
    } else if (hovered_) {
        band(dc, upper, wxColour(44, 44, 44), wxColour(72, 72, 72));
        band(dc, lower, wxColour(12, 12, 12), wxColour(36, 36, 36));
    } else {
        band(dc, upper, wxColour(23, 23, 23), wxColour(44, 44, 44));
        band(dc, lower, wxColour(0, 0, 0), wxColour(23, 23, 23));
    }

    // Frame: a thin yellow edge (thicker for the focused or hovered tile),
    // and a black line inside it.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(yellow, 1));
    dc.DrawRectangle(0, 0, w, h);
    // The yellow edge is 1 pixel thick, 2 when hovered and 3 when focused.
    if (focused || hovered_) {
        dc.DrawRectangle(1, 1, w - 2, h - 2);
        if (focused)
            dc.DrawRectangle(2, 2, w - 4, h - 4);
    }
    // The 4-pixel black pen centred on inset 4 covers roughly pixels 2 to 6, hiding the inner part
    // of any thicker yellow edge.
    dc.SetPen(wxPen(*wxBLACK, 4));
    dc.DrawRectangle(4, 4, w - 8, h - 8);
    // The chosen tile gets a 3-pixel yellow frame inside the black line.
    if (chosen_) {
        dc.SetPen(wxPen(yellow, 3));
        dc.DrawRectangle(7, 7, w - 14, h - 14);
    }

    // The label: broken into lines and made smaller as far as it must to fit
    // beside or below the picture.
    const wxString label = GetLabel();
    const wxSize picture_size = picture_.IsOk() ? picture_.GetSize() : wxSize(0, 0);
    const bool wide_picture = picture_size.x > 99;
    std::vector<wxString> lines;
    int line_height = 0;
    wxSize extent(0, 0);
    if (!label.empty()) {
        // A small picture stands left of the centred label, so the label
        // leaves room for it on both sides.
        const int room_w = w - 16 - (picture_size.x > 0 && !wide_picture ? 2 * picture_size.x + 2 : 0);
        // A wide picture stands above the label, so the label gets half the height.
        const int room_h = wide_picture ? h / 2 : h - 16;
        wxFont font = GetFont();
        // Starts at the window font and loses one point per pass.
        for (int points = font.GetPointSize();; --points) {
            font.SetPointSize(points);
            dc.SetFont(font);
            const auto width_of = [&dc](const wxString& text) { return dc.GetTextExtent(text).x; };
            lines = wrap_tile_label(label, room_w, width_of);
            line_height = dc.GetCharHeight();
            int widest = 0;
            for (const auto& line : lines)
                widest = std::max(widest, width_of(line));
            extent = wxSize(widest, line_height * static_cast<int>(lines.size()));
            // Stops at 8 points even if the label still does not fit, and a font of 8 points or
            // less is tried only once.
            if ((widest <= room_w && extent.y <= room_h) || points <= 8)
                break;
        }
    }
    // The extent is 0 x 0 for an empty label, which layout_tile treats as no label.
    const tile_geometry g = layout_tile(size, picture_size, extent, pushed);
    if (g.draw_picture)
        dc.DrawBitmap(scaled_picture(g.picture.GetSize()), g.picture.GetPosition(), true);
    if (!lines.empty()) {
        dc.SetTextForeground(GetForegroundColour());
        // For a wide picture, the text block ends at the label rectangle's bottom edge; otherwise
        // it is centred vertically.
        int y = g.label_at_bottom ? g.label.GetBottom() + 1 - extent.y : g.label.y + (g.label.height - extent.y) / 2;
        for (const auto& line : lines) {
            // Each line is centred on its own width.
            const int x = g.label.x + (g.label.width - dc.GetTextExtent(line).x) / 2;
            dc.DrawText(line, x, y);
            y += line_height;
        }
    }
}

wxSize tilewindow::DoGetBestClientSize() const
{
    const wxSize text = GetLabel().empty() ? wxSize(0, 0) : GetTextExtent(GetLabel());
    const wxSize pic = picture_.IsOk() ? picture_.GetSize() : wxSize(0, 0);
    // The best size stacks the one-line label over the picture, takes the wider of the two, and
    // adds 24 pixels each way.
    return wxSize(std::max(text.x, pic.x) + 24, text.y + pic.y + 24);
}
