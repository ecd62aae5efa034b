// The conditions page and the MPN database on the maker's server, under a
// display: a specifics row saved into it, the members' entries read and the
// fitment looked up off the GUI thread.
#include "app/conditionspageenv.h"
#include "controls/checklist.h"
#include "app/mainframe.h"
#include "app/openframe.h"
#include "app/conditionspagetest.h"
#include "app/taglistmenu.h"
#include "platform/weblinks.h"
#include "core/cataloguereset.h"
#include "core/mpndatabase.h"
#include "core/partstore.h"
#include "core/settings.h"
#include "core/tagjson.h"
#include "core/taglists.h"
#include "editors/dialogdriver.h"
#include "editors/edittag.h"
#include "core/cataloguestores.h"
#include "platform/background.h"
#include "core/users.h"
#include "editors/fitment.h"
#include "listing/specificaspects.h"
#include "support/pageseen.h"
#include "support/gtkcriticals.h"
#include "support/guiprobe.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "support/stalledserver.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/modalhook.h>
#include <wx/panel.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>
#include <vector>

namespace conditions_page_test {

namespace {

// Answers modal dialogs in place of the user.
class dialog_answer : public wxModalDialogHook {
public:
    explicit dialog_answer(std::function<int(wxDialog*)> answer) : answer_(std::move(answer)) { Register(); }
    ~dialog_answer() override { Unregister(); }
    int shown = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        ++shown;
        return answer_(dialog);
    }

private:
    std::function<int(wxDialog*)> answer_;
};

std::vector<wxTextCtrl*> text_fields(wxWindow* dialog)
{
    std::vector<wxTextCtrl*> out;
    for (wxWindow* child : dialog->GetChildren())
        if (auto* t = dynamic_cast<wxTextCtrl*>(child))
            out.push_back(t);
    return out;
}

// A maker's server that holds its answers until the test lets them go (at
// most a minute, so that a program that waits for it on the GUI thread
// fails the test instead of hanging it: a GUI thread that waited is held
// far longer than any bound below, a free one only by the machine's load). It notes when a held request came.
struct held_server {
    testing_support::loopback_server http;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> asked{false};
    std::atomic<std::chrono::steady_clock::rep> asked_at{0};

    // Answers GET path (a pattern) with body once let go.
    void hold(const std::string& path, std::string body)
    {
        http.http().Get(path, [this, body](const httplib::Request&, httplib::Response& res) {
            asked_at = std::chrono::steady_clock::now().time_since_epoch().count();
            asked = true;
            released.wait_for(std::chrono::seconds(60));
            res.set_content(body, "application/json");
        });
    }
    void answer(const std::string& path, std::string body)
    {
        http.http().Get(path, [body](const httplib::Request&, httplib::Response& res) {
            res.set_content(body, "application/json");
        });
    }
    // How long the GUI thread took to notice the held request: short when
    // it was free meanwhile.
    std::chrono::milliseconds noticed_after() const
    {
        const auto at = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(asked_at.load()));
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - at);
    }
    void let_go()
    {
        if (!let_gone) {
            let_gone = true;
            release.set_value();
        }
    }
    ~held_server()
    {
        let_go();
        http.stop();
    }
    bool let_gone = false;
};

// Whether the GUI thread runs queued work within a fault deadline (a GUI
// thread held by a request would not run it before the request ends).
bool gui_thread_free()
{
    bool ran = false;
    wxTheApp->CallAfter([&ran] { ran = true; });
    return wait_until([&] { return ran; });
}

}

