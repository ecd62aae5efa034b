// The press matrix's rows of the editors' and pages' own presses
// (app/pressmatrix.h): the model editor's compatibility lookup.
#include "app/pressmatrix.h"
#include "core/model.h"
#include "core/settings.h"
#include "editors/editmodel.h"
#include "support/guitest.h"
#include "support/waiting.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/frame.h>

#include <string>
#include <vector>

namespace press_matrix {
namespace {

// eBay's compatibility values of the vehicles.
const char* const compatibility_path = "/sell/metadata/v1/compatibilities/get_compatibility_property_values";

void fail_compatibility(press_env& env, int status)
{
    fail_on_standin_ebay(env, "POST", compatibility_path, status);
}

// The model editor made while the peers answer (its makes and the vehicle
// types loaded as it shows), eBay played by the stand-in.
void model_editor_ready(press_env& env)
{
    write_registry_string(wxString::FromUTF8(env.maker.base_url()), "eBay URL");
    set_ebay_access_token("seller-token");
    write_registry_dword("eBay Access Token Expires At", 0x7fffffff);
    static model edited;
    edited = model();
    wxFrame* frame = press_frame();
    (new editmodel(&edited, frame))->Show();
    env.frame = frame;
}

editmodel* model_editor_of(press_env& env)
{
    editmodel* editor = nullptr;
    if (env.frame)
        for (wxWindow* child : env.frame->GetChildren())
            if (auto* e = dynamic_cast<editmodel*>(child))
                editor = e;
    EXPECT_NE(editor, nullptr);
    return editor;
}

// A make picked in the editor: its models looked up. The dialog's own word
// is its status line.
void model_editor_make(press_env& env)
{
    editmodel* editor = model_editor_of(env);
    ASSERT_NE(editor, nullptr);
    editor->make_box->SetValue("Honda");
    editor->on_make();
    EXPECT_TRUE(testing_support::wait_for_background_outcomes());
    testing_support::pump_events();
    EXPECT_FALSE(editor->waiting());
    if (!editor->failure().empty())
        env.own_words.push_back(editor->failure().utf8_string());
}

std::vector<press_row> page_rows()
{
    return {
        {"model_editor_lookup", false, compatibility_path, model_editor_make, false, {}, fail_compatibility,
         model_editor_ready},
    };
}

}
}

class PagePressMatrix : public testing::TestWithParam<press_matrix::press_row> {};

TEST_P(PagePressMatrix, OnePressInAnOutageIsToldInOneWord)
{
    press_matrix::press_in_an_outage(GetParam());
}

TEST_P(PagePressMatrix, OnePressRefusedOrAnsweredUnreadablyIsToldInOneWord)
{
    press_matrix::press_refused_or_answered_unreadably(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Presses, PagePressMatrix, testing::ValuesIn(press_matrix::page_rows()),
                         press_matrix::row_name);
