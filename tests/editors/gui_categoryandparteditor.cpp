/*
 * Drives the part template editor (editpartdlg) and the category tree dialog (treedlg) through
 * modal runs, checking what each control shows, what OK stores into the part, and what Cancel and
 * the input checks leave untouched. Each test first builds an editor_env, which points the server
 * setting at the standin fixture, resets the database and parts, and stores eBay details, store
 * and category tree; its destructor clears the store-categories source and resets again. Dialog
 * work happens inside the run_modal callback, where box_recorder collects message boxes and
 * notice_recorder collects notices. Pictures, aspects and drawings are produced off the GUI
 * thread, so tests poll with wait_until instead of reading results right after a call.
 */
#include "core/cataloguereset.h"
#include "core/partjson.h"
#include "core/partstore.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "ebay/categories.h"
#include "ebay/ebaydetails.h"
#include "ebay/storecategories.h"
#include "editors/bulkedit.h"
#include "editors/editpartdlg.h"
#include "editors/partchecks.h"
#include "editors/partpicturefiles.h"
#include "editors/partpicturesection.h"
#include "editors/partshippingsection.h"
#include "editors/partspecificssection.h"
#include "editors/treedlg.h"
#include "support/ebayreplies.h"
#include "boxtable.h"
#include "dialogdriver.h"
#include "support/guiprobe.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "support/tempsettings.h"
#include "support/waiting.h"
#include "platform/modaldialogs.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choicdlg.h>
#include <wx/combobox.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the editor's caller does once it took the edit: the picture files
// the editor's OK accepted put in place for `target`.
placed_picture place_taken_picture(editpartdlg& dialog, part& target)
{
    // The accepted picture only exists when OK accepted one; without it nothing is moved and a
    // default-constructed placed_picture comes back, which the tests read as nothing kept and
    // nothing told.
    const std::optional<accepted_picture> accepted = dialog.take_accepted_picture();
    return accepted ? place_accepted_picture(*accepted, target) : placed_picture();
}

using testing_support::box_recorder;

using testing_support::press;
using testing_support::run_modal;
using testing_support::wait_until;

// Sets a text box's whole content in one step, the way the tests enter what a seller would type.
void type_into(wxTextCtrl* box, const wxString& text)
{
    // ASSERT_NE inside a void helper returns only from this helper, so a null box is reported as a
    // failure while the calling test body keeps running.
    ASSERT_NE(box, nullptr);
    // SetValue, unlike ChangeValue, sends the text-changed event, so handlers bound to the box run
    // just as they would for typing.
    box->SetValue(text);
}

// The stand-in's test catalogue as the maker's server, with the eBay details,
// store and category tree of the demo seller stored.
struct editor_env {
    // Home folder of the run; tests write their picture files and scripts under its path().
    testing_support::temp_home home;
    // Its base_url becomes the server setting, and its server().received() lists what the code
    // under test posted.
    testing_support::standin_fixture standin;
    // Collects the notices shown during the test, so a test can count the new ones against a count
    // taken earlier.
    testing_support::notice_recorder notices;

    // Order matters: the server URL is written before the database and parts are reset, and the
    // eBay data are stored only after the reset so it does not wipe them.
    editor_env()
    {
        // Registers PNG, JPEG and BMP handlers, which the tests need to save pictures and the
        // editor needs to decode them.
        wxInitAllImageHandlers();
        write_registry_string(wxString::FromUTF8(standin.base_url()), "Server URL");
        reset_database();
        reset_parts_for_tests();
        set_ebay_details(testing_support::ebay_reply("trading/GeteBayDetails.xml"));
        set_store(testing_support::ebay_reply("trading/GetStore.xml"));
        save_category_tree(testing_support::ebay_reply("rest/taxonomy-subtree-6028.json"));
        // The editor reads store categories through this source; the destructor sets an empty one
        // again so it does not outlive the env.
        set_store_categories_source(load_store_categories);
    }
    // Cleans up in the reverse direction: the source goes first, then database and parts are reset
    // so the next test starts from nothing.
    ~editor_env()
    {
        set_store_categories_source({});
        reset_database();
        reset_parts_for_tests();
    }

    // Reads the parts through off_gui_thread and copies them out; the first part whose title
    // matches exactly is returned. A missing title records a failure and returns a default part,
    // so the caller continues with an empty template.
    static part template_named(const wxString& title)
    {
        const std::vector<part> parts = testing_support::off_gui_thread([] { return *get_parts(false); });
        for (const part& p : parts)
            if (p.title == title)
                return p;
        ADD_FAILURE() << "no template " << title;
        return {};
    }
};

// A picture editor of the test's own, run as the system's would be: a
// program that waits until let go (at most 20 s), then saves a blue picture
// over the file it was given, writes down which file, and ends.
struct drawing_program {
    // Folder holding the script, the blue picture, and the go and edited marker files; each
    // program needs a folder of its own so markers don't mix.
    std::string folder;
    // Writes a 32x32 BMP of pure blue (0, 0, 240) and a shell script. The script polls for the go
    // file every 0.1 s up to 200 times, then copies the blue picture over its first argument and
    // writes that argument's path into the edited file.
    explicit drawing_program(std::string in) : folder(std::move(in))
    {
        wxImage drawn(32, 32);
        drawn.SetRGB(wxRect(0, 0, 32, 32), 0, 0, 240);
        EXPECT_TRUE(drawn.SaveFile(from_utf8(folder + "/drawn.bmp"), wxBITMAP_TYPE_BMP));
        testing_support::write_file(folder + "/draw.sh",
                                    "#!/bin/sh\n"
                                    "i=0\n"
                                    "while [ ! -e '" + folder + "/go' ] && [ $i -lt 200 ]; do sleep 0.1; i=$((i+1)); done\n"
                                    "cp '" + folder + "/drawn.bmp' \"$1\"\n"
                                    "printf '%s' \"$1\" > '" + folder + "/edited'\n");
        // owner_all makes the script executable by the test user; without it the command would
        // fail to start.
        std::filesystem::permissions(folder + "/draw.sh", std::filesystem::perms::owner_all);
    }
    // Letting go on destruction ends any script still waiting, so no program lingers for up to 20
    // s after a test.
    ~drawing_program() { let_go(); }
    // The command is the script path, a space, then the picture path. The returned value is the
    // previous command, which callers hand back to set_picture_editor_command when done.
    picture_editor_command install() const
    {
        return set_picture_editor_command(
            [script = folder + "/draw.sh"](const wxString& path) { return from_utf8(script) + " " + path; });
    }
    // Creates the go file the script polls for; calling it again only rewrites the empty file.
    void let_go() const { testing_support::write_file(folder + "/go", ""); }
    // The file it drew on, once it has ended; empty until then.
    std::string edited() const
    {
        std::error_code e;
        // The error_code overload makes a failed check count as not existing instead of throwing.
        return std::filesystem::exists(folder + "/edited", e) ? testing_support::read_file(folder + "/edited") : "";
    }
};

// Saves a w by h PNG filled with (red, 10, 10) and returns its path, so the red level identifies
// which picture was kept, as with 250 for the second picture.
std::string write_picture(const std::string& path, int w, int h, unsigned char red)
{
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), red, 10, 10);
    EXPECT_TRUE(image.SaveFile(from_utf8(path), wxBITMAP_TYPE_PNG));
    return path;
}

}