TEST(ConditionsPage, SavingARowStoresItInTheMpnDatabase)
{
    conditions_env env;
    open_frame frame;
    ASSERT_NO_FATAL_FAILURE(show_caliper_conditions(frame));
    click(check_labelled(*frame.frame, "MPN - Right: 45100-MEE-013"));
    auto rows = specific_rows(*frame.frame);
    type_into(rows[0].name, "Color");
    type_into(rows[0].value, "Black");
    rows = specific_rows(*frame.frame);
    type_into(rows[1].name, "Brand");
    type_into(rows[1].value, "Nissin");
    press(rows[1].save);
    ASSERT_TRUE(wait_until([&] { return !env.standin.server().received("/mpn.json").empty(); }));
    // The page is rebuilt and shows the saved specific, ticked.
    ASSERT_TRUE(wait_until([&] { return check_labelled(*frame.frame, "Brand: Nissin") != nullptr; }));
    EXPECT_TRUE(check_labelled(*frame.frame, "Brand: Nissin")->GetValue());
    EXPECT_TRUE(check_labelled(*frame.frame, "MPN - Right: 45100-MEE-013")->GetValue());
    // The row that was not saved comes back as a row.
    rows = specific_rows(*frame.frame);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name->GetValue(), "Color");
    EXPECT_EQ(rows[0].value->GetValue(), "Black");
    {
        auto data = mpn_store().locked();
        const auto& specs = data->tree["front brake caliper"]["honda"]["cbr600rr"][""][2004].specifics;
        ASSERT_FALSE(specs.empty());
        EXPECT_EQ(specs.back().name, "Brand");
        EXPECT_EQ(specs.back().value, "Nissin");
    }
    ASSERT_TRUE(env.notices.wait_for(1));
    EXPECT_EQ(env.notices.notices()[0].kind, platform::notice_kind::notification);
    EXPECT_EQ(env.notices.notices()[0].text, "MPN added");

    // A part-number row asks for the variation; Cancel saves nothing.
    env.standin.server().clear_received();
    rows = specific_rows(*frame.frame);
    type_into(rows.back().name, "Manufacturer Part Number");
    type_into(rows.back().value, "45100-MEE-099");
    rows = specific_rows(*frame.frame);
    wxString shown_number;
    bool number_editable = true;
    {
        dialog_answer cancel([&](wxDialog* dialog) {
            EXPECT_EQ(dialog->GetTitle(), "Add Variation");
            const auto fields = text_fields(dialog);
            if (fields.size() == 4) {
                shown_number = fields[1]->GetValue();
                number_editable = fields[1]->IsEnabled();
            }
            return wxID_CANCEL;
        });
        press(rows[rows.size() - 2].save);
        EXPECT_EQ(cancel.shown, 1);
    }
    EXPECT_EQ(shown_number, "45100-MEE-099");
    EXPECT_FALSE(number_editable);
    pump_events();
    EXPECT_TRUE(env.standin.server().received("/mpn.json").empty());

    // OK with the fields filled saves the variation.
    {
        dialog_answer ok([&](wxDialog* dialog) {
            const auto fields = text_fields(dialog);
            fields[0]->SetValue("Right, late");
            fields[3]->SetValue("https://example.com/parts/45100-MEE-099");
            return dialog->Validate() && dialog->TransferDataFromWindow() ? wxID_OK : wxID_CANCEL;
        });
        press(rows[rows.size() - 2].save);
    }
    ASSERT_TRUE(wait_until([&] { return !env.standin.server().received("/mpn.json").empty(); }));
    ASSERT_TRUE(wait_until([&] { return check_labelled(*frame.frame, "MPN - Right, late: 45100-MEE-099") != nullptr; }));
    // Its reference address opens from the row.
    const auto row = row_windows(check_labelled(*frame.frame, "MPN - Right, late: 45100-MEE-099"));
    ASSERT_EQ(row.size(), 3u);
    ASSERT_TRUE(row[1]->IsEnabled());
    press(row[1]);
    EXPECT_EQ(env.opened.back(), "https://example.com/parts/45100-MEE-099");
    EXPECT_TRUE(testing_support::take_handler_exceptions().empty());
}

// The part's MPN entries could not be loaded (the server answered 500) and
// the seller saves a row: the entries are loaded first, and the saved entry
// is the server's with the row added; when they still cannot be loaded
// nothing is sent (the server's entry is never replaced by the row alone)
// and the seller is told (a refusal in these words; an outage by the
// outage's one notice, as the fault matrix checks).
TEST(ConditionsPage, ARowSavedOntoEntriesNeverLoadedLoadsThemFirst)
{
    const struct {
        const char* server;
        int status;         // of the failed loads
        int failed_loads;   // answered so before the server answers
        bool saved;
    } rows[] = {
        {"answers the second time", 500, 1, true},
        {"still refuses", 404, -1, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.server);
        conditions_env env;
        env.standin.server().script("GET", "/media/mpn/by-part/front brake caliper.json",
                                    {r.status, "boom", "text/plain", {}, r.failed_loads});
        open_frame frame;
        ASSERT_NO_FATAL_FAILURE(show_caliper_conditions(frame));
        EXPECT_EQ(check_labelled(*frame.frame, "MPN - Right: 45100-MEE-013"), nullptr);   // nothing loaded
        auto rows_shown = specific_rows(*frame.frame);
        type_into(rows_shown[0].name, "Brand");
        type_into(rows_shown[0].value, "Nissin");
        press(rows_shown[0].save);
        if (r.saved) {
            ASSERT_TRUE(wait_until([&] { return !env.standin.server().received("/mpn.json").empty(); }));
            const std::string sent = env.standin.server().received("/mpn.json")[0].files.at("mpn");
            EXPECT_NE(sent.find("45100-MEE-013"), std::string::npos) << sent;   // the server's entry, kept
            EXPECT_NE(sent.find("Nissin"), std::string::npos) << sent;
        } else {
            ASSERT_TRUE(wait_until([&] {
                for (const std::string& t : env.notices.texts())
                    if (t.find("The row was not saved to the MPN database.") != std::string::npos)
                        return true;
                return false;
            }));
            pump_events();
            EXPECT_TRUE(env.standin.server().received("/mpn.json").empty());
        }
    }
}

