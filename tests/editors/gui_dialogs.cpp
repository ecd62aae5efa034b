#include "editors/backup.h"
#include "editors/choosetmplt.h"
#include "editors/customize.h"
#include "core/cataloguestores.h"
#include "core/serverrequest.h"
#include "core/settings.h"
#include "dialogdriver.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace {

using testing_support::press;
using testing_support::run_modal;

std::vector<bool> ticked(const customize& dialog)
{
    std::vector<bool> out;
    for (const wxCheckBox* box : dialog.boxes)
        out.push_back(box->GetValue());
    return out;
}

// The access key of a label: the letter after a single "&".
wxChar access_key(const wxString& label)
{
    for (size_t i = 0; i + 1 < label.size(); ++i)
        if (label[i] == '&')
            return label[i + 1] == '&' ? (++i, 0) : wxChar(wxTolower(label[i + 1]));
    return 0;
}

}

TEST(CustomizeDialog, OpensFromTheFieldsAndCancelKeepsEverything)
{
    customize dialog({{"A", true}, {"B", false}, {"C&D", true}});
    EXPECT_EQ(dialog.GetTitle(), "Customize");
    static_cast<show_choices&>(dialog) = show_choices_from_bits(219);
    const std::map<wxString, bool> groups = dialog.groups;

    std::vector<bool> shown;
    std::set<wxChar> keys;
    bool keys_unique = true;
    const int result = run_modal(dialog, [&] {
        shown = ticked(dialog);
        for (const wxCheckBox* box : dialog.boxes)
            if (const wxChar key = access_key(box->GetLabel()))
                keys_unique = keys.insert(key).second && keys_unique;
        for (wxCheckBox* box : dialog.boxes)
            box->SetValue(!box->GetValue());
        press(dialog, wxID_CANCEL);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    // The six program and Custom boxes, then the groups as computed.
    EXPECT_EQ(shown, (std::vector<bool>{true, true, false, false, true, true, false, true, true, false, true, false,
                                        true}));
    EXPECT_TRUE(keys_unique);
    EXPECT_EQ(keys.size(), 10u);   // ten boxes with keys; group names carry none
    EXPECT_EQ(dialog.boxes[12]->GetLabel(), "C&&D");
    EXPECT_EQ(show_bits_from_choices(dialog, 0), 219);
    EXPECT_EQ(dialog.groups, groups);
}

TEST(CustomizeDialog, OkTakesTheBoxes)
{
    customize dialog({{"A", true}});
    static_cast<show_choices&>(dialog) = show_choices_from_bits(219);
    EXPECT_EQ(run_modal(dialog, [&] {
                  dialog.boxes[3]->SetValue(true);    // variations
                  dialog.boxes[9]->SetValue(true);    // models hidden
                  dialog.boxes[10]->SetValue(false);  // group A
                  press(dialog, wxID_OK);
              }),
              wxID_OK);
    EXPECT_EQ(show_bits_from_choices(dialog, 0), 219 | 512 | 256);
    EXPECT_EQ(dialog.groups, (std::map<wxString, bool>{{"A", false}}));
}

TEST(ResetDialog, ThreeWarningButtonsAndOk)
{
    backup dialog;
    EXPECT_EQ(dialog.GetTitle(), "Reset");
    std::vector<wxString> labels;
    for (wxWindow* child : dialog.GetChildren())
        if (auto* b = dynamic_cast<wxButton*>(child)) {
            labels.push_back(b->GetLabel());
            if (b->GetId() != wxID_OK && b->GetId() != wxID_CANCEL) {
                EXPECT_TRUE(b->GetBitmap().IsOk()) << b->GetLabel();
            }
        }
    ASSERT_EQ(labels.size(), 5u);
    EXPECT_EQ(labels[0], "Reset Vehicles");
    EXPECT_EQ(labels[1], "Reset Parts");
    EXPECT_EQ(labels[2], "Reset Conditions");
    // Cancel and Esc close it as OK does.
    EXPECT_NE(dialog.FindWindow(wxID_CANCEL), nullptr);
    EXPECT_EQ(run_modal(dialog, [&] {
                  wxKeyEvent esc(wxEVT_CHAR_HOOK);
                  esc.m_keyCode = WXK_ESCAPE;
                  esc.SetEventObject(&dialog);
                  dialog.ProcessWindowEvent(esc);
              }),
              wxID_CANCEL);
}

namespace {

// Answers the confirmation with Yes and keeps "caption: text" of each box.
class yes_answerer : public wxModalDialogHook {
public:
    yes_answerer() { Register(); }
    ~yes_answerer() override { Unregister(); }
    std::vector<std::string> boxes;
    bool no_by_default = true;   // every confirmation had No as its default

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (!box)
            return wxID_NONE;
        boxes.push_back((box->GetTitle() + ": " + box->GetMessage()).utf8_string());
        if (box->GetTitle() == "Partwright")
            no_by_default = no_by_default && (box->GetMessageDialogStyle() & wxNO_DEFAULT);
        return box->GetTitle() == "Partwright" ? wxID_YES : wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

}

TEST(ResetDialog, AResetRunsOffTheGuiThreadAndDropsTheCaches)
{
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    write_registry_string(wxString::FromUTF8(standin.base_url()), "Server URL");
    set_uploader_credentials("lister", "secret");
    part_store().locked()->list.emplace_back();
    yes_answerer answers;
    int dropped = 0;
    {
        backup dialog;
        dialog.on_caches_dropped = [&] {
            EXPECT_TRUE(part_store().locked()->list.empty());   // called once the caches are gone
            ++dropped;
        };
        wxWindow* parts = nullptr;
        for (wxWindow* child : dialog.GetChildren())
            if (child->GetLabel() == "Reset Parts")
                parts = child;
        ASSERT_NE(parts, nullptr);
        wxCommandEvent click(wxEVT_BUTTON, parts->GetId());
        click.SetEventObject(parts);
        parts->GetEventHandler()->ProcessEvent(click);
        // The request is under way: the buttons wait for it.
        EXPECT_FALSE(parts->IsEnabled());
        EXPECT_TRUE(testing_support::wait_until([&] { return answers.boxes.size() == 2; }));
        EXPECT_TRUE(parts->IsEnabled());
    }
    EXPECT_EQ(answers.boxes, (std::vector<std::string>{
                                 "Partwright: Are you sure you want to reset your database? This will alter your Parts.",
                                 "Message: Reset succeeded."}));
    EXPECT_TRUE(answers.no_by_default);
    EXPECT_EQ(dropped, 1);
    EXPECT_TRUE(part_store().locked()->list.empty());
    set_uploader_credentials("", "");
}

namespace {

// The gallery has loaded, its pictures in it: a title set before then would
// be the blank page's, replaced by the gallery's own (a slow web engine
// under load reports not busy before the page's load has begun).
bool gallery_shown(choosetmplt& dialog)
{
    return testing_support::wait_until([&] {
        wxString state;
        return !dialog.view->is_busy() &&
               dialog.view->run_script("document.readyState + ':' + document.images.length", &state) &&
               state.StartsWith("complete:") && state != "complete:0";
    });
}

}

TEST(TemplateChooser, AClickOnTheGalleryPicksATemplate)
{
    testing_support::temp_home home;
    const std::string folder = home.path() + "/templates";
    testing_support::write_file(folder + "/black_diamond.html", "<p>diamond</p>\r\n");
    const wxString cwd = wxGetCwd();
    // What the web view logs goes to the test's output, not to a message box.
    std::ostringstream logged;
    wxLogStream log(&logged);
    wxLog* const old_log = wxLog::SetActiveTarget(&log);
    choosetmplt dialog(folder);
    EXPECT_EQ(dialog.GetTitle(), "Choose template");
    EXPECT_GE(dialog.view->window()->GetClientSize().x, 1021);
    EXPECT_GE(dialog.view->window()->GetClientSize().y, 645);
    EXPECT_NE(dialog.FindWindow(wxID_CANCEL), nullptr);
    bool timed_out = false;
    const int result = run_modal(dialog, [&] {
        // A click beyond the second column, then one on the first column's third row.
        if (!gallery_shown(dialog))
            timed_out = true;
        dialog.view->run_script("document.title = '1000,300';");
        testing_support::wait_until([] { return false; }, 300);   // an absence has no condition: a while in which the dialog must stay
        if (dialog.IsModal() && !dialog.html.empty())
            timed_out = true;
        dialog.view->run_script("document.title = '10,370'; window.location.href = '?x=10&y=370';");
        if (!testing_support::wait_until([&] { return !dialog.IsModal(); })) {
            timed_out = true;
            dialog.EndModal(wxID_CANCEL);
        }
    });
    EXPECT_FALSE(timed_out);
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.html, "<p>diamond</p>\n");
    // The process's current directory is left where it was.
    EXPECT_EQ(wxGetCwd(), cwd);
    wxLog::SetActiveTarget(old_log);
    // The page's own navigation after the click is refused quietly.
    EXPECT_EQ(logged.str().find("JavaScript"), std::string::npos) << logged.str();
}

TEST(TemplateChooser, AnUnreadableTemplateIsToldAndEscKeepsTheCurrentOne)
{
    testing_support::temp_home home;
    const std::string folder = home.path() + "/templates";   // holds no template
    std::ostringstream logged;
    wxLogStream log(&logged);
    wxLog* const old_log = wxLog::SetActiveTarget(&log);
    choosetmplt dialog(folder);
    testing_support::box_recorder boxes{true};
    const int result = run_modal(dialog, [&] {
        EXPECT_TRUE(gallery_shown(dialog));
        dialog.view->run_script("document.title = '10,370';");
        testing_support::wait_until([&] { return !boxes.boxes.empty(); });
        // Esc, also while the gallery has the focus.
        dialog.view->window()->SetFocus();
        wxKeyEvent esc(wxEVT_CHAR_HOOK);
        esc.m_keyCode = WXK_ESCAPE;
        esc.SetEventObject(dialog.view->window());
        dialog.view->window()->ProcessWindowEvent(esc);
        if (dialog.IsModal())
            dialog.EndModal(wxID_ABORT);
    });
    wxLog::SetActiveTarget(old_log);
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(boxes.boxes, (std::vector<std::string>{"Message: Failed to read the template " + folder +
                                                     "/black_diamond.html."}));
    EXPECT_EQ(dialog.html, "");
}
