#pragma once
// Work that waits until a window is on the screen: what the window itself
// does not need (a library's start, the web engine's warm-up) is begun once
// its first frame has been drawn, so that it never holds the window back.
// GUI thread.
#include <functional>

class wxWindow;

namespace platform {

// Runs `then` on the GUI thread once the window has been drawn (in an idle
// moment after that drawing: the frame it drew is on the screen by then),
// only while the window lives. Called as the window is shown, that is its
// first drawing, once it is mapped; for a window on the screen already, its
// next one. Never, for a window that is never drawn.
void after_first_draw(wxWindow* window, std::function<void()> then);

}
