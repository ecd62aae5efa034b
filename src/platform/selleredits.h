#pragma once
// The seller's edits of the program's controls, for the completions that
// write into them. This is the one way such a completion writes:
// - a value it proposes: it takes a mark when its request begins and writes
//   through propose(), into a control the seller has not edited since only;
// - choices it brings for a box: through replace_choices(), which leaves the
//   box's text, and the caret in it, as they were.
// What the seller typed, picked or ticked meanwhile stands, and the seller
// types on where the caret was.
//
// The edits are the controls' change events (text, choice, combo box, check
// box, radio button, spin control, list box), seen for the whole program by
// one event filter; an edit counts for the control and every window around
// it, so that a completion may ask about a row or a whole panel. The change
// events of a write made through propose() are the program's, not the
// seller's. GUI thread only.
#include <cstdint>
#include <functional>

class wxArrayString;
class wxComboBox;
class wxWindow;

namespace platform {

using edit_mark = std::uint64_t;

// Now, to compare later edits with.
edit_mark edits_mark();

// Whether the seller edited the control, or a control inside it, since the
// mark.
bool edited_since(const wxWindow* control, edit_mark mark);

// Runs write when the control was not edited since the mark (its change
// events not counted as the seller's); true when it ran.
bool propose(const wxWindow* control, edit_mark mark, const std::function<void()>& write);

// Gives the box these choices. Its text and caret stay as they were (a text
// that is one of the choices is that choice picked); the change is the
// program's: no edit, and no change event reaches the box's handlers.
void replace_choices(wxComboBox* box, const wxArrayString& choices);

// An edit the control's change events do not show (a picture chosen or
// removed by a button): counted as the seller's edit of the control.
void note_edit(const wxWindow* control);

}
