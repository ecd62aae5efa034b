// A web page asked for on a machine without a web browser: the address is
// shown with a Copy button, never the toolkit's error number.
#include "platform/nobrowser.h"
#include "platform/weblinks.h"
#include "support/environment.h"
#include "support/guitest.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// No program that could be a browser can be found while it lives.
struct no_browser_anywhere {
    testing_support::scoped_environment path{"PATH", "/nonexistent-partwright-test"};
    testing_support::scoped_environment browser{"BROWSER", std::nullopt};
};

// Reads the window that shows the address, presses Copy, closes it; any
// other dialog is kept by its title.
struct no_browser_answerer : wxModalDialogHook {
    std::vector<std::string> shown;
    std::string address;
    bool copied = false;
    no_browser_answerer() { Register(); }
    ~no_browser_answerer() override { Unregister(); }
    int Enter(wxDialog* dialog) override
    {
        shown.push_back(dialog->GetTitle().utf8_string());
        if (auto* box = dynamic_cast<no_browser_dialog*>(dialog)) {
            address = box->address_box()->GetValue().utf8_string();
            copied = box->copy_address();
        }
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// Errors the toolkit logs, as its log window would show them.
struct log_recorder : wxLog {
    std::vector<std::string> texts;
    wxLog* previous = wxLog::SetActiveTarget(this);
    ~log_recorder() override { wxLog::SetActiveTarget(previous); }
    void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override
    {
        if (level <= wxLOG_Warning)
            texts.push_back(text.utf8_string());
    }
};

}

TEST(NoBrowser, APageAskedForShowsItsAddressWithCopy)
{
    const web_opener previous = set_web_opener({});
    const std::string url = "https://www.ebay.com/itm/123456789012";
    {
        no_browser_anywhere none;
        no_browser_answerer answer;
        log_recorder log;
        EXPECT_TRUE(open_web_page(wxString::FromUTF8(url)));
        testing_support::pump_events();
        EXPECT_EQ(answer.shown, std::vector<std::string>{"No web browser"});
        EXPECT_EQ(answer.address, url);
        EXPECT_TRUE(log.texts.empty()) << log.texts.front();
        if (answer.copied) {
            wxClipboardLocker locker;
            ASSERT_TRUE(!!locker);
            wxTextDataObject data;
            ASSERT_TRUE(wxTheClipboard->GetData(data));
            EXPECT_EQ(data.GetText().utf8_string(), url);
        }
    }
    set_web_opener(previous);
}
