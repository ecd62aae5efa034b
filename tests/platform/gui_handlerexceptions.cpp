// Handler exceptions through the real event loop: whatever kind of handler
// throws, the text is shown under the caption "Exception" and the loop goes
// on with what was queued after it.
#include "platform/handlerexceptions.h"

#include "support/guitest.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <dlfcn.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using testing_support::box_recorder;
using testing_support::pump_events;
using testing_support::wait_until;

namespace {

// A window with a button whose handler throws.
struct button_window {
    // The frame owns the button, so the destructor destroys only the frame.
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "handlers");
    wxButton* button = new wxButton(frame, wxID_ANY, "press");
    button_window()
    {
        // Every case expects this handler's text, "boom", once.
        button->Bind(wxEVT_BUTTON, [](wxCommandEvent&) { throw std::runtime_error("boom"); });
        frame->Show();
        // Pumping events realises the native widget before gtk_click uses its handle.
        pump_events();
    }
    ~button_window()
    {
        frame->Destroy();
        // Destroy only queues the deletion; pumping completes it before the next row builds its
        // own window.
        pump_events();
    }
};

// Clicks the native button as GTK does for a real press.
void gtk_click(wxButton* button)
{
    using clicked_fn = void (*)(void*);
    // Looked up at run time in the GTK library already loaded, so the test calls GTK without its
    // headers; a null lookup fails the assert and returns.
    auto clicked = reinterpret_cast<clicked_fn>(::dlsym(RTLD_DEFAULT, "gtk_button_clicked"));
    ASSERT_NE(clicked, nullptr);
    clicked(button->GetHandle());
}

}

TEST(HandlerExceptions, EveryKindOfHandlerIsShownAndTheLoopGoesOn)
{
    struct row {
        const char* kind;
        std::function<void(button_window&)> throw_in_handler;
    };
    // Declared outside the rows so the timer outlives the lambda that starts it and can still
    // fire.
    std::unique_ptr<wxTimer> timer;
    const row rows[] = {
        {"queued call of the application", [](button_window&) {
             wxTheApp->CallAfter([] { throw std::runtime_error("boom"); });
         }},
        {"queued call of a window", [](button_window& w) {
             w.frame->CallAfter([] { throw std::runtime_error("boom"); });
         }},
        {"queued event", [](button_window& w) {
             // wxQueueEvent takes ownership of the heap-allocated event.
             wxQueueEvent(w.button, new wxCommandEvent(wxEVT_BUTTON, w.button->GetId()));
         }},
        {"toolkit click", [](button_window& w) { gtk_click(w.button); }},
        {"timer", [&](button_window&) {
             timer = std::make_unique<wxTimer>();
             timer->Bind(wxEVT_TIMER, [](wxTimerEvent&) { throw std::runtime_error("boom"); });
             timer->StartOnce(1);
         }},
        {"idle handler", [](button_window&) {
             auto once = std::make_shared<bool>(true);
             wxTheApp->Bind(wxEVT_IDLE, [once](wxIdleEvent& event) {
                 event.Skip();
                 // Skip lets other idle handlers run, and the shared flag makes only the first
                 // idle event throw; the binding stays but does nothing afterwards.
                 if (std::exchange(*once, false))
                     throw std::runtime_error("boom");
             });
         }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.kind);
        button_window window;
        box_recorder boxes;
        r.throw_in_handler(window);
        bool after = false;
        // Queued after the throwing work, so seeing it run shows the loop went on past the
        // exception.
        wxTheApp->CallAfter([&] { after = true; });
        EXPECT_TRUE(wait_until([&] { return after && !boxes.boxes.empty(); }));
        EXPECT_EQ(boxes.boxes, std::vector<std::string>{"Exception: boom"});
        // Taking the recorded texts empties them, so each row sees only its own exception.
        EXPECT_EQ(testing_support::take_handler_exceptions(), std::vector<std::string>{"boom"});
        EXPECT_TRUE(window.frame->IsShown()) << "the window stays";
    }
}

TEST(HandlerExceptions, AnExceptionOfAnotherKindIsShownAsUnknown)
{
    box_recorder boxes;
    // An int carries no message, so it is shown as "Unknown error.".
    wxTheApp->CallAfter([] { throw 42; });
    EXPECT_TRUE(wait_until([&] { return !boxes.boxes.empty(); }));
    EXPECT_EQ(boxes.boxes, std::vector<std::string>{"Exception: Unknown error."});
    EXPECT_EQ(testing_support::take_handler_exceptions(), std::vector<std::string>{"Unknown error."});
}