// The members' entries of the part (the MPN database on the maker's server)
// are read off the GUI thread: the page is there at once and says that it
// waits, the window keeps answering, and the member rows come when the
// server answers.
TEST(ConditionsPage, MembersEntriesAreReadOffTheGuiThread)
{
    conditions_env env;
    testing_support::off_gui_thread(get_condition_lists);
    held_server maker;
    maker.hold("/mpn/parts.json", R"({"parts":["Test Widget"]})");
    maker.answer("/media/mpn/by-part/.*", R"({"Honda":{"CBR600RR":{"":{"2004":{"id":7,"assembly":false,
        "variations":[{"variation":"Left","mpn":"TW-100","old mpn":"","url":"","user":1}],"specifics":[]}}}}})");
    maker.answer("/partwright-suggested/", "[]");
    maker.http.start();
    write_registry_string(wxString::FromUTF8(maker.http.base_url()), "Server URL");

    open_frame frame;
    choose(*frame.frame, cbr600rr(), test_widget());
    const auto before = std::chrono::steady_clock::now();
    frame->show_conditions(true);
    // A page that waited for the held server would take the whole hold (a
    // minute); a loaded machine may take a few seconds to build it without
    // waiting.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
    conditionspage* page = conditions_shown(*frame.frame);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->loaded());
    EXPECT_NE(page->FindWindow("loading"), nullptr);
    ASSERT_TRUE(wait_until([&] { return maker.asked.load(); }));
    EXPECT_LT(maker.noticed_after(), std::chrono::seconds(30));
    EXPECT_TRUE(gui_thread_free());
    EXPECT_FALSE(page->loaded());

    maker.let_go();
    ASSERT_TRUE(wait_conditions_loaded(*frame.frame));
    EXPECT_EQ(check_labels(*frame.frame), (std::vector<std::string>{"MPN - Left: TW-100"}));
    ASSERT_EQ(page->find_mpn_entries().size(), 1u);
    EXPECT_EQ(page->find_mpn_entries()[0].variations[0].mpn, "TW-100");
}

// With "Smart Titles" the title at Next asks the maker's fitment lookup: off
// the GUI thread, the conditions page staying in view and the window
// answering meanwhile; the listing page follows once the title is made.
TEST(ConditionsPage, NextLooksTheFitmentUpOffTheGuiThread)
{
    conditions_env env;
    write_registry_dword("Smart Titles", 1);
    open_frame frame;
    ASSERT_NO_FATAL_FAILURE(show_caliper_conditions(frame));
    click(check_labelled(*frame.frame, "MPN - Left: 45150-MEE-013"));
    conditionspage* page = conditions_shown(*frame.frame);
    const testing_support::page_seen seen(page);

    held_server maker;
    maker.hold("/lookup-mpn/",
               R"([{"make":"Honda","model":"CBR600RR","submodel":"","type":"Sportbike","year":2005},
                   {"make":"Honda","model":"CBR1000RR","submodel":"","type":"Sportbike","year":2006}])");
    maker.http.start();
    write_registry_string(wxString::FromUTF8(maker.http.base_url()), "Server URL");
    reset_fitment_for_tests();

    // The listing page's own questions (its fitment check) are answered.
    dialog_answer cancel([](wxDialog*) { return wxID_CANCEL; });
    click_tool(*frame, banner_tool::next);
    ASSERT_TRUE(wait_until([&] { return maker.asked.load(); }));
    EXPECT_LT(maker.noticed_after(), std::chrono::seconds(30));
    EXPECT_TRUE(gui_thread_free());
    EXPECT_TRUE(seen.is(conditions_shown(*frame.frame)));

    maker.let_go();
    ASSERT_TRUE(wait_until([&] { return frame->kind() == page_kind::listing; }));
    wait_until([] { return false; }, 500);   // an absence has no condition: a while for a late handler to fail
    EXPECT_TRUE(testing_support::take_handler_exceptions().empty());
    reset_fitment_for_tests();
}

}  // namespace conditions_page_test