TEST(PartEditor, EditsADemoTemplateAndSavesItToTheServer)
{
    editor_env env;
    // An editable template is needed here: built-in ones disable the title and price boxes used
    // below.
    part jacket = editor_env::template_named("Riding Jacket");
    ASSERT_FALSE(jacket.builtin);
    // With at least one stored option, the extra row left on "-" is the one expected to be
    // dropped, leaving exactly one option.
    ASSERT_GE(jacket.domestic.options.size(), 1u);

    // The last argument is false for a single-template edit; true opens the bulk editor titled
    // "Bulk Edit".
    editpartdlg dialog(nullptr, &jacket, nullptr, false);
    EXPECT_EQ(dialog.GetTitle(), "Edit Part");
    std::vector<std::string> boxes;
    // run_modal runs the callback while the dialog is modal and returns the code the dialog ended
    // with.
    const int result = run_modal(dialog, [&] {
        type_into(dialog.title_box, "Riding Jacket XL");
        // Auto fill runs after the new title is typed; the checks below expect the keywords to
        // become that title.
        dialog.on_auto_fill();
        type_into(dialog.min_price_box, "12.50");
        // An empty maximum price is stored as 0.
        type_into(dialog.max_price_box, "");
        type_into(dialog.weight_lb_box, "3");
        type_into(dialog.weight_oz_box, "4");
        // A thousands separator is accepted in sizes: "1,500" is stored as 1500.
        type_into(dialog.depth_box, "1,500");
        dialog.store_category_box->SetValue("Brakes > Calipers");
        // Selection index 5 is expected to store min_pictures as 5.
        dialog.min_pictures_box->SetSelection(5);
        // A new item specific in the empty bottom row, which brings another empty row.
        const std::size_t rows = dialog.specifics->rows.size();
        dialog.specifics->rows.back()->name->SetValue("Color");
        dialog.specifics->rows.back()->value->SetValue("Black");
        EXPECT_EQ(dialog.specifics->rows.size(), rows + 1);
        // A second domestic row left on "-" is dropped on OK.
        dialog.domestic->add_row();
        EXPECT_EQ(dialog.domestic->rows.back().service->GetValue(), "-");
        // Scoped to the OK press, so only boxes raised by OK's checks are collected.
        box_recorder recorder;
        press(dialog, wxID_OK);
        boxes = recorder.boxes;
    });
    EXPECT_EQ(result, wxID_OK);
    // The streamed front() is only evaluated when the check fails, that is when the list is not
    // empty.
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    EXPECT_EQ(jacket.title, "Riding Jacket XL");
    EXPECT_EQ(jacket.keywords, "Riding Jacket XL");
    EXPECT_EQ(jacket.min_price, 12.5_usd);
    EXPECT_EQ(jacket.max_price, 0_usd);
    EXPECT_EQ(jacket.weight_major, 3);
    EXPECT_EQ(jacket.weight_minor, 4);
    EXPECT_EQ(jacket.depth, 1500);
    EXPECT_EQ(jacket.min_pictures, 5);
    EXPECT_EQ(jacket.store_category, "Brakes > Calipers");
    // The second row left on "-" was dropped, so only the original option remains.
    ASSERT_EQ(jacket.domestic.options.size(), 1u);
    EXPECT_FALSE(jacket.domestic.options[0].service.empty());
    ASSERT_FALSE(jacket.get_specifics().empty());
    EXPECT_EQ(jacket.get_specifics().back().name, "Color");
    EXPECT_EQ(jacket.get_specifics().back().value, "Black");

    // Saving sends the edited template; the store category goes as its id.
    env.standin.server().clear_received();
    // Runs off the GUI thread, as template_named does for reading.
    testing_support::off_gui_thread([&jacket] { save_part_now(jacket); });
    const auto posts = env.standin.server().received("/parts.json");
    ASSERT_EQ(posts.size(), 1u);
    const std::string sent = posts[0].files.at("part");
    // The sent JSON must match the writer's output with the store category's id passed in, though
    // the part itself holds the path "Brakes > Calipers".
    EXPECT_EQ(sent, write_part_json(jacket, 41207429010));
    EXPECT_NE(sent.find("\"title\" : \"Riding Jacket XL\""), std::string::npos) << sent;
    EXPECT_NE(sent.find("\"min_price\" : 12.5"), std::string::npos) << sent;
    EXPECT_NE(sent.find("41207429010"), std::string::npos) << sent;
    EXPECT_NE(sent.find("\"Color\""), std::string::npos) << sent;
}

// Which control of the editor shows which value of the template, and where
// OK puts what the seller typed into it; the buttons show their values and
// OK keeps them.
TEST(PartEditor, EachControlShowsItsTemplateValueAndOkStoresWhatIsTyped)
{
    editor_env env;
    using testing_support::record_value;
    // Each row names a control and a part field, then gives the value put into the field before
    // opening, the text the control must show, and the text typed before OK. Prices show with two
    // decimals ("2.5" as "2.50") and the store category id shows as its path.
    const testing_support::box_table<editpartdlg, part> boxes = {
        {"title", [](editpartdlg& d) { return d.title_box; }, [](part& p) { return record_value(p.title); },
         "Riding Jacket", "Riding Jacket", "Leather Jacket"},
        {"listing title", [](editpartdlg& d) { return d.listing_title_box; },
         [](part& p) { return record_value(p.listing_title); }, "Jacket listing", "Jacket listing", "Leather listing"},
        {"keywords", [](editpartdlg& d) { return d.keywords_box; }, [](part& p) { return record_value(p.keywords); },
         "jacket words", "jacket words", "leather jacket"},
        {"min price", [](editpartdlg& d) { return d.min_price_box; },
         [](part& p) { return record_value(p.min_price); }, "2.5", "2.50", "3.75"},
        {"max price", [](editpartdlg& d) { return d.max_price_box; },
         [](part& p) { return record_value(p.max_price); }, "40", "40.00", "45.5"},
        {"group", [](editpartdlg& d) { return d.group_box; }, [](part& p) { return record_value(p.group); },
         "Apparel", "Apparel", "Riding Gear"},
        {"store category", [](editpartdlg& d) { return d.store_category_box; },
         [](part& p) { return record_value(p.store_category); }, "41207429010", "Brakes > Calipers", "Body Panels"},
        {"stock location", [](editpartdlg& d) { return d.stock_location_box; },
         [](part& p) { return record_value(p.stock_location); }, "A1", "A1", "B2"},
        {"weight lb", [](editpartdlg& d) { return d.weight_lb_box; },
         [](part& p) { return record_value(p.weight_major); }, "3", "3", "13"},
        {"weight oz", [](editpartdlg& d) { return d.weight_oz_box; },
         [](part& p) { return record_value(p.weight_minor); }, "4", "4", "14"},
        {"width", [](editpartdlg& d) { return d.width_box; }, [](part& p) { return record_value(p.width); }, "5",
         "5", "15"},
        {"length", [](editpartdlg& d) { return d.length_box; }, [](part& p) { return record_value(p.length); }, "6",
         "6", "16"},
        {"depth", [](editpartdlg& d) { return d.depth_box; }, [](part& p) { return record_value(p.depth); }, "7",
         "7", "17"},
        {"min pictures", [](editpartdlg& d) { return d.min_pictures_box; },
         [](part& p) { return record_value(p.min_pictures); }, "8", "8", "9"},
    };
    // Buttons are only shown, not typed into: each row holds the value put into the field and the
    // label its button must show.
    struct label_row {
        const char* name;
        std::function<wxButton*(editpartdlg&)> button;
        std::function<record_value(part&)> value;
        const char* opened;
        const char* shown;
    };
    // The category id 177945 is labelled with its name and id together, as "Brake Calipers
    // (177945)".
    const label_row labels[] = {
        {"variations", [](editpartdlg& d) { return d.variations_button; },
         [](part& p) { return record_value(p.variations); }, "Rain Jacket", "Rain Jacket"},
        {"default condition", [](editpartdlg& d) { return d.default_condition_button; },
         [](part& p) { return record_value(p.conditions); }, "Used", "Used"},
        {"tag groups", [](editpartdlg& d) { return d.tag_groups_button; },
         [](part& p) { return record_value(p.groups); }, "Color", "Color"},
        {"category", [](editpartdlg& d) { return d.category_button; },
         [](part& p) { return record_value(p.category); }, "177945", "Brake Calipers (177945)"},
    };
    part jacket = editor_env::template_named("Riding Jacket");
    // Puts each table row's opened value into the template before the dialog is built, since the
    // editor reads the part when constructed.
    testing_support::open_with(jacket, boxes);
    for (const label_row& r : labels)
        r.value(jacket).put(r.opened);
    editpartdlg dialog(nullptr, &jacket, nullptr, false);
    std::vector<std::string> told;
    const int result = run_modal(dialog, [&] {
        testing_support::show_and_type(dialog, boxes);
        for (const label_row& r : labels)
            EXPECT_EQ(r.button(dialog)->GetLabel().utf8_string(), r.shown) << r.name;
        box_recorder recorder;
        press(dialog, wxID_OK);
        told = recorder.boxes;
    });
    // On failure the collected boxes are printed, which tells which check refused OK.
    ASSERT_EQ(result, wxID_OK) << testing::PrintToString(told);
    // Checks that every typed text reached its part field.
    testing_support::stored(jacket, boxes);
    for (const label_row& r : labels)
        EXPECT_EQ(r.value(jacket).text(), r.opened) << r.name;
}

