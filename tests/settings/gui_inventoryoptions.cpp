// The "Inventory Tag Options" dialog under a display: its start state, its
// boxes, the custom-tag message, and what OK and Cancel leave in the setting.
#include "core/settings.h"
#include "settings/inventoryoptions.h"
#include "support/guitest.h"

#include "labelenv.h"

#include <gtest/gtest.h>
#include <wx/app.h>

namespace {

using label_test::label_env;

using testing_support::set_check;

// "none" first, then each option box in order: seven values for the seven boxes these tests use.
std::vector<bool> ticks(const inventoryoptions& dialog)
{
    std::vector<bool> out{dialog.none->GetValue()};
    for (wxCheckBox* box : dialog.options)
        out.push_back(box->GetValue());
    return out;
}

// Runs the dialog modally; act runs inside and ends it.
int run(inventoryoptions& dialog, std::function<void()> act)
{
    // CallAfter queues act, so it runs inside ShowModal's event loop; act must end the dialog or
    // ShowModal never returns.
    wxTheApp->CallAfter([act] { act(); });
    return dialog.ShowModal();
}

TEST(InventoryOptionsDialog, OpensFromTheStoredOptions)
{
    label_env env;
    {
        inventoryoptions dialog(nullptr);
        EXPECT_EQ(dialog.GetTitle(), "Inventory Tag Options");
        // With nothing stored the mask is 5, bits 0 and 2, so options[0] and options[2] are
        // ticked.
        EXPECT_EQ(dialog.mask, 5);
        EXPECT_EQ(ticks(dialog), (std::vector<bool>{false, true, false, true, false, false, false}));
        EXPECT_EQ(dialog.options[2]->GetLabel(), "Print inventory tag style A (Dymo 30256)");
    }
    write_registry_dword("Inventory Options", 0);
    inventoryoptions dialog(nullptr);
    // A stored 0 ticks "none" alone.
    EXPECT_EQ(ticks(dialog), (std::vector<bool>{true, false, false, false, false, false, false}));
    EXPECT_EQ(run(dialog, [&] { dialog.EndModal(wxID_OK); }), wxID_OK);
    // The default 5 passed to the read means a 0 proves OK stored the mask.
    EXPECT_EQ(read_registry_dword("Inventory Options", 5), 0);
}

TEST(InventoryOptionsDialog, BoxesChangeTheMaskAndOkStoresIt)
{
    label_env env;
    // 0x40 has no box, so it shows in no tick.
    write_registry_dword("Inventory Options", 0x40);   // an unshown bit
    inventoryoptions dialog(nullptr);
    run(dialog, [&] {
        set_check(dialog.none, true);
        // Ticking "none" clears every bit, the unshown one too.
        EXPECT_EQ(dialog.mask, 0);
        set_check(dialog.options[4], true);   // style C
        EXPECT_FALSE(dialog.none->GetValue());
        // 16 is bit 4, the box of options[4]; ticking it also unticks "none".
        EXPECT_EQ(dialog.mask, 16);
        set_check(dialog.none, true);
        set_check(dialog.none, false);        // ticking it off changes nothing
        EXPECT_EQ(dialog.mask, 0);
        EXPECT_EQ(ticks(dialog), std::vector<bool>(7, false));
        set_check(dialog.options[0], true);
        set_check(dialog.options[5], true);
        dialog.EndModal(wxID_OK);
    });
    // 0x21 is bits 0 and 5, from options[0] and options[5]; the cleared 0x40 stays cleared.
    EXPECT_EQ(read_registry_dword("Inventory Options", 5), 0x21);
    EXPECT_TRUE(env.prompts->messages.empty());
}

TEST(InventoryOptionsDialog, TheCustomTagNeedsItsLayout)
{
    label_env env;
    inventoryoptions dialog(nullptr);
    run(dialog, [&] {
        set_check(dialog.options[1], true);
        // Without a custom layout the box shows a message instead of setting bit 1.
        EXPECT_EQ(dialog.mask, 5);                       // bit 1 stays clear
        EXPECT_TRUE(dialog.options[1]->GetValue());      // and the box keeps its tick
        set_check(dialog.options[3], true);          // every further change says it again
        EXPECT_EQ(dialog.mask, 5 | 8);
        dialog.EndModal(wxID_OK);
    });
    const std::string message = "Contact Partwright to have a custom inventory tag created for $20.";
    EXPECT_EQ(env.message_texts(), std::vector<std::string>(2, message));
    EXPECT_EQ(env.prompts->messages[0].second, "Message");
    // 13 is 5 | 8, stored on OK without bit 1.
    EXPECT_EQ(read_registry_dword("Inventory Options", 0), 13);

    // With this layout file in the environment's folder, the custom box sets bit 1: 5 | 8 | 2
    // gives 15.
    testing_support::write_file(env.folder + "/custom.label", "<label width='10' height='10'/>");
    inventoryoptions again(nullptr);
    run(again, [&] {
        set_check(again.options[1], true);
        EXPECT_EQ(again.mask, 15);
        again.EndModal(wxID_OK);
    });
    EXPECT_EQ(read_registry_dword("Inventory Options", 0), 15);
    // No third message once the layout exists.
    EXPECT_EQ(env.prompts->messages.size(), 2u);
}

TEST(InventoryOptionsDialog, CancelLeavesTheSettingAlone)
{
    label_env env;
    write_registry_dword("Inventory Options", 9);
    inventoryoptions dialog(nullptr);
    EXPECT_EQ(run(dialog, [&] {
                  set_check(dialog.none, true);
                  dialog.EndModal(wxID_CANCEL);
              }),
              wxID_CANCEL);
    // The stored 9 survives Cancel, though "none" was ticked.
    EXPECT_EQ(read_registry_dword("Inventory Options", 5), 9);
}

}
