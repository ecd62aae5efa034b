// Every message box and question is raised above the window it speaks for,
// or, when that window is gone or no window asked, above the window the
// seller works in: never under a window the toolkit guesses. Each row opens
// the window its boxes speak for between two others: the program's main
// window (the application's top window) before it, and another window the
// seller went on to, shown last and focused. A box given no parent goes
// under one of those two; a box given the main window hides under the window
// the seller works in.
#include "app/uploadwindow.h"
#include "app/wizarddialogs.h"
#include "app/workerrequests.h"
#include "core/money.h"
#include "core/settings.h"
#include "core/serverrequest.h"
#include "editors/backup.h"
#include "listing/listingpage.h"
#include "listing/offlinelistingpage.h"
#include "listing/researchmenu.h"
#include "listing/researchpanel.h"
#include "settings/history.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "support/tempsettings.h"
#include "support/threadhold.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>
#include <wx/weakref.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using testing_support::pump_events;
using testing_support::wait_until;

namespace {

struct shown_box {
    std::string text;   // "caption: message" of a message box, the title of another dialog
    wxWindow* parent;
};

// Answers every box (a text entry from the queue, else Cancel; a question
// Yes; a message OK) and keeps what it showed and above which window.
struct box_parents : wxModalDialogHook {
    std::deque<wxString> entries;
    std::vector<shown_box> shown;
    box_parents() { Register(); }
    ~box_parents() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        if (auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog)) {
            shown.push_back({dialog->GetTitle().utf8_string(), dialog->GetParent()});
            if (entries.empty())
                return wxID_CANCEL;
            entry->SetValue(entries.front());
            entries.pop_front();
            return wxID_OK;
        }
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
            shown.push_back({(dialog->GetTitle() + ": " + box->GetMessage()).utf8_string(), dialog->GetParent()});
            return box->GetMessageDialogStyle() & wxYES_NO ? wxID_YES : wxID_OK;
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
    std::vector<std::string> texts() const
    {
        std::vector<std::string> t;
        for (const shown_box& b : shown)
            t.push_back(b.text);
        return t;
    }
};

wxFrame* shown_frame(const wxString& title)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(800, 600));
    frame->Show();
    return frame;
}

// A listing page in a frame of its own, without network, cameras or capture
// server.
listing_page* open_listing_page()
{
    return new listing_page(shown_frame("listing"), honda_caliper_session(), "Honda Front Brake Caliper", "",
                            offline_listing_services());
}

void edit_price(listing_page* page)
{
    research_row record;
    record.item_id = "335207641982";
    record.price = 1234.5_usd;
    research_payload payload(record);
    wxCommandEvent event(wxEVT_MENU);
    event.SetClientObject(&payload);
    page->on_edit_price(event);
}

void click(wxWindow* dialog, const wxString& label)
{
    for (wxWindow* child : dialog->GetChildren())
        if (child->GetLabel() == label) {
            wxCommandEvent press(wxEVT_BUTTON, child->GetId());
            press.SetEventObject(child);
            child->GetEventHandler()->ProcessEvent(press);
            return;
        }
    ADD_FAILURE() << "no button " << label;
}

// What a row's boxes are raised above.
enum class above {
    asker,    // the (top-level window of the) window the boxes speak for
    seller,   // the window the seller went on to: the asker is gone, or none asked
};

struct world {
    testing_support::standin_fixture& standin;
    wxWindow* asker = nullptr;         // the window the boxes speak for, while it lives
    box_parents& boxes;
    std::function<void()> after;       // the row's own clean-up
};

struct box_row {
    const char* name;
    // Opens the window the boxes speak for (shown), or none.
    std::function<wxWindow*(world&)> open;
    // Raises the boxes, once the seller's other window is in front; returns
    // when they were shown.
    std::function<void(world&)> raise;
    std::vector<std::string> texts;
    above parent;
};