// A stored store that cannot be read: the editor opens all the same, without
// store categories, and says why; the template keeps its store category.
TEST(PartEditor, AnUnreadableStoredStoreOpensTheEditorWithoutIt)
{
    editor_env env;
    part jacket = editor_env::template_named("Riding Jacket");
    jacket.store_category = "41207429010";
    // Two unreadable stores: XML cut off inside its elements, and text that is not XML at all.
    for (const char* stored : {"<GetStoreResponse><Store><CustomCategories>", "not xml at all"}) {
        // Counting before each round lets the check below demand exactly one new notice per
        // unreadable store.
        const size_t told = env.notices.texts().size();
        set_store(stored);
        editpartdlg* dialog = nullptr;
        // Built with new and ended with Destroy, as wxWidgets windows are; ASSERT_NO_THROW shows
        // the constructor copes with the bad store.
        ASSERT_NO_THROW(dialog = new editpartdlg(nullptr, &jacket, nullptr, false)) << stored;
        // No categories could be read, so the box offers no choices.
        EXPECT_EQ(dialog->store_category_box->GetCount(), 0u);
        // With no path to map it to, the stored id stays in the box as it was.
        EXPECT_EQ(dialog->store_category_box->GetValue(), "41207429010");
        ASSERT_EQ(env.notices.texts().size(), told + 1) << stored;
        // rfind with position 0 equal to 0 is a starts-with check on the notice text.
        EXPECT_EQ(env.notices.texts().back().rfind("The eBay store categories kept on this computer could not be read (",
                                                   0),
                  0u)
            << env.notices.texts().back();
        dialog->Destroy();
    }
}

