// The upload thread's requests to edit the part template and to choose a
// category open the real dialogs on the GUI thread.
#include "app/mainframe.h"
#include "app/partsmenu.h"
#include "app/workerrequests.h"
#include "core/cataloguereset.h"
#include "core/partstore.h"
#include "core/settings.h"
#include "editors/editpartdlg.h"
#include "editors/treedlg.h"
#include "support/ebayreplies.h"
#include "support/guitest.h"
#include "windowenv.h"

#include <wx/app.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// The part editor's request for the worker's template `p`.
int edit_part_request(part& p)
{
    edited_template edited{p, std::nullopt};
    const int code = send_worker_request(edit_part_event, edited);
    p = edited.value;
    return code;
}

// Acts on each dialog of the given kind once it is shown.
template <class Dialog>
struct act_on_dialog : wxModalDialogHook {
    std::function<void(Dialog&)> act;
    int seen = 0;
    explicit act_on_dialog(std::function<void(Dialog&)> a) : act(std::move(a)) { Register(); }
    ~act_on_dialog() override { Unregister(); }
    int Enter(wxDialog* d) override
    {
        if (auto* dialog = dynamic_cast<Dialog*>(d)) {
            ++seen;
            wxTheApp->CallAfter([this, dialog] { act(*dialog); });
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

}

TEST(WorkerEditors, TheUploadThreadsRequestsOpenTheEditorAndTheCategoryTree)
{
    window_env env;
    set_ebay_details(testing_support::ebay_reply("trading/GeteBayDetails.xml"));
    auto* frame = new mainframe;
    // The templates the window loaded are dropped: the worker's request
    // loads them again before the editor opens, so its OK check finds them
    // at hand rather than wait for them on the GUI thread.
    ASSERT_TRUE(testing_support::wait_for_background_outcomes());
    reset_database();
    reset_parts_for_tests();

    part p;
    p.title = "Headlight";
    p.listing_title = "Headlight";
    p.category = "35578";
    p.keywords = "headlight";
    p.domestic.options.push_back({10_usd, "USPSPriority", {}, {}});
    p.international.flat = true;
    {
        act_on_dialog<editpartdlg> hook([](editpartdlg& d) {
            d.title_box->SetValue("Headlight, round");
            d.EndModal(wxID_OK);
            if (d.IsModal())   // OK refused: the test fails, rather than wait
                d.EndModal(wxID_CANCEL);
        });
        EXPECT_EQ(testing_support::off_gui_thread([&] { return edit_part_request(p); }), wxID_OK);
        EXPECT_EQ(hook.seen, 1);
    }
    EXPECT_EQ(p.title, "Headlight, round");
    {
        // Cancel leaves the worker's template as it was.
        act_on_dialog<editpartdlg> hook([](editpartdlg& d) {
            d.title_box->SetValue("Changed");
            d.EndModal(wxID_CANCEL);
        });
        EXPECT_EQ(testing_support::off_gui_thread([&] { return edit_part_request(p); }), wxID_CANCEL);
    }
    EXPECT_EQ(p.title, "Headlight, round");

    unsigned category = 1;
    {
        // A box that refuses the number is answered, and the refused tree
        // closed: the test fails rather than wait.
        testing_support::box_recorder boxes(true);
        act_on_dialog<treedlg> hook([](treedlg& d) {
            d.number->SetValue("6755");
            d.EndModal(wxID_OK);
            if (d.IsModal())
                d.EndModal(wxID_CANCEL);
        });
        EXPECT_EQ(testing_support::off_gui_thread([&] { return send_worker_request(choose_category_event, category); }), wxID_OK);
        EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
    }
    EXPECT_EQ(category, 6755u);
    {
        act_on_dialog<treedlg> hook([](treedlg& d) {
            d.number->SetValue("43972");
            d.EndModal(wxID_CANCEL);
        });
        EXPECT_EQ(testing_support::off_gui_thread([&] { return send_worker_request(choose_category_event, category); }), wxID_CANCEL);
    }
    EXPECT_EQ(category, 0u);

    frame->Destroy();
    testing_support::pump_events();
}

// An upload's "&Edit part" gives its template the title and group of
// another custom template: OK is refused with the parts page's message and
// the editor stays open; the upload's template keeps its title.
TEST(WorkerEditors, TheUploadsPartEditorRefusesATakenTitleAndGroup)
{
    window_env env;
    set_ebay_details(testing_support::ebay_reply("trading/GeteBayDetails.xml"));
    auto* frame = new mainframe;
    part p;
    p.title = "Headlight";
    p.listing_title = "Headlight";
    p.group = "Lights";
    p.category = "35578";
    p.keywords = "headlight";
    p.domestic.options.push_back({10_usd, "USPSPriority", {}, {}});
    p.international.flat = true;
    part taken = p;
    taken.record = part::new_record();
    taken.title = "Round Headlight";
    testing_support::off_gui_thread([&] {
        parts_ref parts = get_parts(false);
        parts->push_back(p);
        parts->push_back(taken);
    });
    std::vector<std::string> boxes;
    struct answers : wxModalDialogHook {
        std::vector<std::string>& boxes;
        explicit answers(std::vector<std::string>& b) : boxes(b) { Register(); }
        ~answers() override { Unregister(); }
        int Enter(wxDialog* d) override
        {
            if (auto* box = dynamic_cast<wxMessageDialog*>(d)) {
                boxes.push_back(box->GetMessage().utf8_string());
                return wxID_OK;
            }
            if (auto* editor = dynamic_cast<editpartdlg*>(d)) {
                wxTheApp->CallAfter([editor] {
                    editor->title_box->SetValue("Round Headlight");
                    editor->EndModal(wxID_OK);
                    if (editor->IsModal())   // the check refused OK
                        editor->EndModal(wxID_CANCEL);
                });
            }
            return wxID_NONE;
        }
        void Exit(wxDialog*) override {}
    } hook(boxes);
    EXPECT_EQ(testing_support::off_gui_thread([&] { return edit_part_request(p); }), wxID_CANCEL);
    EXPECT_EQ(boxes, std::vector<std::string>{"Part with same title and group already exists."});
    EXPECT_EQ(p.title, "Headlight");
    frame->Destroy();
    testing_support::pump_events();
}

// The editor's OK check on the GUI thread never waits for the templates:
// with none at hand it says so, and the editor stays open; their load then
// begins off the GUI thread, so that OK pressed again in a moment finds them.
TEST(WorkerEditors, TheOkCheckReadsOnlyTheTemplatesAtHand)
{
    window_env env;
    reset_database();
    reset_parts_for_tests();
    part p;
    p.title = "Headlight";
    EXPECT_EQ(title_and_group_problem(p, p.record).utf8_string(), template_list_not_loaded);
    EXPECT_TRUE(testing_support::wait_until([] { return parts_at_hand().has_value(); }));
    EXPECT_EQ(title_and_group_problem(p, p.record).utf8_string(), "");
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
}

// The catalogue is reset while an upload's part editor is up (the Reset
// command's answer, come in the editor's loop): OK is refused with the
// word that the templates are not loaded, and pressed again once they came
// again, it is taken.
TEST(WorkerEditors, TheTemplatesDroppedWhileTheUploadsEditorIsUpComeAgain)
{
    window_env env;
    set_ebay_details(testing_support::ebay_reply("trading/GeteBayDetails.xml"));
    auto* frame = new mainframe;
    part p;
    p.title = "Headlight";
    p.listing_title = "Headlight";
    p.category = "35578";
    p.keywords = "headlight";
    p.domestic.options.push_back({10_usd, "USPSPriority", {}, {}});
    p.international.flat = true;
    std::vector<std::string> boxes;
    bool came_again = false;
    struct answers : wxModalDialogHook {
        std::vector<std::string>& boxes;
        bool& came_again;
        answers(std::vector<std::string>& b, bool& c) : boxes(b), came_again(c) { Register(); }
        ~answers() override { Unregister(); }
        int Enter(wxDialog* d) override
        {
            if (auto* box = dynamic_cast<wxMessageDialog*>(d)) {
                boxes.push_back(box->GetMessage().utf8_string());
                return wxID_OK;
            }
            if (auto* editor = dynamic_cast<editpartdlg*>(d)) {
                wxTheApp->CallAfter([this, editor] {
                    reset_database();
                    editor->title_box->SetValue("Headlight, round");
                    editor->EndModal(wxID_OK);
                    if (!editor->IsModal())
                        return;
                    came_again = testing_support::wait_until([] { return parts_at_hand().has_value(); });
                    editor->EndModal(wxID_OK);
                    if (editor->IsModal())   // still refused: the test fails, rather than wait
                        editor->EndModal(wxID_CANCEL);
                });
            }
            return wxID_NONE;
        }
        void Exit(wxDialog*) override {}
    } hook(boxes, came_again);
    EXPECT_EQ(testing_support::off_gui_thread([&] { return edit_part_request(p); }), wxID_OK);
    EXPECT_TRUE(came_again) << "the templates were not loaded again";
    EXPECT_EQ(boxes, std::vector<std::string>{template_list_not_loaded});
    EXPECT_EQ(p.title, "Headlight, round");
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    frame->Destroy();
    testing_support::pump_events();
}
