#pragma once
// The seller's edits of the program's controls, for the completions that
// propose values into them. A completion that writes into a control the
// seller can edit takes a mark when its request begins and writes through
// propose(): into a control the seller has not edited since, only. What the
// seller typed, picked or ticked meanwhile stands.
//
// The edits are the controls' change events (text, choice, combo box, check
// box, radio button, spin control, list box), seen for the whole program by
// one event filter; an edit counts for the control and every window around
// it, so that a completion may ask about a row or a whole panel. The change
// events of a write made through propose() are the program's, not the
// seller's. GUI thread only.
#include <cstdint>
#include <functional>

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

}