TEST(PartEditor, CancelAfterChangesLeavesTheTemplateAsItWas)
{
    editor_env env;
    part jacket = editor_env::template_named("Riding Jacket");
    jacket.store_category = "41207429010";   // held by id: the editor shows its path
    // A full copy and its JSON are taken before opening, so every field can be compared after
    // Cancel.
    const part before = jacket;
    // An id of 0 is passed on both sides of each comparison, so only the part's own fields decide
    // equality.
    const std::string before_json = write_part_json(before, 0);

    editpartdlg dialog(nullptr, &jacket, nullptr, false);
    EXPECT_EQ(dialog.store_category_box->GetValue(), "Brakes > Calipers");
    const int result = run_modal(dialog, [&] {
        type_into(dialog.title_box, "Changed");
        type_into(dialog.min_price_box, "99");
        // Toggled to the opposite of the stored type, so a leak through Cancel would show in the
        // flat flag.
        dialog.domestic->set_flat(!before.domestic.flat);
        dialog.domestic->add_row();
        dialog.international->add_row();
        dialog.specifics->rows.front()->value->SetValue("Other");
        // A new picture chosen before Cancel must not produce a picture file for the template.
        dialog.picture->set_square_picture(from_utf8(write_picture(env.home.path() + "/new.png", 80, 60, 200)));
        press(dialog, wxID_CANCEL);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    // One JSON comparison covers every stored field; the checks after it name the fields most
    // likely to leak.
    EXPECT_EQ(write_part_json(jacket, 0), before_json);
    EXPECT_EQ(jacket.store_category, "41207429010");
    EXPECT_EQ(jacket.domestic.flat, before.domestic.flat);
    EXPECT_EQ(jacket.domestic.options.size(), before.domestic.options.size());
    EXPECT_EQ(jacket.international.options.size(), before.international.options.size());
    // No picture file exists under the template's name after Cancel.
    EXPECT_FALSE(std::filesystem::exists(to_utf8(jacket.image_file())));
}

TEST(PartEditor, ChecksKeepTheEditorOpenAndTheTemplateUnchanged)
{
    editor_env env;
    part jacket = editor_env::template_named("Riding Jacket");
    // Copied before opening so the final JSON comparison can show nothing changed.
    const part before = jacket;
    editpartdlg dialog(nullptr, &jacket, nullptr, false);
    std::vector<std::string> boxes;
    const int result = run_modal(dialog, [&] {
        // One recorder spans every refused OK, so its list is compared in order at the end.
        box_recorder recorder;
        // Each failing OK is followed by restoring a valid value, so the next press is refused by
        // the next check only.
        type_into(dialog.title_box, "");
        press(dialog, wxID_OK);
        type_into(dialog.title_box, "Jacket");
        type_into(dialog.keywords_box, "");
        press(dialog, wxID_OK);
        type_into(dialog.keywords_box, "jacket");
        // A rate that is not a number refuses OK without a message.
        dialog.domestic->set_flat(true);
        type_into(dialog.domestic->rows[0].rate, "-");
        press(dialog, wxID_OK);
        type_into(dialog.domestic->rows[0].rate, "4");
        // A weight or size that is no whole number is refused with its own
        // message ("1,500" would be one, "12abc" was once read as 12).
        for (auto [box, text] : {std::pair{dialog.weight_lb_box, "12abc"}, std::pair{dialog.weight_oz_box, "3.5"},
                                 std::pair{dialog.width_box, "1 500"}, std::pair{dialog.length_box, "-4"},
                                 std::pair{dialog.depth_box, "12 in"}}) {
            const wxString kept = box->GetValue();
            type_into(box, text);
            press(dialog, wxID_OK);
            // A refused OK leaves the dialog modal.
            EXPECT_TRUE(dialog.IsModal());
            type_into(box, kept);
        }
        boxes = recorder.boxes;
        EXPECT_TRUE(dialog.IsModal());
        press(dialog, wxID_CANCEL);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    // Pounds and ounces share the message "Weight is invalid.", which is why it appears twice.
    EXPECT_EQ(boxes, (std::vector<std::string>{"Message: Title is required.",
                                               "Message: Price search words is required.",
                                               "Message: Shipping rate is invalid.",
                                               "Message: Weight is invalid.", "Message: Weight is invalid.",
                                               "Message: Width is invalid.", "Message: Length is invalid.",
                                               "Message: Depth is invalid."}));
    // After all refusals and a Cancel the template is unchanged.
    EXPECT_EQ(write_part_json(jacket, 0), write_part_json(before, 0));
}

TEST(PartEditor, BuiltInTemplatesChangeOnlyStoreStockPicturesAndShipping)
{
    editor_env env;
    part tank = editor_env::template_named("Fuel Tank");
    // A built-in template; the checks below show which of its controls stay editable.
    ASSERT_TRUE(tank.builtin);
    // Giving it a category makes the category button's label checkable.
    tank.category = "177945";
    editpartdlg dialog(nullptr, &tank, nullptr, false);
    // Everything tied to the template's identity, price, category, size and picture source is
    // disabled.
    for (wxWindow* w : std::initializer_list<wxWindow*>{
             dialog.title_box, dialog.listing_title_box, dialog.keywords_box, dialog.auto_fill_button,
             dialog.min_price_box, dialog.max_price_box, dialog.variations_button, dialog.group_box,
             dialog.groups_button, dialog.default_condition_button, dialog.tag_groups_button, dialog.category_button,
             dialog.weight_lb_box, dialog.weight_oz_box, dialog.width_box, dialog.length_box, dialog.depth_box,
             dialog.picture->browse_button, dialog.picture->capture_button, dialog.picture->draw_button})
        EXPECT_FALSE(w->IsEnabled()) << w->GetLabel();
    // Store category, stock location, minimum pictures and adding domestic shipping rows stay
    // usable.
    for (wxWindow* w : std::initializer_list<wxWindow*>{dialog.store_category_box, dialog.stock_location_box,
                                                       dialog.min_pictures_box, dialog.domestic->add_button})
        EXPECT_TRUE(w->IsEnabled());
    // The store id shows its path; the specifics are read-only with no empty row.
    EXPECT_EQ(dialog.store_category_box->GetValue(), "Body Panels");
    // Row count equals the stored specifics: no empty row is added for typing.
    ASSERT_EQ(dialog.specifics->rows.size(), tank.get_specifics().size());
    EXPECT_FALSE(dialog.specifics->rows[0]->name->IsEnabled());
    // Read-only rows have no remove button at all, not a disabled one.
    EXPECT_EQ(dialog.specifics->rows[0]->remove, nullptr);
    // A calculated domestic block with a first rate of 0: free shipping, rates hidden.
    ASSERT_FALSE(dialog.domestic->rows.empty());
    EXPECT_TRUE(dialog.domestic->rows[0].free_shipping->GetValue());
    EXPECT_FALSE(dialog.domestic->rows[0].rate->IsShown());
    // At opening a calculated international block still shows its rates.
    ASSERT_FALSE(dialog.international->rows.empty());
    EXPECT_TRUE(dialog.international->rows[0].rate->IsShown());
    // Ship-to codes are shown sorted and joined by a comma without a space.
    EXPECT_EQ(dialog.international->rows[0].ship_to->GetLabel(), "CA,MX");
    EXPECT_EQ(dialog.min_pictures_box->GetValue(), "4");
    EXPECT_EQ(dialog.category_button->GetLabel(), "Brake Calipers (177945)");
}

TEST(PartEditor, ShippingSwitchesAndFreeShipping)
{
    editor_env env;
    part jacket = editor_env::template_named("Riding Jacket");
    jacket.domestic.flat = true;
    // Two flat domestic options of 0.50 and 4.
    jacket.domestic.options = {{0.5_usd, "USPSGroundAdvantage", {}, {}}, {4_usd, "USPSPriority", {}, {}}};
    editpartdlg dialog(nullptr, &jacket, nullptr, false);
    auto& domestic = *dialog.domestic;
    ASSERT_EQ(domestic.rows.size(), 2u);
    // Free Shipping is hidden in flat mode and the rate shows with two decimals.
    EXPECT_FALSE(domestic.rows[0].free_shipping->IsShown());
    EXPECT_EQ(domestic.rows[0].rate->GetValue(), "0.50");
    domestic.on_free_shipping(true);
    EXPECT_EQ(domestic.rows[0].rate->GetValue(), "0.50");   // its whole number is already 0

    // Switching to calculated sets each row's rate text to "1" and hides it, showing Free Shipping
    // instead.
    domestic.set_flat(false);
    EXPECT_EQ(domestic.rows[0].rate->GetValue(), "1");
    EXPECT_EQ(domestic.rows[1].rate->GetValue(), "1");
    EXPECT_FALSE(domestic.rows[0].rate->IsShown());
    EXPECT_TRUE(domestic.rows[0].free_shipping->IsShown());
    // Ticking Free Shipping in calculated mode sets the rate to "0"; unticking brings "1" back.
    domestic.on_free_shipping(true);
    EXPECT_EQ(domestic.rows[0].rate->GetValue(), "0");
    domestic.on_free_shipping(false);
    EXPECT_EQ(domestic.rows[0].rate->GetValue(), "1");
    // The services kept their choice across the switch.
    // (indented below its shipping category's entry)
    EXPECT_TRUE(domestic.rows[0].service->GetValue().StartsWith("  USPS Ground Advantage ("))
        << domestic.rows[0].service->GetValue();

    auto& international = *dialog.international;
    // For international rows, flat shows each rate and calculated hides each one.
    international.set_flat(true);
    for (const auto& row : international.rows)
        EXPECT_TRUE(row.rate->IsShown());
    international.set_flat(false);
    for (const auto& row : international.rows)
        EXPECT_FALSE(row.rate->IsShown());
}

TEST(PartEditor, SpecificRowsAddAndDelete)
{
    editor_env env;
    part jacket = editor_env::template_named("Riding Jacket");
    // Three specifics give four rows, the last being the empty row for a new specific.
    jacket.specifics = {{"A", "1", 0}, {"B", "2", 0}, {"C", "3", 0}};
    editpartdlg dialog(nullptr, &jacket, nullptr, false);
    auto& section = *dialog.specifics;
    ASSERT_EQ(section.rows.size(), 4u);
    // The bottom empty row has no remove button; stored rows have one.
    EXPECT_EQ(section.rows.back()->remove, nullptr);
    EXPECT_NE(section.rows.front()->remove, nullptr);

    // Typing above the bottom row adds nothing; into the bottom row adds a row.
    section.rows[1]->value->SetValue("22");
    EXPECT_EQ(section.rows.size(), 4u);
    section.rows.back()->value->SetValue("x");
    EXPECT_EQ(section.rows.size(), 5u);

    // Delete the first, then the one that was third: the second stays.
    const auto third = section.rows[2];
    section.on_delete(section.rows[0]);
    section.on_delete(third);
    // Pending events are run before reading the rows, so the deletions are expected to have taken
    // effect only by then.
    testing_support::pump_events();
    const auto texts = section.texts();
    // Three rows are left, the first being B with the value typed into it earlier.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], (std::pair<wxString, wxString>{"B", "22"}));
}

TEST(PartEditor, NewPictureReplacesTheOldOnlyOnOk)
{
    editor_env env;
    part jacket = editor_env::template_named("Riding Jacket");
    // A stored picture name, with the old file written as text so a replacement would be seen in
    // its content.
    jacket.image = "parts/riding-jacket.bmp";
    const std::string old_file = to_utf8(jacket.image_file());
    testing_support::write_file(old_file, "old picture");

    std::string scratch;
    {
        editpartdlg dialog(nullptr, &jacket, nullptr, false);
        bool making_at_ok = false;
        const int result = run_modal(dialog, [&] {
            {
                box_recorder recorder;
                // A file that does not exist raises exactly one "Failed to load" box once the work
                // ends, and leaves no new picture.
                dialog.picture->set_square_picture(from_utf8(env.home.path() + "/missing.png"));
                // Loading runs off the GUI thread, so the result is read only after making_picture
                // turns false.
                EXPECT_TRUE(wait_until([&] { return !dialog.picture->making_picture(); }));
                EXPECT_EQ(recorder.boxes.size(), 1u);
                if (!recorder.boxes.empty()) {
                    EXPECT_EQ(recorder.boxes[0].rfind("Message: Failed to load ", 0), 0u);
                }
                EXPECT_TRUE(dialog.picture->new_picture().empty());
            }
            // Decoded off the GUI thread: OK right away waits for both, and
            // the later picture is the one kept.
            dialog.picture->set_square_picture(from_utf8(write_picture(env.home.path() + "/first.png", 100, 50, 10)));
            dialog.picture->set_square_picture(from_utf8(write_picture(env.home.path() + "/second.png", 50, 100, 250)));
            // Still making when OK is pressed proves the decoding happens off the GUI thread.
            making_at_ok = dialog.picture->making_picture();
            press(dialog, wxID_OK);
            // OK waits for the pictures being made before closing, so the end of the modal run is
            // polled for.
            EXPECT_TRUE(wait_until([&] { return !dialog.IsModal(); }));
            // The scratch file of the kept picture, checked for removal after the dialog is gone.
            scratch = dialog.picture->new_picture();
        });
        ASSERT_EQ(result, wxID_OK);
        EXPECT_TRUE(making_at_ok) << "decoded on the GUI thread";
        // OK itself moves no file: the caller may still refuse the edit.
        EXPECT_EQ(testing_support::read_file(old_file), "old picture");
        // Placing is the caller's step; it moves the kept picture into place for the template.
        EXPECT_TRUE(place_taken_picture(dialog, jacket).kept);
        // The stored image name is cleared, so image_file() becomes the template's default picture
        // path.
        EXPECT_TRUE(jacket.image.empty());
        wxImage saved;
        ASSERT_TRUE(saved.LoadFile(jacket.image_file(), wxBITMAP_TYPE_BMP));
        // The kept picture is a 64x64 square, and red 250 shows it came from the second, later
        // picture.
        EXPECT_EQ(saved.GetSize(), wxSize(64, 64));
        EXPECT_EQ(saved.GetRed(10, 10), 250);
    }
    // The pictures made while the editor was open go with it.
    EXPECT_FALSE(scratch.empty());
    // Destroying the dialog removed its scratch picture.
    EXPECT_FALSE(std::filesystem::exists(scratch));
}

// OK pressed while the chosen picture is made waits for it; a file that
// turns out to be no picture is said, and the editor stays open for the
// seller (OK did not take what the seller chose).
TEST(PartEditor, OkWaitingForAPictureThatFailsLeavesTheEditorOpen)
{
    editor_env env;
    part jacket = editor_env::template_named("Riding Jacket");
    editpartdlg dialog(nullptr, &jacket, nullptr, false);
    bool open_after_failure = false;
    std::size_t boxes = 0;
    const int result = run_modal(dialog, [&] {
        box_recorder recorder;
        // A text file with a picture's name, which decoding rejects.
        testing_support::write_file(env.home.path() + "/notes.png", "just text");
        dialog.picture->set_square_picture(from_utf8(env.home.path() + "/notes.png"));
        // OK is pressed while the picture is still being made, so OK must wait for it.
        press(dialog, wxID_OK);
        EXPECT_TRUE(wait_until([&] { return !dialog.picture->making_picture(); }));
        // Runs the pending events so the failure's box and OK's outcome are in place before
        // checking.
        testing_support::pump_events();
        open_after_failure = dialog.IsModal();
        boxes = recorder.boxes.size();
        // Only cancelled if still open, so run_modal can return in either case.
        if (dialog.IsModal())
            press(dialog, wxID_CANCEL);
    });
    EXPECT_TRUE(open_after_failure);
    EXPECT_EQ(boxes, 1u);
    EXPECT_EQ(result, wxID_CANCEL);
}

TEST(PartEditor, ReviewOfALargePhotoFitsTheScreen)
{
    editor_env env;
    part jacket = editor_env::template_named("Riding Jacket");
    editpartdlg dialog(nullptr, &jacket, nullptr, false);

    // A modal hook that answers only the dialog titled "Review": it records its size and returns
    // wxID_OK, so the dialog is not shown and ShowModal returns that code. Other dialogs get
    // wxID_NONE and run normally.
    struct review_hook : wxModalDialogHook {
        wxSize size;
        review_hook() { Register(); }
        ~review_hook() override { Unregister(); }
        int Enter(wxDialog* d) override
        {
            if (d->GetTitle() != "Review")
                return wxID_NONE;
            size = d->GetSize();
            return wxID_OK;
        }
        void Exit(wxDialog*) override {}
    } hook;
    // A 4000x3000 photo, larger than most screens, so the review must be shrunk to fit.
    dialog.picture->review(from_utf8(write_picture(env.home.path() + "/photo.png", 4000, 3000, 90)));
    // Right after the call no review has opened yet, since the photo is decoded off the GUI
    // thread.
    EXPECT_EQ(hook.size, wxSize()) << "decoded on the GUI thread";
    // Waits both for the review to be seen and for the making to end, so new_picture() is set when
    // checked.
    ASSERT_TRUE(wait_until([&] { return hook.size.x > 0 && !dialog.picture->making_picture(); }));
    const wxRect screen = wxGetClientDisplayRect();
    EXPECT_GT(hook.size.x, 0);
    EXPECT_LE(hook.size.x, screen.width);
    EXPECT_LE(hook.size.y, screen.height);
    EXPECT_FALSE(dialog.picture->new_picture().empty());
}

// A camera's photo cut short (its download never ended) is refused with the
// reason before any review, as a picture added to a listing is.
TEST(PartEditor, APhotoCutShortIsRefusedBeforeTheReview)
{
    editor_env env;
    part jacket = editor_env::template_named("Riding Jacket");
    editpartdlg dialog(nullptr, &jacket, nullptr, false);
    // Counts review dialogs without showing them; any count above zero would mean the cut photo
    // got as far as review.
    struct review_hook : wxModalDialogHook {
        int reviews = 0;
        review_hook() { Register(); }
        ~review_hook() override { Unregister(); }
        int Enter(wxDialog* d) override
        {
            if (d->GetTitle() != "Review")
                return wxID_NONE;
            ++reviews;
            return wxID_OK;
        }
        void Exit(wxDialog*) override {}
    } hook;
    testing_support::box_recorder recorder;
    // A 400x300 JPEG, whose bytes are read back so a shortened copy can be written.
    ASSERT_TRUE(wxImage(400, 300).SaveFile(from_utf8(env.home.path() + "/whole.jpg"), wxBITMAP_TYPE_JPEG));
    const std::string whole = testing_support::read_file(env.home.path() + "/whole.jpg");
    const std::string cut = env.home.path() + "/cut.jpg";
    // Only the first six tenths of the bytes are kept, as a download that stopped partway.
    testing_support::write_file(cut, whole.substr(0, whole.size() * 6 / 10));
    dialog.picture->review(from_utf8(cut));
    ASSERT_TRUE(wait_until([&] { return !dialog.picture->making_picture(); }));
    EXPECT_EQ(hook.reviews, 0);
    ASSERT_EQ(recorder.boxes.size(), 1u);
    // The message names the file and the reason, "damaged or incomplete (cut short)".
    EXPECT_EQ(recorder.boxes[0], "Message: Failed to load " + cut + ": it is damaged or incomplete (cut short).");
    EXPECT_TRUE(dialog.picture->new_picture().empty());
}

// A large BMP the seller put into the part pictures folder by hand is read
// off the GUI thread, shrunk to the square's size, and shown only while the
// editor lives.
TEST(PartEditor, ALargePictureInTheFolderIsReadOffTheGuiThreadShrunk)
{
    editor_env env;
    part jacket = editor_env::template_named("Riding Jacket");
    // A 3000x1500 green picture saved where the template's picture is read from.
    wxImage large(3000, 1500);
    large.SetRGB(wxRect(0, 0, 3000, 1500), 20, 200, 20);
    ASSERT_TRUE(large.SaveFile(jacket.image_file(), wxBITMAP_TYPE_BMP));
    {
        editpartdlg dialog(nullptr, &jacket, nullptr, false);
        // Right after construction the button still shows a 64x64 bitmap, since the file is read
        // off the GUI thread.
        EXPECT_EQ(dialog.picture->picture_button->GetBitmap().GetSize(), wxSize(64, 64)) << "read on the GUI thread";
        ASSERT_TRUE(wait_until([&] { return !dialog.picture->reading_picture(); }));
        const wxImage shown = dialog.picture->picture_button->GetBitmap().ConvertToImage();
        // Shrinking keeps the proportions: 3000x1500 at a 64-pixel width gives 64x32.
        EXPECT_EQ(shown.GetSize(), wxSize(64, 32));
        EXPECT_EQ(shown.GetGreen(30, 15), 200);
    }
    // Closed before the picture is read: nothing reaches the editor gone.
    {
        // Destroyed at once, before the read could end.
        editpartdlg dialog(nullptr, &jacket, nullptr, false);
    }
    testing_support::pump_events();
    // After pending events run, no event handler has raised an exception for the destroyed editor.
    EXPECT_TRUE(testing_support::take_handler_exceptions().empty());
}

TEST(PartEditor, PicturesMoveOnlyWhenPlacedAndNeverOverAnotherTemplatesPicture)
{
    editor_env env;
    part jacket = editor_env::template_named("Riding Jacket");
    // The jacket's picture and the one under "Rain Jacket" are separate files, told apart by their
    // text content.
    const std::string jacket_file = to_utf8(jacket.image_file());
    testing_support::write_file(jacket_file, "jacket picture");
    // A copy renamed to "Rain Jacket"; its image_file() names the file another template already
    // owns.
    part taken = jacket;
    taken.title = "Rain Jacket";
    const std::string taken_file = to_utf8(taken.image_file());
    testing_support::write_file(taken_file, "rain jacket picture");

    struct row {
        const char* title;
        bool placed;
    };
    // Renamed onto another template's name: the caller refuses and places
    // nothing; placed, the other picture is still not replaced, the template
    // keeps the name of its own picture, and the seller is told.
    for (const row r : {row{"Rain Jacket", false}, row{"Rain Jacket", true}}) {
        part edited = jacket;
        editpartdlg dialog(nullptr, &edited, nullptr, false);
        ASSERT_EQ(run_modal(dialog, [&] {
                      type_into(dialog.title_box, r.title);
                      press(dialog, wxID_OK);
                  }),
                  wxID_OK);
        // When placed, the kept flag is set, the seller is told in picture_kept_text's words, and
        // the title falls back to the jacket's so it still matches its own picture.
        if (r.placed) {
            const placed_picture placed = place_taken_picture(dialog, edited);
            EXPECT_TRUE(placed.kept);
            EXPECT_EQ(placed.told, picture_kept_text(taken.image_file(), jacket));
            EXPECT_EQ(edited.title, "Riding Jacket");
            EXPECT_EQ(edited.image_file(), jacket.image_file());
        }
        // In both rows neither picture file changed.
        EXPECT_EQ(testing_support::read_file(taken_file), "rain jacket picture") << r.placed;
        EXPECT_EQ(testing_support::read_file(jacket_file), "jacket picture") << r.placed;
    }

    // Renamed to a free name and placed: the picture follows.
    part edited = jacket;
    editpartdlg dialog(nullptr, &edited, nullptr, false);
    ASSERT_EQ(run_modal(dialog, [&] {
                  type_into(dialog.title_box, "Leather Jacket");
                  press(dialog, wxID_OK);
              }),
              wxID_OK);
    // OK alone moved nothing: the old file is still there until placing.
    EXPECT_TRUE(std::filesystem::exists(jacket_file));
    // A free name is placed with nothing told.
    EXPECT_TRUE(place_taken_picture(dialog, edited).told.empty());
    EXPECT_FALSE(std::filesystem::exists(jacket_file));
    // After placing, the picture's content sits under the new name and the old file is gone.
    EXPECT_EQ(testing_support::read_file(to_utf8(edited.image_file())), "jacket picture");
}

TEST(PartEditor, StoredOptionWithoutServiceDoesNotBlockOkAndFreeShippingKeepsRateZero)
{
    editor_env env;
    part jacket = editor_env::template_named("Riding Jacket");
    // What an earlier bulk edit could store: a first option without a service.
    jacket.domestic.options.insert(jacket.domestic.options.begin(), shippingoption{});
    editpartdlg dialog(nullptr, &jacket, nullptr, false);
    box_recorder recorder{true};
    // OK with nothing typed must close the dialog with no message box.
    ASSERT_EQ(run_modal(dialog, [&] { press(dialog, wxID_OK); }), wxID_OK);
    EXPECT_EQ(recorder.boxes, std::vector<std::string>{});
    ASSERT_FALSE(jacket.domestic.options.empty());
    // After OK the first stored option has a service.
    EXPECT_FALSE(jacket.domestic.options.front().service.empty());

    // Calculated with Free Shipping ticked, then Flat and back: the rate stays 0.
    part_shipping_section& domestic = *dialog.domestic;
    // Switched to calculated so the Free Shipping box exists for the first row.
    domestic.set_flat(false);
    ASSERT_NE(domestic.rows[0].free_shipping, nullptr);
    // The box is ticked and its handler called directly, as ticking by hand would.
    domestic.rows[0].free_shipping->SetValue(true);
    domestic.on_free_shipping(true);
    EXPECT_EQ(domestic.rows[0].rate->GetValue(), "0");
    // A switch to flat and back must keep both the tick and the rate of "0".
    domestic.set_flat(true);
    domestic.set_flat(false);
    EXPECT_TRUE(domestic.rows[0].free_shipping->GetValue());
    EXPECT_EQ(domestic.rows[0].rate->GetValue(), "0");
}

TEST(PartEditor, BulkEditGivesTheUnchangedMarkers)
{
    editor_env env;
    // A blank bulk template; in bulk mode title, keywords and picture have no controls at all.
    part blank = make_bulk_template(false);
    editpartdlg dialog(nullptr, &blank, nullptr, true);
    EXPECT_EQ(dialog.GetTitle(), "Bulk Edit");
    EXPECT_EQ(dialog.title_box, nullptr);
    EXPECT_EQ(dialog.keywords_box, nullptr);
    EXPECT_EQ(dialog.picture, nullptr);
    // Empty boxes stand for values the bulk edit leaves unchanged.
    EXPECT_EQ(dialog.min_pictures_box->GetValue(), "");
    EXPECT_EQ(dialog.min_price_box->GetValue(), "");
    const int result = run_modal(dialog, [&] {
        // Depth 0 is a real value, stored as 0 and distinct from the unchanged markers.
        type_into(dialog.depth_box, "0");
        type_into(dialog.stock_location_box, "B7");
        press(dialog, wxID_OK);
    });
    ASSERT_EQ(result, wxID_OK);
    // Untouched prices get bulk_unchanged_amount and untouched whole numbers get -1.
    EXPECT_EQ(blank.min_price, bulk_unchanged_amount);
    EXPECT_EQ(blank.max_price, bulk_unchanged_amount);
    EXPECT_EQ(blank.weight_major, -1);
    EXPECT_EQ(blank.min_pictures, -1);
    EXPECT_EQ(blank.depth, 0);

    part jacket = editor_env::template_named("Riding Jacket");
    const part before = jacket;
    // Applying the blank changes only what was filled: stock location and depth.
    apply_bulk_edit(blank, jacket);
    EXPECT_EQ(jacket.stock_location, "B7");
    EXPECT_EQ(jacket.depth, 0);
    EXPECT_EQ(jacket.min_price, before.min_price);
    EXPECT_EQ(jacket.weight_major, before.weight_major);
    EXPECT_EQ(jacket.title, before.title);
}

TEST(PartEditor, BulkEditKeepsOtherOptionsAndTypesAndAppliesWhatWasFilled)
{
    editor_env env;
    part jacket = editor_env::template_named("Riding Jacket");
    // A second domestic option, which the bulk edit must leave in place.
    jacket.domestic.options.push_back({7_usd, "USPSPriority", {}, {}});
    // The international type is flat before and must stay flat, as no switch was made.
    ASSERT_TRUE(jacket.international.flat);
    const std::string old_picture = to_utf8(jacket.image_file());
    // The old picture file, written as text so its move can be followed.
    testing_support::write_file(old_picture, "jacket picture");

    part blank = make_bulk_template(false);
    editpartdlg dialog(nullptr, &blank, nullptr, true);
    wxString domestic_service;
    const int result = run_modal(dialog, [&] {
        // One domestic row and one international row, each for its first option only.
        dialog.domestic->add_row();
        wxComboBox* service = dialog.domestic->rows[0].service;
        // The last entry in each service box is chosen, and the domestic one is remembered for
        // comparison.
        service->SetSelection(int(service->GetCount()) - 1);
        domestic_service = service->GetValue();
        dialog.international->add_row();
        wxComboBox* abroad = dialog.international->rows[0].service;
        abroad->SetSelection(int(abroad->GetCount()) - 1);
        type_into(dialog.group_box, "Apparel");
        const auto row = dialog.specifics->rows.back();
        row->name->SetValue("Brand");
        row->value->SetValue("Joe Rocket");
        press(dialog, wxID_OK);
    });
    ASSERT_EQ(result, wxID_OK);
    ASSERT_FALSE(domestic_service.empty());
    // The chosen shipping types tell the bulk edit which blocks were changed; only the first
    // option of each block is replaced.
    bulk_edit_template(blank, dialog.chosen_shipping_types(), jacket);

    ASSERT_EQ(jacket.domestic.options.size(), 2u);
    EXPECT_EQ(jacket.domestic.options[0].service, domestic_service);
    EXPECT_EQ(jacket.domestic.options[1].service, "USPSPriority");
    EXPECT_TRUE(jacket.domestic.flat);
    EXPECT_TRUE(jacket.international.flat);   // the type was never switched
    EXPECT_EQ(jacket.group, "Apparel");
    const std::string new_picture = to_utf8(jacket.image_file());
    // The picture file name changes with the edit, and its content moves to the new name.
    EXPECT_NE(new_picture, old_picture);
    EXPECT_EQ(testing_support::read_file(new_picture), "jacket picture");
    EXPECT_FALSE(std::filesystem::exists(old_picture));
    const auto& specifics = jacket.get_specifics();
    EXPECT_TRUE(std::any_of(specifics.begin(), specifics.end(),
                            [](const specific& s) { return s.name == "Brand" && s.value == "Joe Rocket"; }));
}

TEST(CategoryTreeDialog, TypedNumberSelectionAndCancel)
{
    editor_env env;
    {
        treedlg dialog;
        EXPECT_EQ(dialog.GetTitle(), "Select Category");
        // The tree is filled from the stored category tree, with more than ten items.
        EXPECT_GT(dialog.item_ids.size(), 10u);
        std::vector<std::string> boxes;
        const int result = run_modal(dialog, [&] {
            // Scoped to the two refused OK presses, so the later accepted OK adds nothing.
            box_recorder recorder;
            press(dialog, wxID_OK);   // nothing selected, nothing typed
            // A category with children is refused.
            for (const auto& [item, id] : dialog.item_ids) {
                if (dialog.tree->ItemHasChildren(wxTreeItemId(item))) {
                    dialog.tree->SelectItem(wxTreeItemId(item));
                    break;
                }
            }
            press(dialog, wxID_OK);
            boxes = recorder.boxes;
            // A number typed into the number box is taken on OK even though a branch is selected.
            dialog.number->SetValue("6755");
            press(dialog, wxID_OK);
        });
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(dialog.category, 6755);
        EXPECT_EQ(boxes, (std::vector<std::string>{"Message: Item is not selected.",
                                                   "Message: Selected item is not leaf."}));
    }
    {
        // A fresh dialog whose typed number must not count when Cancel ends it.
        treedlg dialog;
        const int result = run_modal(dialog, [&] {
            dialog.number->SetValue("6755");
            press(dialog, wxID_CANCEL);
        });
        EXPECT_EQ(result, wxID_CANCEL);
        // Cancel leaves the category at 0.
        EXPECT_EQ(dialog.category, 0);
    }
}

TEST(PartEditor, AspectsFillTheNameBoxesAndATemplateWithoutCategoryAsksNothing)
{
    editor_env env;
    // The eBay URL also points at the standin fixture, so aspect requests reach its server.
    write_registry_string(wxString::FromUTF8(env.standin.base_url()), "eBay URL");
    set_ebay_access_token("seller-token");
    // Stores an expiry for the access token alongside it.
    write_registry_dword("eBay Access Token Expires At", 2000000000);
    // Counts the requests made to the item aspects path of the standin server.
    auto aspect_requests = [&] {
        return env.standin.server()
            .received("/commerce/taxonomy/v1/category_tree/100/get_item_aspects_for_category")
            .size();
    };
    part jacket = editor_env::template_named("Riding Jacket");
    jacket.specifics = {{"Brand", "Bosch", 0}, {"Size", "XL", 0}};

    // Without a category, the editor shows the two specifics and an empty row and makes no aspect
    // request.
    jacket.category.clear();
    {
        editpartdlg dialog(nullptr, &jacket, nullptr, false);
        testing_support::pump_events();
        EXPECT_EQ(dialog.specifics->rows.size(), 3u);
    }
    EXPECT_EQ(aspect_requests(), 0u);

    // A category no other test of this program asks for: the aspects of a
    // category are kept for the whole run.
    jacket.category = "33599";
    editpartdlg dialog(nullptr, &jacket, nullptr, false);
    auto& section = *dialog.specifics;
    // Waits until the names from eBay fill the first row's list beyond what it started with.
    ASSERT_TRUE(testing_support::wait_until([&] { return section.rows[0]->name->GetCount() > 2; }));
    EXPECT_GE(aspect_requests(), 1u);
    for (const auto& row : section.rows) {
        // The eight aspects with values in name order, "Assembly", "Retail Price".
        ASSERT_EQ(row->name->GetCount(), 10u);
        EXPECT_EQ(row->name->GetString(0), "Brand");
        EXPECT_EQ(row->name->GetString(8), "Assembly");
        EXPECT_EQ(row->name->GetString(9), "Retail Price");
    }
    // The names stay what the rows were made with.
    EXPECT_EQ(section.rows[0]->name->GetValue(), "Brand");
    EXPECT_EQ(section.rows[1]->name->GetValue(), "Size");
    EXPECT_EQ(section.rows[2]->name->GetValue(), "");

    // Asking for a name's values fills that row's value list; the first value is checked.
    section.on_specific_name(section.rows[0]);
    ASSERT_GE(section.rows[0]->value->GetCount(), 3u);
    EXPECT_EQ(section.rows[0]->value->GetString(0), "ACDelco");
    // A changed name gets the values of the new name, here a single "Yes".
    section.rows[1]->name->SetValue("Assembly");
    section.on_specific_name(section.rows[1]);
    ASSERT_EQ(section.rows[1]->value->GetCount(), 1u);
    EXPECT_EQ(section.rows[1]->value->GetString(0), "Yes");

    // An editor closed before its answer arrives: the late answer changes nothing.
    const std::size_t asked = aspect_requests();
    jacket.category = "33564";
    {
        editpartdlg closed(nullptr, &jacket, nullptr, false);
    }
    // The request still goes out for the closed editor.
    EXPECT_TRUE(testing_support::wait_until([&] { return aspect_requests() > asked; }));
    // Its answer is kept under the category, though no editor is left to show it.
    EXPECT_TRUE(testing_support::wait_until([&] { return kept_aspects("33564").count("Brand") == 1; }));
}

// A name typed before eBay's names arrive stays in its box, and OK keeps the
// specific: in a row of the template's own, changed, and in the empty row.
// (Without a category nothing is asked for: the test hands the names over.)
TEST(PartEditor, ANameTypedBeforeTheAspectsArriveIsKept)
{
    editor_env env;
    part jacket = editor_env::template_named("Riding Jacket");
    jacket.specifics = {{"Brand", "Bosch", 0}};
    jacket.category.clear();
    editpartdlg dialog(nullptr, &jacket, nullptr, false);
    auto& section = *dialog.specifics;
    // One template specific plus the empty row.
    ASSERT_EQ(section.rows.size(), 2u);
    // The template's own row gets a new name, while the bottom row gets a name and value, which
    // also adds another empty row.
    section.rows[0]->name->SetValue("Manufacturer");
    section.rows[1]->name->SetValue("Colour");
    section.rows[1]->value->SetValue("Red");
    ebay::aspectmap aspects;
    aspects["Brand"] = {"Bosch", "Hella"};
    aspects["Color"] = {"Black", "Red"};
    // The names are handed over directly, as if they had arrived from eBay.
    section.on_aspects(aspects);
    // The list gets the names while the typed text stays in the box.
    EXPECT_GE(section.rows[0]->name->GetCount(), 2u);
    EXPECT_EQ(section.rows[0]->name->GetValue(), "Manufacturer");
    EXPECT_EQ(section.rows[1]->name->GetValue(), "Colour");
    // What OK stores.
    const std::vector<specific> stored = collect_specifics(section.texts());
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].name, "Manufacturer");
    // The renamed row keeps its value.
    EXPECT_EQ(stored[0].value, "Bosch");
    EXPECT_EQ(stored[1].name, "Colour");
    EXPECT_EQ(stored[1].value, "Red");
}

TEST(PartEditor, ShipToLocationsAndTheSystemPictureEditor)
{
    editor_env env;
    part jacket = editor_env::template_named("Riding Jacket");
    // One option shipping to MX and CA, given unsorted.
    jacket.international.options = {{20_usd, "USPSPriorityMailInternational", {}, {"MX", "CA"}}};
    editpartdlg dialog(nullptr, &jacket, nullptr, false);
    auto& international = *dialog.international;
    ASSERT_EQ(international.rows.size(), 1u);
    EXPECT_EQ(international.rows[0].ship_to->GetLabel(), "CA,MX");

    // The chooser answers with Canada and Mexico; a row added since keeps its own option.
    international.add_row();
    // Answers any multiple-choice dialog with the entries whose descriptions are "Canada" and
    // "Mexico"; other dialogs run normally.
    struct choose_hook : wxModalDialogHook {
        choose_hook() { Register(); }
        ~choose_hook() override { Unregister(); }
        int Enter(wxDialog* d) override
        {
            auto* chooser = dynamic_cast<wxMultiChoiceDialog*>(d);
            if (!chooser)
                return wxID_NONE;
            wxArrayInt picks;
            for (const char* name : {"Canada", "Mexico"})
                if (int i = descriptions.Index(name); i != wxNOT_FOUND)
                    picks.Add(i);
            chooser->SetSelections(picks);
            // Copies the selections into the dialog's result, as pressing its OK would.
            chooser->TransferDataFromWindow();   // what its OK button does
            return wxID_OK;
        }
        void Exit(wxDialog*) override {}
        wxArrayString descriptions;
    } hook;
    // The descriptions come from read_shipping_locations in the same order the chooser lists them,
    // so their indexes match.
    for (const auto& [description, code] : read_shipping_locations())
        hook.descriptions.Add(description);
    international.choose_locations(0);
    // After choosing, the label joins the codes with a comma and a space; the row added since
    // shows "Worldwide".
    EXPECT_EQ(international.rows[0].ship_to->GetLabel(), "CA, MX");
    EXPECT_EQ(international.rows[1].ship_to->GetLabel(), "Worldwide");

    // Draw starts from the stored picture (none: a blank one) and takes what the editor saved.
    {
        // With no picture editor to run, nothing new is drawn.
        box_recorder recorder;
        // A command of an empty string means no picture editor is set up.
        auto previous = set_picture_editor_command([](const wxString&) { return wxString(); });
        dialog.picture->on_draw();
        EXPECT_TRUE(wait_until([&] { return !dialog.picture->making_picture(); }));
        // The previous command is restored before the next step installs the drawing program.
        set_picture_editor_command(previous);
        EXPECT_TRUE(dialog.picture->new_picture().empty());
        EXPECT_EQ(recorder.boxes, std::vector<std::string>{"Message: No picture editor is set up for BMP files."});
    }
    drawing_program drawing(env.home.path());
    auto previous = drawing.install();
    dialog.picture->on_draw();
    // Let go right away: the drawing ends on its own, and the result is waited for.
    drawing.let_go();
    ASSERT_TRUE(wait_until([&] { return !dialog.picture->new_picture().empty() && !dialog.picture->making_picture(); }));
    set_picture_editor_command(previous);
    // The picture editor got a BMP copy to draw on.
    EXPECT_TRUE(drawing.edited().ends_with(".bmp")) << drawing.edited();
    wxImage square;
    ASSERT_TRUE(square.LoadFile(from_utf8(dialog.picture->new_picture()), wxBITMAP_TYPE_BMP));
    EXPECT_EQ(square.GetSize(), wxSize(64, 64));
    // The kept square is 64x64 and carries the program's blue of 240.
    EXPECT_EQ(square.GetBlue(5, 5), 240);

    // Capture without a camera says so.
    dialog.picture->on_capture();
    // The notice is awaited, since it may be shown later than the call returns.
    EXPECT_TRUE(env.notices.wait_for(1));
    EXPECT_EQ(env.notices.texts().back(), "Camera not ready.");
}

// "Draw..." runs the picture editor as a program of its own, on a copy of
// the stored picture made off the GUI thread: no loop of ours runs while the
// seller draws, and the program's end goes on without it. An OK meanwhile
// waits for the drawing and keeps it, as it waits for any picture being
// made; a dialog closed first (Cancel, or the program's end closing it)
// takes nothing and says so on one line; a stored picture that cannot be
// read is told, and no picture editor starts on it.
TEST(PartEditor, DrawKeepsTheDrawingOrSaysItIsNotTaken)
{
    // How the editor is closed: OK, Cancel, or every modal dialog closed as its close box would.
    enum class closing { ok, cancel, end };
    struct row {
        const char* what;
        bool cut_picture;   // the template's stored picture cut short
        closing close;
        int result;
        bool drawing_kept;
    };
    // Only OK keeps the drawing; Cancel, closing all dialogs and a cut stored picture end with
    // wxID_CANCEL and no drawing.
    const row rows[] = {
        {"OK while drawing", false, closing::ok, wxID_OK, true},
        {"Cancel while drawing", false, closing::cancel, wxID_CANCEL, false},
        {"the program's end while drawing", false, closing::end, wxID_CANCEL, false},
        {"a stored picture cut short", true, closing::cancel, wxID_CANCEL, false},
    };
    const std::string not_taken = "The drawing for \"Riding Jacket\" is not taken into the template: its editor was "
                                  "closed while the picture editor was open.";
    editor_env env;
    // Needed for end_modal_dialogs and nested_loops_open, used below.
    platform::track_modal_dialogs();
    int n = 0;
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row gets its own folder, so one program's go and edited files cannot affect the
        // next.
        const std::string folder = env.home.path() + "/draw-" + std::to_string(++n);
        std::filesystem::create_directories(folder);
        drawing_program drawing(folder);
        const picture_editor_command previous = drawing.install();
        part jacket = editor_env::template_named("Riding Jacket");
        const std::string stored = to_utf8(jacket.image_file());
        // Removed so the drawing starts from a blank picture, unless the row writes a damaged one.
        std::filesystem::remove(stored);
        if (r.cut_picture) {
            write_picture(stored + ".png", 64, 64, 90);
            wxImage picture(from_utf8(stored + ".png"));
            ASSERT_TRUE(picture.SaveFile(from_utf8(stored), wxBITMAP_TYPE_BMP));
            // The stored BMP is cut to half its size, so reading it fails.
            std::filesystem::resize_file(stored, std::filesystem::file_size(stored) / 2);
        }
        const std::size_t notices_before = env.notices.texts().size();
        // -1 until measured, so a row that never measures cannot pass by accident.
        int loops_while_drawing = -1;
        bool open_after_ok = false;
        std::vector<std::string> boxes;
        {
            editpartdlg dialog(nullptr, &jacket, nullptr, false);
            const int result = run_modal(dialog, [&] {
                box_recorder recorder;
                dialog.picture->on_draw();
                // With a damaged stored picture, the failure is awaited and no picture editor may
                // be running.
                if (r.cut_picture) {
                    EXPECT_TRUE(wait_until([&] { return !dialog.picture->making_picture(); }));
                    testing_support::pump_events();
                    EXPECT_EQ(picture_editors_running(), 0);
                    boxes = recorder.boxes;
                    return;
                }
                // Waits for the program to start; it stays waiting until let go.
                ASSERT_TRUE(wait_until([] { return picture_editors_running() == 1; }));
                // While the seller draws, only the template editor's own modal loop may be open.
                loops_while_drawing = platform::nested_loops_open();
                switch (r.close) {
                case closing::ok:
                    press(dialog, wxID_OK);
                    testing_support::pump_events();
                    // Right after OK the dialog is still modal, waiting for the drawing to end.
                    open_after_ok = dialog.IsModal();
                    // Letting the program go lets it finish, and OK then closes the dialog.
                    drawing.let_go();
                    EXPECT_TRUE(wait_until([&] { return !dialog.IsModal(); }));
                    break;
                case closing::cancel:
                    press(dialog, wxID_CANCEL);
                    break;
                case closing::end:
                    // The dialogs closed as their close box would.
                    platform::end_modal_dialogs();
                    break;
                }
                boxes = recorder.boxes;
            });
            EXPECT_EQ(result, r.result);
            if (!r.cut_picture) {
                EXPECT_EQ(loops_while_drawing, 1) << "only the template editor's own loop";
            }
            if (r.close == closing::ok) {
                EXPECT_TRUE(open_after_ok) << "OK did not wait for the drawing";
            }
            EXPECT_EQ(!dialog.picture->new_picture().empty(), r.drawing_kept);
            if (r.drawing_kept) {
                wxImage square;
                // Silences the log in case loading fails, so only the check reports it.
                wxLogNull quiet;
                EXPECT_TRUE(square.LoadFile(from_utf8(dialog.picture->new_picture()), wxBITMAP_TYPE_BMP) &&
                            square.GetBlue(5, 5) == 240);
            } else if (!r.cut_picture) {
                // The program was still waiting, so it has written nothing: the dialog closed
                // without waiting for it.
                EXPECT_EQ(drawing.edited(), "") << "the dialog waited for the picture editor";
            }
        }
        if (r.cut_picture) {
            EXPECT_TRUE(boxes.size() == 1 && boxes[0].starts_with("Message: Failed to load " + stored + ": "))
                << testing::PrintToString(boxes);
        } else {
            EXPECT_EQ(boxes, std::vector<std::string>{});
        }
        // (The button's picture of the cut row says on its own that it cannot be read.)
        std::vector<std::string> told = env.notices.texts();
        // Only the notices of this row are kept.
        told.erase(told.begin(), told.begin() + std::ptrdiff_t(notices_before));
        // Cancel and closing every dialog while drawing must each give exactly the one not_taken
        // notice; OK gives none.
        const bool closed_while_drawing = !r.cut_picture && r.close != closing::ok;
        if (!r.cut_picture) {
            EXPECT_EQ(told, closed_while_drawing ? std::vector<std::string>{not_taken} : std::vector<std::string>{});
        }
        // Lets go the program still waiting and waits for it to end, so the next row starts with
        // no picture editor running.
        drawing.let_go();
        EXPECT_TRUE(wait_until([] { return picture_editors_running() == 0; }));
        set_picture_editor_command(previous);
    }
}

// The copy "Draw..." hands to the picture editor is read off the GUI thread:
// a stored picture that takes its time to read (a pipe nothing writes to
// until the test lets it) leaves the template editor answering.
TEST(PartEditor, DrawReadsTheStoredPictureOffTheGuiThread)
{
    using testing_support::gui_thread_probe;
    editor_env env;
    part jacket = editor_env::template_named("Riding Jacket");
    const std::string stored = to_utf8(jacket.image_file());
    std::filesystem::remove(stored);
    // A pipe stands at the stored picture's path; opening it for reading blocks until a writer
    // opens it.
    ASSERT_EQ(::mkfifo(stored.c_str(), 0600), 0);
    // Once the test lets it, or else after four times the longest gap of a
    // thread that answers (the GUI thread held by a read of the pipe), the
    // readers waiting at the pipe come to its end and later ones find a
    // picture in its place.
    std::atomic<bool> let_go{false};
    std::thread writer([&] {
        testing_support::eventually([&] { return let_go.load(); }, 4 * gui_thread_probe::answering_gap);
        // Opening the write end without blocking fails when no reader is at the pipe, which is why
        // the descriptor is checked before closing.
        const int end = ::open(stored.c_str(), O_WRONLY | O_NONBLOCK);
        write_picture(stored + ".png", 64, 64, 90);
        // The picture replaces the pipe by rename, so readers coming later find a real picture.
        std::filesystem::rename(stored + ".png", stored);
        // Closing the write end gives the waiting readers the end of the pipe.
        if (end >= 0)
            ::close(end);
    });
    std::chrono::steady_clock::duration took{};
    {
        editpartdlg dialog(nullptr, &jacket, nullptr, false);
        box_recorder recorder;
        // An empty command, so no program starts; only the read of the stored picture matters
        // here.
        const picture_editor_command previous = set_picture_editor_command([](const wxString&) { return wxString(); });
        const auto began = std::chrono::steady_clock::now();
        dialog.picture->on_draw();
        // Times the call itself; a read on the GUI thread would block until the writer gives up.
        took = std::chrono::steady_clock::now() - began;
        let_go = true;
        // The writer is joined before the dialog is destroyed, so it never outlives the test's
        // files.
        writer.join();
        EXPECT_TRUE(wait_until([&] { return !dialog.picture->making_picture(); }));
        set_picture_editor_command(previous);
    }
    // The call took less than one answering gap, so it returned before the pipe was ever written.
    EXPECT_LT(took, gui_thread_probe::answering_gap) << "the stored picture was read on the GUI thread";
}