const std::vector<box_row>& rows()
{
    static const std::vector<box_row> table = {
        {"the new price's question and its refusal", [](world&) -> wxWindow* { return open_listing_page(); },
         [](world& w) {
             w.boxes.entries = {"abc"};
             edit_price(static_cast<listing_page*>(w.asker));
         },
         {"Partwright", "Message: The new price is invalid."}, above::asker},
        {"the new price's answer", [](world&) -> wxWindow* { return open_listing_page(); },
         [](world& w) {
             w.boxes.entries = {"$12.50"};
             edit_price(static_cast<listing_page*>(w.asker));
             ASSERT_TRUE(wait_until([&] { return w.boxes.shown.size() == 2; }));
         },
         {"Partwright", "Message: Price changed."}, above::asker},
        {"the new price's answer after its page went",
         [](world&) -> wxWindow* { return open_listing_page(); },
         [](world& w) {
             // The revision waits in its token renewal while the page's
             // window is closed.
             auto hold = std::make_shared<testing_support::thread_hold>();
             set_access_token_source([hold]() -> wxString {
                 hold->wait();
                 return "seller-token";
             });
             w.after = [hold] {
                 hold->release();
                 set_access_token_source({});
             };
             w.boxes.entries = {"20"};
             edit_price(static_cast<listing_page*>(w.asker));
             ASSERT_TRUE(wait_until([&] { return hold->reached.load(); }));
             const wxWeakRef<wxWindow> frame(wxGetTopLevelParent(w.asker));
             frame->Destroy();
             ASSERT_TRUE(wait_until([&] { return !frame; }));
             hold->release();
             ASSERT_TRUE(wait_until([&] { return w.boxes.shown.size() == 2; }));
             // The question was the page's, the answer the seller's window's.
             EXPECT_NE(w.boxes.shown[0].parent, nullptr);
             w.boxes.shown.erase(w.boxes.shown.begin());
         },
         {"Message: Price changed."}, above::seller},
        {"the reset's question and outcome",
         [](world&) -> wxWindow* {
             auto* dialog = new backup;
             dialog->Show();
             return dialog;
         },
         [](world& w) {
             set_uploader_credentials("lister", "secret");
             w.after = [] { set_uploader_credentials("", ""); };
             click(w.asker, "Reset Parts");
             ASSERT_TRUE(wait_until([&] { return w.boxes.shown.size() == 2; }));
         },
         {"Partwright: Are you sure you want to reset your database? This will alter your Parts.",
          "Message: Reset succeeded."},
         above::asker},
        {"the history's item number question",
         [](world&) -> wxWindow* {
             auto* dialog = new history(0);
             dialog->Show();
             return dialog;
         },
         [](world& w) { static_cast<history*>(w.asker)->ask_item_numbers(); }, {"Partwright"}, above::asker},
        {"a worker's question", [](world&) -> wxWindow* { return nullptr; },
         [](world&) {
             worker_question q;
             q.caption = "Partwright";
             q.text = "Add the part?";
             ask_worker_question(q);
         },
         {"Partwright: Add the part?"}, above::seller},
        {"an upload's question", [](world&) -> wxWindow* { return nullptr; },
         [](world&) {
             upload_question q;
             q.text = "Upload failed. Try again?";
             q.kind = upload_question::buttons::yes_no;
             window_upload_gui().ask(q);
         },
         {"Message: Upload failed. Try again?"}, above::seller},
        {"the wizard's message", [](world&) -> wxWindow* { return nullptr; },
         [](world&) { wizard_message("Select a part."); }, {"Message: Select a part."}, above::seller},
    };
    return table;
}

}

TEST(BoxParents, EveryBoxIsRaisedAboveTheWindowItSpeaksFor)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    write_registry_string(wxString::FromUTF8(standin.base_url()), "eBay URL");
    write_registry_string(wxString::FromUTF8(standin.base_url()), "Server URL");
    set_ebay_access_token("seller-token");
    write_registry_dword("eBay Access Token Expires At", 2000000000);
    for (const box_row& row : rows()) {
        SCOPED_TRACE(row.name);
        wxFrame* main = shown_frame("main");
        wxTheApp->SetTopWindow(main);
        box_parents boxes;
        world w{standin, nullptr, boxes, {}};
        w.asker = row.open(w);
        const wxWeakRef<wxWindow> asker_top(w.asker ? wxGetTopLevelParent(w.asker) : nullptr);
        wxFrame* elsewhere = shown_frame("elsewhere");
        elsewhere->Raise();
        elsewhere->SetFocus();
        pump_events();

        row.raise(w);
        EXPECT_EQ(boxes.texts(), row.texts);
        wxWindow* const expected = row.parent == above::asker ? asker_top.get() : elsewhere;
        ASSERT_NE(expected, nullptr);
        for (const shown_box& box : boxes.shown)
            EXPECT_EQ(box.parent, expected) << box.text << " is above "
                                            << (box.parent ? box.parent->GetLabel().utf8_string() : "no window");

        if (w.after)
            w.after();
        ASSERT_TRUE(testing_support::wait_for_background_outcomes());
        for (wxWindow* window : {static_cast<wxWindow*>(elsewhere), asker_top.get(), static_cast<wxWindow*>(main)})
            if (window)
                window->Destroy();
        wxTheApp->SetTopWindow(nullptr);
        pump_events();
    }
}
