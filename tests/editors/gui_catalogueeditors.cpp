// The catalogue editors against the stand-in: the MPN entry editor, the
// Fitment dialog, the vehicle model editor and the condition and tag editor.
#include "platform/background.h"
#include "boxtable.h"
#include "dialogdriver.h"
#include "editors/editmodel.h"
#include "editors/edittag.h"
#include "editors/fitment.h"
#include "editors/mpneditor.h"
#include "editors/partspecificssection.h"
#include "core/model.h"
#include "core/modelstore.h"
#include "core/mpndatabase.h"
#include "core/partstore.h"
#include "core/settings.h"
#include "core/tag.h"
#include "core/users.h"
#include "pictures/cachedpictures.h"
#include "pictures/camera.h"
#include "pictures/picturefiles.h"
#include "support/camerafake.h"
#include "platform/knownfolders.h"
#include "platform/offthread.h"
#include "platform/outages.h"
#include "platform/weblinks.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <nlohmann/json.hpp>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/colour.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/listctrl.h>
#include <wx/mstream.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using testing_support::pump_events;
using testing_support::wait_until;

namespace {

// A settings folder of its own, the stand-in as the maker's server and eBay,
// and an eBay token. The editors here ask for the aspects of a category no
// other test of this program uses (eBay's answers are kept per category).
struct catalogue_editor_env {
    // Each editor test gets its own settings folder, so stored replies and tokens do not leak
    // between tests.
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    testing_support::box_recorder boxes{true};   // the tests run the editors themselves
    catalogue_editor_env()
    {
        // Handlers are added only when PNG is missing, so building the fixture again adds no
        // duplicates; the pictures saved and decoded below need them.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
        // Both the maker's server and eBay point at the fixture's server, so every request the
        // editors make appears in its received log.
        write_registry_string(wxString::FromUTF8(standin.base_url()), "Server URL");
        write_registry_string(wxString::FromUTF8(standin.base_url()), "eBay URL");
        set_ebay_access_token("token");
        // Clears fitment answers cached by an earlier test, which would otherwise answer without
        // any request.
        reset_fitment_for_tests();
    }
    ~catalogue_editor_env()
    {
        // Background work and the events it posted finish before the user, part, MPN and fitment
        // stores are reset. Late completions therefore land before the reset, not after it.
        platform::wait_for_background_work();
        pump_events();
        reset_users_for_tests();
        reset_parts_for_tests();
        reset_mpn_for_tests();
        reset_fitment_for_tests();
    }
};

using testing_support::press;
using testing_support::run_modal;

// Sends a button event straight to the given button's handler. It does the same as press, but for
// a button found by pointer rather than by id on a dialog.
void click(wxWindow* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// Picks the entry of a combo box as the user does (a selection event).
void pick(wxComboBox* box, const wxString& value)
{
    // Case-sensitive exact match; a missing entry fails the test, naming the value.
    const int at = box->FindString(value, true);
    ASSERT_NE(at, wxNOT_FOUND) << value;
    // SetSelection alone sends no event, so the combo-box event is built and processed to run the
    // editor's own handler for the pick.
    box->SetSelection(at);
    wxCommandEvent event(wxEVT_COMBOBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(at);
    box->GetEventHandler()->ProcessEvent(event);
}

std::vector<wxString> entries(const wxComboBox* box)
{
    std::vector<wxString> out;
    for (unsigned i = 0; i < box->GetCount(); ++i)
        out.push_back(box->GetString(i));
    return out;
}

// Runs `act` on the MPN editor when it is shown modally and answers it with
// what accept() says.
class mpn_editor_hook : public wxModalDialogHook {
public:
    // Registered for the hook's lifetime only, so editors shown after it is destroyed run
    // normally.
    explicit mpn_editor_hook(std::function<void(editmpn&)> act) : act_(std::move(act)) { Register(); }
    ~mpn_editor_hook() override { Unregister(); }
    wxString caption;
    bool shown = false;

protected:
    // wxModalDialogHook treats wxID_NONE as "show the dialog as usual", so dialogs other than
    // editmpn run normally. For editmpn, any other return value makes ShowModal return it without
    // showing the dialog, so the test's act runs instead of a modal loop.
    int Enter(wxDialog* dialog) override
    {
        auto* editor = dynamic_cast<editmpn*>(dialog);
        if (!editor)
            return wxID_NONE;
        shown = true;
        caption = editor->GetTitle();
        act_(*editor);
        // accept() decides the result, so a refused OK (for example a number without a link) makes
        // the call see Cancel and save nothing.
        return editor->accept() ? wxID_OK : wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

private:
    std::function<void(editmpn&)> act_;
};

// Writes an 8×6 PNG filled with RGB (200, 30, 30), which picture_middle later reads as #C81E1E.
std::string write_picture(const std::string& folder)
{
    const std::string path = folder + "/part.png";
    wxImage image(8, 6);
    image.SetRGB(wxRect(0, 0, 8, 6), 200, 30, 30);
    EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_PNG));
    return path;
}

// Builds an entry from its variations and specifics only, with every other field left at its
// default.
mpnentry entry_of(std::vector<mpnvariation> variations, std::vector<specific> specifics = {})
{
    mpnentry e;
    e.variations = std::move(variations);
    e.specifics = std::move(specifics);
    return e;
}

}

TEST(MpnEditor, EditsThePartsEntryWithAPictureAndSavesIt)
{
    catalogue_editor_env env;
    const std::string png = write_picture(env.home.path());
    auto* frame = new wxFrame(nullptr, wxID_ANY, "owner");
    model vehicle;
    vehicle.make = "Honda";

    std::vector<wxString> first_rows;
    wxString contributor;
    mpn_editor_hook hook([&](editmpn& d) {
        // Waits until the editor has its answers before its rows are read.
        ASSERT_TRUE(wait_until([&] { return !d.waiting(); }));
        for (const auto& row : d.variation_rows)
            first_rows.push_back(row.name->GetValue() + "=" + row.mpn->GetValue());
        // The first row's contributor label, in user_summary's "name count (percent)" form.
        contributor = d.variation_rows[0].who->GetLabel();
        // Links for the entry's numbers, a new row below, the right caliper gone.
        d.variation_rows[0].url->ChangeValue("https://example.com/left");
        // ChangeValue raises no change event, unlike SetValue, so the name alone does not grow the
        // rows. The number and link set next raise events.
        d.variation_rows[2].name->ChangeValue(" Pad ");
        d.variation_rows[2].mpn->SetValue("P-1");
        d.variation_rows[2].url->SetValue("https://example.com/pad");
        // Removing the second row marks the entry deleted. The row goes only after the click's
        // events are handled, hence the pump.
        d.on_remove_variation(d.variation_rows[1].remove);
        pump_events();
        d.specific_rows[1].name->SetValue("Color");
        d.specific_rows[1].value->SetValue("Black");
        d.use_picture_file(wxString::FromUTF8(png));
        // Decoding runs off the GUI thread, so the hook waits before accept reads the chosen
        // picture.
        EXPECT_TRUE(wait_until([&] { return !d.decoding_picture(); }));
    });
    // edit_mpn_of_part downloads the part's entries, then opens the editor, which the hook
    // answers. On OK it posts to /mpn.json, which the next line waits for.
    edit_mpn_of_part(frame, "Front Brake Caliper", "177773", vehicle, "CBR600RR", "--", 2005);
    ASSERT_TRUE(wait_until([&] { return !env.standin.server().received("/mpn.json").empty(); }));
    // The saved part's entries are asked for again; that ends before the stand-in does.
    const auto tree_requests = [&] {
        size_t n = 0;
        for (const auto& r : env.standin.server().received())
            n += r.path.rfind("/media/mpn/by-part/", 0) == 0;
        return n;
    };
    EXPECT_TRUE(wait_until([&] { return tree_requests() == 2; }));
    EXPECT_TRUE(hook.shown);
    // The caption joins year, make, model, submodel and part name after "Edit MPN - ".
    EXPECT_EQ(hook.caption, "Edit MPN - 2005 Honda CBR600RR -- Front Brake Caliper");
    // The entry's two variations, then the blank row offered for a new one.
    EXPECT_EQ(first_rows, (std::vector<wxString>{"Left=45150-MEE-013", "Right=45100-MEE-013", "="}));
    EXPECT_EQ(contributor, "partwright 1250 (99%)");

    const auto saved = env.standin.server().received("/mpn.json").front();
    // The mpn field is accepted either as an uploaded file or as a form parameter.
    const auto mpn_field = saved.files.count("mpn") ? saved.files.at("mpn") : saved.params.at("mpn");
    const nlohmann::json posted = nlohmann::json::parse(mpn_field);
    // The posted JSON is keyed by lower-cased part, make, model and submodel, then by year.
    const nlohmann::json& e = posted.at("front brake caliper").at("honda").at("cbr600rr").at("--").at("2005");
    EXPECT_EQ(e.at("deleted"), 1);
    // Left, Right and the filled third row were shown and Right was removed; any blank trailing
    // row is not sent, so two variations remain.
    ASSERT_EQ(e.at("variations").size(), 2u);
    EXPECT_EQ(e["variations"][0]["variation"], "Left");
    EXPECT_EQ(e["variations"][0]["url"], "https://example.com/left");
    EXPECT_EQ(e["variations"][1]["variation"], "Pad");   // trimmed
    EXPECT_EQ(e["variations"][1]["mpn"], "P-1");
    ASSERT_EQ(e.at("specifics").size(), 2u);
    EXPECT_EQ(e["specifics"][1]["name"], "Color");
    std::string picture;
    // The picture travels as a file whose field name starts with "img_", and its bytes must equal
    // the PNG on disk.
    for (const auto& [name, content] : saved.files)
        if (name.rfind("img_", 0) == 0)
            picture = content;
    EXPECT_EQ(picture, testing_support::read_file(png));
    // The frame is destroyed and its deletion pumped while the fixture's servers still run.
    frame->Destroy();
    pump_events();
}

TEST(MpnEditor, WithoutAVehicleLineOrWithCancelNothingIsSaved)
{
    catalogue_editor_env env;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "owner");
    model vehicle;
    vehicle.make = "Honda";
    bool empty_entry = false;
    mpn_editor_hook hook([&](editmpn& d) {
        // With year 0 the download holds no entry for this line, so the editor opens blank: one
        // variation row, one specific row and id 0.
        empty_entry = d.variation_rows.size() == 1 && d.specific_rows.size() == 1 && d.entry.id == 0;
        // The number has no link, so accept refuses it and the hook returns Cancel.
        d.variation_rows[0].mpn->SetValue("X-1");   // no link: refused, so nothing is saved
    });
    edit_mpn_of_part(frame, "Front Brake Caliper", "177773", vehicle, "CBR600RR", "--", 0);
    ASSERT_TRUE(wait_until([&] { return hook.shown; }));
    EXPECT_TRUE(empty_entry);
    EXPECT_EQ(hook.caption, "Edit MPN - 0 Honda CBR600RR -- Front Brake Caliper");
    pump_events();
    // The refused editor sent nothing to /mpn.json.
    EXPECT_TRUE(env.standin.server().received("/mpn.json").empty());
    frame->Destroy();
    pump_events();
}

TEST(MpnEditor, AFailedDownloadOpensNoEditorAndSavesNothing)
{
    catalogue_editor_env env;
    // Refused (an outage would be told by its own notice alone).
    env.standin.server().script("GET", "/media/mpn/by-part/front brake caliper.json", {404, "no such part"});
    auto* frame = new wxFrame(nullptr, wxID_ANY, "owner");
    model vehicle;
    vehicle.make = "Honda";
    mpn_editor_hook hook([](editmpn&) {});
    testing_support::box_recorder boxes{true};
    edit_mpn_of_part(frame, "Front Brake Caliper", "177773", vehicle, "CBR600RR", "--", 2005);
    ASSERT_TRUE(wait_until([&] { return !boxes.boxes.empty(); }));
    // The failure is reported once, as a box with the part's lower-cased name and the server's
    // refusal.
    EXPECT_EQ(boxes.boxes.front(), "Exception: Failed to load MPN database for part front brake caliper: the maker's server does not "
                                         "know what was asked for.");
    pump_events();
    // The hook never ran, so no editor was shown.
    EXPECT_FALSE(hook.shown);
    EXPECT_TRUE(env.standin.server().received("/mpn.json").empty());
    frame->Destroy();
    pump_events();
}

TEST(MpnEditor, RowsGrowWhenTheLastIsCompleteAndRemovalsMarkTheEntry)
{
    catalogue_editor_env env;
    editmpn d("Edit MPN", nullptr, nullptr,
              entry_of({{"Left", "A", "", "", 2}}, {{"Brand", "Tokico", 2}}), 177773);
    ASSERT_TRUE(wait_until([&] { return !d.waiting(); }));
    ASSERT_EQ(d.variation_rows.size(), 2u);
    // User 2's summary, and a blank row marked added after the entry's row.
    EXPECT_EQ(d.variation_rows[0].who->GetLabel(), "dana_demo 84 (98%)");
    EXPECT_TRUE(d.variation_rows[1].added);

    // The rows of the entry lack a link, so the added row spawns nothing yet.
    d.variation_rows[1].mpn->SetValue("B");
    d.variation_rows[1].url->SetValue("https://b");
    // As traced here, a row is added only when a change in the last row leaves every row with both
    // a number and a link. Row 0 still has no link.
    EXPECT_EQ(d.variation_rows.size(), 2u);
    d.variation_rows[0].url->SetValue("https://a");   // a row of the entry spawns nothing itself
    // Completing row 0 itself adds nothing, because row 0 is not the last row.
    EXPECT_EQ(d.variation_rows.size(), 2u);
    d.variation_rows[1].url->SetValue("https://b2");
    // Now both rows are complete and the last row changed, so a third row appears.
    ASSERT_EQ(d.variation_rows.size(), 3u);
    d.variation_rows[2].mpn->SetValue("C");           // only one of the two: no row
    EXPECT_EQ(d.variation_rows.size(), 3u);

    // Specifics: the value of the complete last row adds one; the examples stay last.
    d.specific_rows[1].value->SetValue("Red");
    // The value alone on a row with no name adds nothing.
    EXPECT_EQ(d.specific_rows.size(), 2u);
    d.specific_rows[1].name->SetValue("Color");
    EXPECT_EQ(d.specific_rows.size(), 2u);            // a name change adds none
    d.specific_rows[1].value->SetValue("Blue");
    // A new value in the last row, which now has both name and value, adds a row.
    ASSERT_EQ(d.specific_rows.size(), 3u);
    // Reads the label of an item counted from the end of the specifics grid. The two hint texts
    // must stay its last items after a row is added.
    auto last_text = [&](size_t from_end) {
        const auto& items = d.specifics_grid->GetChildren();
        auto* text = dynamic_cast<wxStaticText*>(items[items.size() - from_end]->GetWindow());
        return text ? text->GetLabel() : wxString();
    };
    EXPECT_EQ(last_text(2), "For example: Color");
    EXPECT_EQ(last_text(1), "For example: Blue");
    // The category's aspects have been read, holding Brand once.
    EXPECT_EQ(d.aspects.count("Brand"), 1u);

    EXPECT_FALSE(d.entry.deleted);
    // Removing either kind of row marks the entry deleted.
    d.on_remove_specific(d.specific_rows[0].remove);
    d.on_remove_variation(d.variation_rows[0].remove);
    // The removed row stays until the click's events are handled.
    EXPECT_EQ(d.variation_rows.size(), 3u);           // the row goes after the click
    pump_events();
    EXPECT_EQ(d.variation_rows.size(), 2u);
    EXPECT_EQ(d.specific_rows.size(), 2u);
    EXPECT_EQ(last_text(1), "For example: Blue");
    EXPECT_TRUE(d.entry.deleted);
    // With row 0 gone, the row holding B is first.
    EXPECT_EQ(d.variation_rows[0].mpn->GetValue(), "B");
}

TEST(MpnEditor, OkChecksTheRowsAndStoresThemTrimmed)
{
    catalogue_editor_env env;
    auto& boxes = env.boxes;
    editmpn d("Edit MPN", nullptr, nullptr, entry_of({{"Left", "A", "", "https://a", 2}}), 177773);
    // ChangeValue raises no change events, so no rows are added while accept is checked.
    d.variation_rows[1].name->ChangeValue("Right");
    d.variation_rows[1].mpn->ChangeValue(" B ");
    // A number without a link is refused, with a message naming the row.
    EXPECT_FALSE(d.accept());
    d.variation_rows[1].name->ChangeValue("");
    // With the name emptied, the same message ends with an empty name.
    EXPECT_FALSE(d.accept());
    EXPECT_EQ(boxes.boxes, (std::vector<std::string>{"Message: URL is required for Right",
                                                     "Message: URL is required for "}));
    d.variation_rows[1].url->ChangeValue(" https://b ");
    d.assembly->SetValue(true);
    d.variation_rows[1].mpn->ChangeValue("");
    // Marking an assembly needs at least two numbers, and emptying row 1 leaves one.
    EXPECT_FALSE(d.accept());   // one number is no assembly
    EXPECT_EQ(boxes.boxes.back(), "Message: A MPN must have a minimum of two mpn values to be marked as an assembly");
    d.variation_rows[1].mpn->ChangeValue(" B ");
    // Now two numbers with links: accepted.
    ASSERT_TRUE(d.accept()) << testing::PrintToString(boxes.boxes);
    ASSERT_EQ(d.entry.variations.size(), 2u);
    EXPECT_EQ(d.entry.variations[0].user, 0);        // every collected row is the user's own
    EXPECT_EQ(d.entry.variations[1].variation, "");
    // The number and the link are stored trimmed.
    EXPECT_EQ(d.entry.variations[1].mpn, "B");
    EXPECT_EQ(d.entry.variations[1].url, "https://b");
    EXPECT_TRUE(d.entry.assembly);
    // The only specific row is blank, so no specifics are collected.
    EXPECT_TRUE(d.entry.specifics.empty());

    // Blanks alone are nothing: no number, no link, no specific name.
    d.assembly->SetValue(false);
    d.variation_rows[1].mpn->ChangeValue("   ");
    d.specific_rows[0].name->ChangeValue("  ");
    d.specific_rows[0].value->ChangeValue("Red");
    // Values of only spaces count as empty. Row 1, with no number and no link, is dropped; the
    // specific with a blank name is dropped despite its value.
    ASSERT_TRUE(d.accept()) << testing::PrintToString(boxes.boxes);
    EXPECT_EQ(d.entry.variations.size(), 1u);
    EXPECT_TRUE(d.entry.specifics.empty());
    d.variation_rows[1].mpn->ChangeValue("B");
    d.variation_rows[1].url->ChangeValue("   ");
    // A number with a link of only spaces is refused like one without a link.
    EXPECT_FALSE(d.accept());
    EXPECT_EQ(boxes.boxes.back(), "Message: URL is required for ");
    // Lets the editor's requests finish before it goes out of scope.
    EXPECT_TRUE(wait_until([&] { return !d.waiting(); }));
}

// Which control of the editor shows which value of the entry, and where OK
// puts what the seller typed into it.
TEST(MpnEditor, EachControlShowsItsEntryValueAndOkStoresWhatIsTyped)
{
    catalogue_editor_env env;
    using testing_support::record_value;
    // Each row names a control, the entry field behind it, and three texts used by open_with,
    // show_and_type and stored.
    const testing_support::box_table<editmpn, mpnentry> boxes = {
        {"first part name", [](editmpn& d) { return d.variation_rows[0].name; },
         [](mpnentry& e) { return record_value(e.variations[0].variation); }, "Left", "Left", "Front"},
        {"part name", [](editmpn& d) { return d.variation_rows[1].name; },
         [](mpnentry& e) { return record_value(e.variations[1].variation); }, "Right", "Right", "Rear"},
        {"old MPN", [](editmpn& d) { return d.variation_rows[1].old_mpn; },
         [](mpnentry& e) { return record_value(e.variations[1].old_mpn); }, "OLD-2", "OLD-2", "OLD-3"},
        {"current MPN", [](editmpn& d) { return d.variation_rows[1].mpn; },
         [](mpnentry& e) { return record_value(e.variations[1].mpn); }, "NEW-2", "NEW-2", "NEW-3"},
        {"reference URL", [](editmpn& d) { return d.variation_rows[1].url; },
         [](mpnentry& e) { return record_value(e.variations[1].url); }, "https://r", "https://r", "https://rear"},
        {"specific name", [](editmpn& d) { return d.specific_rows[0].name; },
         [](mpnentry& e) { return record_value(e.specifics[0].name); }, "Brand", "Brand", "Color"},
        {"specific value", [](editmpn& d) { return d.specific_rows[0].value; },
         [](mpnentry& e) { return record_value(e.specifics[0].value); }, "Tokico", "Tokico", "Red"},
    };
    // Two variations and one specific, blank except the first variation, so the table's texts fill
    // the rest.
    mpnentry e = entry_of({{"", "NEW-1", "OLD-1", "https://l", 1}, {}}, {{}});
    testing_support::open_with(e, boxes);
    // Users 1 and 2 are set after open_with, so the contributor and picture summaries have someone
    // to show.
    e.variations[1].user = 1;
    e.specifics[0].user = 1;
    e.assembly = true;
    e.imageby = 2;
    editmpn d("Edit MPN", nullptr, nullptr, e, 177773);
    ASSERT_TRUE(wait_until([&] { return !d.waiting(); }));
    ASSERT_EQ(d.variation_rows.size(), 3u);
    ASSERT_EQ(d.specific_rows.size(), 2u);
    testing_support::show_and_type(d, boxes);
    // Row 0 is user 1's.
    EXPECT_EQ(d.variation_rows[0].who->GetLabel(), "partwright 1250 (99%)");
    // The picture's giver shows beside the picture, and only there.
    int picture_by = 0;
    // Counts static texts showing user 2's summary; exactly one must exist, beside the picture.
    for (wxWindow* child : d.GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child); text && text->GetLabel() == "dana_demo 84 (98%)")
            ++picture_by;
    EXPECT_EQ(picture_by, 1);
    EXPECT_TRUE(d.assembly->GetValue());
    // Cleared so OK does not apply the two-number rule for assemblies.
    d.assembly->SetValue(false);

    ASSERT_TRUE(d.accept()) << testing::PrintToString(env.boxes.boxes);
    ASSERT_EQ(d.entry.variations.size(), 2u);
    // The blank trailing rows are not collected.
    ASSERT_EQ(d.entry.specifics.size(), 1u);
    testing_support::stored(d.entry, boxes);
    // Row 0's old number has no control in the table and is kept as given.
    EXPECT_EQ(d.entry.variations[0].old_mpn, "OLD-1");
    EXPECT_FALSE(d.entry.assembly);
}

TEST(MpnEditor, LinksFitmentNumbersPicturesAndHistory)
{
    catalogue_editor_env env;
    auto& boxes = env.boxes;
    std::vector<wxString> opened;
    // Links are recorded instead of opened; the previous opener is restored after the checks.
    const web_opener previous = set_web_opener([&](const wxString& url) { opened.push_back(url); });
    // Row 0 has number B, old number A and a file link; row 1 has no number, old number A and an
    // https link.
    mpnentry e = entry_of({{"Left", "B", "A", "file:///etc/passwd", 1}, {"Right", "", "A", "https://x", 1}});
    e.id = 602;
    editmpn d("Edit MPN", nullptr, nullptr, e, 177773);
    ASSERT_TRUE(wait_until([&] { return !d.waiting(); }));

    d.on_open_link(d.variation_rows[0].url);
    d.on_open_link(d.variation_rows[1].url);
    d.on_open_link(d.variation_rows[2].url);   // empty
    // Only the https link reaches the opener. The file link and the empty third row's link are not
    // passed on.
    EXPECT_EQ(opened, (std::vector<wxString>{"https://x"}));
    set_web_opener(previous);

    d.variation_rows[2].old_mpn->ChangeValue(" C");
    // Current and old numbers of every row form one set. Empty ones are skipped, duplicates merge,
    // and " C" keeps its space.
    EXPECT_EQ(d.fitment_numbers(), (std::set<wxString>{"A", "B", " C"}));

    // A file that is no picture, or a camera's picture cut short (checked
    // as a picture added to a listing is), changes nothing and says why;
    // removing, then browsing.
    ASSERT_TRUE(wxImage(400, 300).SaveFile(wxString::FromUTF8(env.home.path() + "/whole.jpg"), wxBITMAP_TYPE_JPEG));
    const std::string whole = testing_support::read_file(env.home.path() + "/whole.jpg");
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } refused[] = {
        {"/notes.png", "just text", "it cannot be read as a picture"},
        {"/cut.jpg", whole.substr(0, whole.size() * 6 / 10), "it is damaged or incomplete (cut short)"},
    };
    for (const auto& [name, bytes, reason] : refused) {
        const std::string file = env.home.path() + name;
        testing_support::write_file(file, bytes);
        d.use_picture_file(wxString::FromUTF8(file));
        ASSERT_TRUE(wait_until([&] { return !d.decoding_picture(); }));
        // Each refused file gives one message naming the file and the reason, and the chosen
        // picture stays empty.
        EXPECT_EQ(boxes.boxes.back(), "Message: The picture " + file + " was not used: " + reason + ".");
        EXPECT_TRUE(d.entry.imagefile.empty()) << name;
    }
    d.on_remove_picture();
    // Removing sets imagefile to "x", which later checks read as removed.
    EXPECT_EQ(d.entry.imagefile, "x");
    // The chosen picture is decoded off the GUI thread: the call returns at
    // once, and the picture is taken when it has been read.
    const std::string png = write_picture(env.home.path());
    d.use_picture_file(wxString::FromUTF8(png));
    // The call returns before decoding, so the removed state is still there.
    EXPECT_EQ(d.entry.imagefile, "x") << "decoded on the GUI thread";
    ASSERT_TRUE(wait_until([&] { return d.entry.imagefile == wxString::FromUTF8(png); }));
    // Choosing a local file clears the server picture path.
    EXPECT_TRUE(d.entry.image.empty());
    // The 8×6 picture is shown at the box's 320×240.
    EXPECT_EQ(d.picture->GetBitmap().GetSize(), wxSize(320, 240));

    boxes.boxes.clear();
    // History is fetched from /api/mpns/<id>/ in the background and shown as one message.
    d.on_history();
    ASSERT_TRUE(wait_until([&] { return !boxes.boxes.empty(); }));
    EXPECT_EQ(boxes.boxes.back(), "Message: Added by partwright\n");
    EXPECT_EQ(env.standin.server().received("/api/mpns/602/").size(), 1u);
    d.entry.id = 42;   // the server knows no entry 42: a message, nothing thrown
    d.on_history();
    ASSERT_TRUE(wait_until([&] { return boxes.boxes.size() == 2; }));
    EXPECT_EQ(boxes.boxes.back(), "Message: Failed to get the history of this MPN: The server does not know what was asked for.");
    // Neither history call left an exception in an event handler.
    EXPECT_TRUE(testing_support::take_handler_exceptions().empty());
}

// OK pressed while the chosen picture is still being decoded waits for it
// and keeps it; Browse pressed twice keeps the later file.
TEST(MpnEditor, OkWaitsForAPictureBeingDecodedAndKeepsTheNewest)
{
    catalogue_editor_env env;
    editmpn d("Edit MPN", nullptr, nullptr, entry_of({{"Left", "A", "", "https://x", 1}}), 177773);
    ASSERT_TRUE(wait_until([&] { return !d.waiting(); }));
    for (const char* folder : {"/first", "/second"})
        std::filesystem::create_directories(env.home.path() + folder);
    const std::string first = write_picture(env.home.path() + "/first");
    const std::string second = write_picture(env.home.path() + "/second");
    bool decoding_at_ok = false;
    // Two files chosen back to back while the dialog is modal. OK is pressed while a decode is
    // still pending, and the wait runs inside the modal loop.
    const int result = run_modal(d, [&] {
        d.use_picture_file(wxString::FromUTF8(first));
        d.use_picture_file(wxString::FromUTF8(second));
        decoding_at_ok = d.decoding_picture();
        press(d, wxID_OK);
        EXPECT_TRUE(wait_until([&] { return !d.IsModal(); }));
    });
    // The pending decode did not block or refuse OK, and no message was shown.
    EXPECT_EQ(result, wxID_OK);
    EXPECT_TRUE(decoding_at_ok);
    EXPECT_EQ(d.entry.imagefile, wxString::FromUTF8(second));
    EXPECT_TRUE(env.boxes.boxes.empty());
}

// The entry's picture from the maker's server is read like a chosen one,
// through the picture decoder: upright (a sideways camera JPEG turned), at
// the box's size.
TEST(MpnEditor, TheServersPictureShowsUpright)
{
    catalogue_editor_env env;
    using namespace picture_files;
    mpnentry e = entry_of({{"Left", "A", "", "https://x", 1}});
    e.image = "/media/mpn/images/sideways.jpg";
    // The local file that the server path maps to; the test writes the sideways JPEG there.
    const wxString cached = server_picture_file(e.image);
    ASSERT_FALSE(cached.empty());
    std::filesystem::create_directories(std::filesystem::path(cached.utf8_string()).parent_path());
    // EXIF orientation 6 asks viewers to turn the picture a quarter clockwise.
    testing_support::write_file(cached.utf8_string(), jpeg_with_orientation(quarters(64, 32), 6));
    editmpn d("Edit MPN", nullptr, nullptr, e, 177773);
    ASSERT_TRUE(wait_until([&] { return !d.waiting(); }));
    const wxImage shown = d.picture->GetBitmap().ConvertToImage();
    ASSERT_EQ(shown.GetSize(), wxSize(320, 240));
    // Turned a quarter clockwise: the bottom left (blue) is now top left.
    const std::vector<int> corners = {quarter_at(shown, 20, 20), quarter_at(shown, 299, 20),
                                      quarter_at(shown, 20, 219), quarter_at(shown, 299, 219)};
    EXPECT_EQ(corners, (std::vector<int>{2, 0, 3, 1}));
}

TEST(FitmentDialog, ListsTheVehiclesWhenTheLookupAnswers)
{
    catalogue_editor_env env;
    // The lookup starts on construction, so the test waits for it.
    fitment dialog(nullptr, {"45150-MEE-013"}, nullptr);
    EXPECT_EQ(dialog.GetTitle(), "Fitment");
    ASSERT_TRUE(wait_until([&] { return !dialog.waiting(); }));
    ASSERT_GT(dialog.list->GetItemCount(), 0);
    // The columns are year, make and model; the first row holds the earliest year.
    EXPECT_EQ(dialog.list->GetItemText(0, 0), "2003");
    EXPECT_EQ(dialog.list->GetItemText(0, 1), "Honda");
    EXPECT_EQ(dialog.list->GetItemText(0, 2), "CBR600RR");

    // An empty set asks nothing: not waiting, an empty list, and OK closes the dialog with
    // wxID_OK.
    fitment none(nullptr, {}, nullptr);
    EXPECT_FALSE(none.waiting());
    EXPECT_EQ(none.list->GetItemCount(), 0);
    EXPECT_EQ(run_modal(none, [&] { press(none, wxID_OK); }), wxID_OK);
}

TEST(ModelEditor, TwoRangesFilledFromTheLookupsThenAddAnotherAndDelete)
{
    catalogue_editor_env env;
    model m;
    m.make = "Honda";
    // Range fields run: model, submodel, first year, last year; 0 is a blank year.
    m.ranges = {{"VTX1300", "C", 2005, 0}, {"CBR600RR", "", 0, 0}};
    editmodel dialog(&m, nullptr);
    EXPECT_EQ(dialog.GetTitle(), "Edit model");
    ASSERT_TRUE(wait_until([&] { return !dialog.waiting(); }));
    // failure() is empty only when every lookup answered.
    EXPECT_TRUE(dialog.failure().empty()) << dialog.failure();

    EXPECT_TRUE(dialog.makes.count("Honda") && dialog.makes.count("Yamaha"));
    EXPECT_EQ(dialog.make_box->GetValue(), "Honda");
    ASSERT_EQ(dialog.model_boxes.size(), 2u);
    EXPECT_EQ(dialog.model_boxes[0]->GetValue(), "VTX1300");
    EXPECT_EQ(dialog.model_boxes[0]->GetSelection(), dialog.model_boxes[0]->FindString("VTX1300", true));
    // The submodels the lookup gives for the first line's model.
    EXPECT_EQ(entries(dialog.submodel_boxes[0]), (std::vector<wxString>{"C", "R", "S"}));
    EXPECT_EQ(dialog.submodel_boxes[0]->GetValue(), "C");
    // A year already shown stays; a blank one gets the earliest or the latest.
    EXPECT_EQ(dialog.first_year_boxes[0]->GetValue(), "2005");
    // Only the blank last year of range 0 took the submodel's latest year, 2009.
    EXPECT_EQ(dialog.last_year_boxes[0]->GetValue(), "2009");
    // The second line has no submodel, so both of its blank years come from the model's range.
    EXPECT_EQ(dialog.first_year_boxes[1]->GetValue(), "2007");
    EXPECT_EQ(dialog.last_year_boxes[1]->GetValue(), "2024");

    // Picking a submodel asks for its years.
    dialog.first_year_boxes[0]->ChangeValue("");
    dialog.last_year_boxes[0]->ChangeValue("");
    // The pick raises a selection event that asks for S's years, which fill the emptied boxes.
    pick(dialog.submodel_boxes[0], "S");
    ASSERT_TRUE(wait_until([&] { return !dialog.waiting(); }));
    EXPECT_EQ(dialog.first_year_boxes[0]->GetValue(), "2003");
    EXPECT_EQ(dialog.last_year_boxes[0]->GetValue(), "2007");

    // Add Another, then Delete the middle range: the clicked button's layout
    // goes only after its click.
    click(dialog.range_buttons[0]);
    // The range is added only after the click's events are handled.
    EXPECT_EQ(m.ranges.size(), 2u);
    pump_events();
    ASSERT_EQ(m.ranges.size(), 3u);
    ASSERT_EQ(dialog.range_buttons.size(), 3u);
    // Typed without events; the model reads it back when the ranges are rebuilt.
    dialog.model_boxes[2]->ChangeValue("CRF450R");
    // Button 1 now belongs to the middle of three ranges. Deleting it leaves the first line and
    // the new one.
    click(dialog.range_buttons[1]);
    pump_events();
    ASSERT_EQ(m.ranges.size(), 2u);
    EXPECT_EQ(m.ranges[0].name, "VTX1300");
    // The picked submodel and its years were kept in the model.
    EXPECT_EQ(m.ranges[0].submodel, "S");
    EXPECT_EQ(m.ranges[0].firstyear, 2003);
    EXPECT_EQ(m.ranges[1].name, "CRF450R");
    EXPECT_EQ(dialog.range_buttons[1]->GetLabel(), "Delete");
    ASSERT_TRUE(wait_until([&] { return !dialog.waiting(); }));

    // Showing the dialog puts the model's values into the boxes: the Auto
    // Fill buttons are pressed while it is shown.
    wxString title, search;
    // The Auto Fill handlers run while the dialog is modal, then OK closes it.
    EXPECT_EQ(run_modal(dialog,
                        [&] {
                            dialog.on_auto_fill_title();
                            dialog.on_auto_fill_search();
                            title = dialog.title_box->GetValue();
                            search = dialog.search_box->GetValue();
                            press(dialog, wxID_OK);
                        }),
              wxID_OK)
        << testing::PrintToString(env.boxes.boxes);
    // The first line's years as two digits, the make, and each line's model with its submodel,
    // joined by '/'.
    EXPECT_EQ(title, "03-07 Honda VTX1300 S/CRF450R");
    // The new line's blank years became those of its model; the search
    // prefix lists the years of both lines.
    EXPECT_EQ(m.ranges[1].firstyear, 2013);
    EXPECT_EQ(m.ranges[1].lastyear, 2020);
    // The search prefix starts with every year of both lines as two digits, then the same years in
    // four digits.
    EXPECT_TRUE(search.StartsWith("(03,04,05,06,07,13,14,15,16,17,18,19,20,2003,")) << search;
    EXPECT_TRUE(search.EndsWith(",2019) Honda VTX1300 S/CRF450R")) << search;
    // OK stored both prefixes in the model.
    EXPECT_EQ(m.keywords, search);
    EXPECT_EQ(m.title, "03-07 Honda VTX1300 S/CRF450R");

    // What the model list then sends holds both lines.
    testing_support::off_gui_thread([&m] { save_models({m}, false); });
    const auto posted = env.standin.server().received("/models.json");
    ASSERT_EQ(posted.size(), 1u);
    // The models field is accepted either as an uploaded file or as a form parameter.
    const auto field = posted[0].files.count("models") ? posted[0].files.at("models") : posted[0].params.at("models");
    const nlohmann::json models = nlohmann::json::parse(field);
    ASSERT_EQ(models.size(), 1u);
    // Both lines are sent as submodels of one model.
    EXPECT_EQ(models[0].at("submodels").size(), 2u);
    EXPECT_NE(field.find("\"VTX1300\""), std::string::npos);
    EXPECT_NE(field.find("\"CRF450R\""), std::string::npos);
}

TEST(ModelEditor, OkChecksEveryRangeKeepsTypedNamesAndCancelKeepsTheAddedRange)
{
    catalogue_editor_env env;
    set_ebay_access_token("");   // no token: no lists, and every typed name stays
    model empty;
    {
        editmodel dialog(&empty, nullptr);
        ASSERT_TRUE(wait_until([&] { return !dialog.waiting(); }));
        EXPECT_TRUE(dialog.makes.empty());
        // Cancel closes the dialog with no messages.
        EXPECT_EQ(run_modal(dialog, [&] { press(dialog, wxID_CANCEL); }), wxID_CANCEL);
    }
    // Opening an empty model gave it one blank range, and Cancel kept it.
    EXPECT_EQ(empty.ranges.size(), 1u);
    model nameless;
    nameless.make = "Honda";
    nameless.ranges = {{"CBR600RR", "ABS", 2009, 2010}};
    {
        editmodel dialog(&nameless, nullptr);
        ASSERT_TRUE(wait_until([&] { return !dialog.waiting(); }));
        EXPECT_EQ(dialog.model_boxes[0]->GetValue(), "CBR600RR");
        EXPECT_EQ(dialog.submodel_boxes[0]->GetValue(), "ABS");
        EXPECT_EQ(dialog.first_year_boxes[0]->GetValue(), "2009");
    }
    // Destroying the dialog without OK leaves the range as it was.
    EXPECT_EQ(nameless.ranges[0].name, "CBR600RR");
    set_ebay_access_token("token");
    {
        // A name eBay does not list, in a later range, stays as typed and is saved.
        model m;
        m.make = "Honda";
        m.title = "t";
        m.keywords = "k";
        m.ranges = {{"CBR600RR", "", 2005, 2007}, {"CBR600RR", "", 2008, 2009}, {"Custom Special", "", 2010, 2011}};
        editmodel dialog(&m, nullptr);
        ASSERT_TRUE(wait_until([&] { return !dialog.waiting(); }));
        EXPECT_EQ(dialog.model_boxes[2]->GetValue(), "Custom Special");
        EXPECT_EQ(run_modal(dialog, [&] { press(dialog, wxID_OK); }), wxID_OK);
        // OK with a token kept a name absent from eBay's list.
        EXPECT_EQ(m.ranges[2].name, "Custom Special");
    }

    // What the user empties before pressing OK.
    struct row {
        std::function<void(editmodel&)> change;
        const char* message;
    };
    // Each row empties one required box. The last row empties nothing and must pass. A refused OK
    // leaves the dialog open, so run_modal ends it with Cancel and exactly one message is shown.
    const row rows[] = {
        {[](editmodel& d) { d.make_box->ChangeValue(""); }, "Message: Make is required."},
        {[](editmodel& d) { d.model_boxes[0]->ChangeValue(""); }, "Message: Model is required."},
        {[](editmodel& d) { d.last_year_boxes[0]->ChangeValue(""); }, "Message: Years are required."},
        {[](editmodel& d) { d.title_box->ChangeValue(""); }, "Message: Title prefix is required."},
        {[](editmodel& d) { d.search_box->ChangeValue(""); }, "Message: Search prefix is required."},
        {[](editmodel& d) { d.model_boxes[1]->ChangeValue(""); }, "Message: Model is required."},
        {[](editmodel& d) { d.first_year_boxes[1]->ChangeValue(""); }, "Message: Years are required."},
        {[](editmodel&) {}, nullptr},
    };
    for (const row& r : rows) {
        model m;
        m.make = "Honda";
        m.title = "t";
        m.keywords = "k";
        m.ranges = {{"CBR600RR", "", 2005, 2007}, {"CRF450R", "", 2013, 2014}};
        // A recorder per row, so each row's messages are checked alone.
        testing_support::box_recorder boxes{true};
        editmodel dialog(&m, nullptr);
        ASSERT_TRUE(wait_until([&] { return !dialog.waiting(); }));
        const int result = run_modal(dialog, [&] {
            r.change(dialog);
            press(dialog, wxID_OK);
        });
        EXPECT_EQ(result, r.message ? wxID_CANCEL : wxID_OK);
        EXPECT_EQ(boxes.boxes, r.message ? std::vector<std::string>{r.message} : std::vector<std::string>{});
    }

    // A built-in model keeps its make and lines.
    model builtin;
    builtin.builtin = true;
    builtin.make = "Honda";
    builtin.ranges = {{"CBR600RR", "", 2005, 2007}};
    editmodel dialog(&builtin, nullptr);
    // A built-in model's make box, model boxes and range buttons are disabled; its title and store
    // boxes are not.
    EXPECT_FALSE(dialog.make_box->IsEnabled());
    EXPECT_FALSE(dialog.model_boxes[0]->IsEnabled());
    EXPECT_FALSE(dialog.range_buttons[0]->IsEnabled());
    EXPECT_TRUE(dialog.title_box->IsEnabled());
    EXPECT_TRUE(dialog.store_box->IsEnabled());
}

// Which box of the editor shows which value of the model, and where OK puts
// what the seller typed into it.
TEST(ModelEditor, EachBoxShowsItsModelValueAndOkStoresWhatIsTyped)
{
    catalogue_editor_env env;
    set_ebay_access_token("");   // no lists: every box keeps what is typed
    using testing_support::record_value;
    const testing_support::box_table<editmodel, model> boxes = {
        {"make", [](editmodel& d) { return d.make_box; }, [](model& m) { return record_value(m.make); }, "Honda",
         "Honda", "Yamaha"},
        {"first model", [](editmodel& d) { return d.model_boxes[0]; },
         [](model& m) { return record_value(m.ranges[0].name); }, "CBR600RR", "CBR600RR", "R6"},
        {"model", [](editmodel& d) { return d.model_boxes[1]; },
         [](model& m) { return record_value(m.ranges[1].name); }, "CRF450R", "CRF450R", "YZ450F"},
        {"submodel", [](editmodel& d) { return d.submodel_boxes[1]; },
         [](model& m) { return record_value(m.ranges[1].submodel); }, "R", "R", "X"},
        {"first year", [](editmodel& d) { return d.first_year_boxes[1]; },
         [](model& m) { return record_value(m.ranges[1].firstyear); }, "2013", "2013", "2015"},
        {"last year", [](editmodel& d) { return d.last_year_boxes[1]; },
         [](model& m) { return record_value(m.ranges[1].lastyear); }, "2014", "2014", "2016"},
        {"title prefix", [](editmodel& d) { return d.title_box; }, [](model& m) { return record_value(m.title); },
         "Honda bikes", "Honda bikes", "Yamaha bikes"},
        {"search prefix", [](editmodel& d) { return d.search_box; },
         [](model& m) { return record_value(m.keywords); }, "honda", "honda", "yamaha"},
        {"store category", [](editmodel& d) { return d.store_box; },
         [](model& m) { return record_value(m.store_category); }, "Motorcycle Parts", "Motorcycle Parts", "Bike Parts"},
        {"vehicle type", [](editmodel& d) { return d.vehicle_type_box; },
         [](model& m) { return record_value(m.vehicle_type); }, "Motorcycle", "Motorcycle", "ATV"},
    };
    model m;
    // Range 0 has a submodel with no box in the table; range 1 is blank.
    m.ranges = {{"", "ABS", 2005, 2007}, {}};
    testing_support::open_with(m, boxes);
    editmodel dialog(&m, nullptr);
    ASSERT_TRUE(wait_until([&] { return !dialog.waiting(); }));
    const int result = run_modal(dialog, [&] {
        testing_support::show_and_type(dialog, boxes);
        press(dialog, wxID_OK);
    });
    ASSERT_EQ(result, wxID_OK) << testing::PrintToString(env.boxes.boxes);
    testing_support::stored(m, boxes);
    // The submodel of range 0 had no box in the table and is kept.
    EXPECT_EQ(m.ranges[0].submodel, "ABS");
}

TEST(TagEditor, OptionsAndTextsChangeOnlyWithOk)
{
    catalogue_editor_env env;
    wxArrayString groups;
    groups.Add("Body");
    tag t;
    t.title = "Scratched";
    t.order = 1;
    {
        // With false the dialog builds no condition box, so it has nothing to wait for.
        edittag dialog(nullptr, &t, groups, false, "6755");
        EXPECT_EQ(dialog.GetTitle(), "Edit condition");
        // Order 1 shows as "Add to end of title".
        EXPECT_EQ(dialog.position->GetValue(), "Add to end of title");
        EXPECT_EQ(dialog.condition, nullptr);   // a tag has no Condition row
        EXPECT_FALSE(dialog.waiting());
        EXPECT_EQ(run_modal(dialog, [&] {
                      dialog.position->SetSelection(0);
                      for (wxWindow* child : dialog.GetChildren())
                          if (auto* text = dynamic_cast<wxTextCtrl*>(child)) {
                              text->ChangeValue("x");   // the title
                              break;
                          }
                      press(dialog, wxID_CANCEL);
                  }),
                  wxID_CANCEL);
    }
    // Cancel left both the order and the title untouched.
    EXPECT_EQ(t.order, 1);
    EXPECT_EQ(t.title, "Scratched");
    {
        edittag dialog(nullptr, &t, groups, false, "6755");
        EXPECT_EQ(run_modal(dialog, [&] {
                      dialog.position->SetSelection(0);
                      press(dialog, wxID_OK);
                  }),
                  wxID_OK);
    }
    // Entry 0 of the position box stores order -2 on OK.
    EXPECT_EQ(t.order, -2);
}

TEST(TagEditor, ConditionNamesFromEbayOrFromTheStoredReply)
{
    catalogue_editor_env env;
    tag t;
    t.condition = "Typed by hand";
    {
        // With true the dialog asks eBay's condition policies for category 177773, so it is
        // waiting at first.
        edittag dialog(nullptr, &t, {}, true, "177773");
        EXPECT_TRUE(dialog.waiting());
        ASSERT_TRUE(wait_until([&] { return !dialog.waiting(); }));
        // The names come in the reply's order, not sorted.
        EXPECT_EQ(entries(dialog.condition),
                  (std::vector<wxString>{"New", "Open box", "Remanufactured", "Used", "For parts or not working"}));
        // A condition typed by hand stays, even though it is not in the list.
        EXPECT_EQ(dialog.condition->GetValue(), "Typed by hand");
        EXPECT_EQ(run_modal(dialog, [&] {
                      dialog.condition->ChangeValue("Another");
                      press(dialog, wxID_OK);
                  }),
                  wxID_OK);
        EXPECT_EQ(t.condition, "Another");
    }
    // The dialog sent one policy request.
    EXPECT_EQ(env.standin.server().received("/sell/metadata/v1/marketplace/EBAY_MOTORS_US/get_item_condition_policies").size(),
              1u);

    // Without a token nothing is asked, and the names come from the stored reply in id order, even
    // for a category that is not a number.
    set_ebay_access_token("");
    write_registry_string(R"({"itemConditionPolicies":[{"itemConditions":[
        {"conditionId":"3000","conditionDescription":"Used"},{"conditionId":"1000","conditionDescription":"New"}]}]})",
                          "Conditions");
    edittag dialog(nullptr, &t, {}, true, "not a number");
    ASSERT_TRUE(wait_until([&] { return !dialog.waiting(); }));
    EXPECT_EQ(entries(dialog.condition), (std::vector<wxString>{"New", "Used"}));
}

TEST(MpnEditor, CapturedPictureKeepsTheCamerasBaseName)
{
    catalogue_editor_env env;
    // The fake backend replaces the camera; the previous one is restored at the end.
    auto fake = std::make_shared<camsdk::fake_backend>();
    const auto previous = camsdk::set_backend(fake);
    const std::string photos = platform::photos_folder();
    ASSERT_TRUE(platform::create_folders(photos));
    fake->set_camera_count(1);
    wxImage image(4, 3);
    wxMemoryOutputStream png;
    ASSERT_TRUE(image.SaveFile(png, wxBITMAP_TYPE_PNG));
    // The PNG's bytes, copied into a string so the fake can send them as a camera file.
    std::string bytes(png.GetSize(), '\0');
    png.CopyTo(bytes.data(), bytes.size());
    {
        editmpn d("Edit MPN", nullptr, nullptr, mpnentry(), 177773);
        // The capture is started and both the camera thread and the fake are idle before the
        // transfer is sent.
        d.on_capture();
        wait_for_camera_thread();
        fake->wait_idle();
        // Only the base name of "../../shot.png" is kept, so the file lands in the photos folder.
        fake->emit(camsdk::object_event_transfer_request, "../../shot.png", bytes);
        ASSERT_TRUE(wait_until([&] { return !d.entry.imagefile.empty(); }));
        EXPECT_EQ(d.entry.imagefile, wxString::FromUTF8(photos + "/shot.png"));
        // A captured picture clears the server picture path.
        EXPECT_TRUE(d.entry.image.empty());
    }
    // The dialog's registration went with it: a later picture reaches nobody.
    fake->emit(camsdk::object_event_transfer_request, "later.png", bytes);
    wait_for_camera_thread();
    fake->wait_idle();
    pump_events();
    // Releases what the camera still holds and waits before the backend is swapped back.
    camera::release_held();
    wait_for_camera_thread();
    camsdk::set_backend(previous);
}

TEST(FitsCount, CountsWhatEverySetFitsOnceTheLookupsAnswer)
{
    catalogue_editor_env env;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "page");
    auto* button = new wxButton(frame, wxID_ANY, "Fits");
    // The label reads "Fits: ..." at once and takes the count when the lookup answers.
    show_fits_count(button, {{"45150-MEE-013"}});
    EXPECT_EQ(button->GetLabel(), "Fits: ...");
    ASSERT_TRUE(wait_until([&] { return button->GetLabel() != "Fits: ..."; }));
    EXPECT_EQ(button->GetLabel(), "Fits: 4");   // the caliper's entries of 2003 to 2006
    show_fits_count(button, {{"45150-MEE-013"}});
    EXPECT_EQ(button->GetLabel(), "Fits: 4");   // kept: at once

    // Two sets: the vehicles both fit. The later call wins over the earlier one.
    show_fits_count(button, {{"45150-MEE-013"}, {"no-such-number"}});
    // The later call replaces the earlier one before either answers, so 11 (the second call's
    // vehicles) must be shown.
    show_fits_count(button, {{"45150-MEE-013", "2C0-2580U-10-00"}, {"2C0-2580U-10-00"}});
    ASSERT_TRUE(wait_until([&] { return button->GetLabel() != "Fits: ..."; }));
    pump_events();
    EXPECT_EQ(button->GetLabel(), "Fits: 11");   // the R6 years, not the CBR600RR ones
    // No sets: 0 at once.
    show_fits_count(button, {});
    EXPECT_EQ(button->GetLabel(), "Fits: 0");

    // Shown only for a count: hidden while waiting and for none.
    show_fits_count(button, {{"no-such-number"}}, true);
    EXPECT_FALSE(button->IsShown());
    ASSERT_TRUE(wait_until([&] { return button->GetLabel() == "Fits: 0"; }));
    EXPECT_FALSE(button->IsShown());
    show_fits_count(button, {{"45150-MEE-013"}}, true);
    // A known count above 0 shows it at once.
    EXPECT_TRUE(button->IsShown());

    // A button that goes before the answer is left alone.
    reset_fitment_for_tests();
    show_fits_count(button, {{"45150-MEE-013"}});
    frame->Destroy();
    pump_events();
    platform::wait_for_background_work();
    pump_events();
}

// A lookup that failed is not "nothing fits": the count reads as not known,
// and the Fitment dialog says that the vehicles were not looked up, in its
// status line when the server cannot be reached (no box beside it).
TEST(FitsCount, ALookupThatFailedIsNotKnownRatherThanNone)
{
    catalogue_editor_env env;
    testing_support::notice_recorder notices;
    // Boxes and notices are counted together.
    auto told = [&] { return env.boxes.boxes.size() + notices.texts().size(); };
    standin::scripted_reply unreadable;
    unreadable.body = "not the vehicles";
    unreadable.content_type = "application/json";
    // A JSON content type with a body that is not JSON, so every lookup fails.
    env.standin.server().script("GET", "/lookup-mpn/", unreadable);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "page");
    auto* button = new wxButton(frame, wxID_ANY, "Fits");
    for (const bool hide_when_none : {false, true}) {
        // Cleared on each pass so the failure is met again rather than cached.
        reset_fitment_for_tests();
        show_fits_count(button, {{"45150-MEE-013"}, {"2C0-2580U-10-00"}}, hide_when_none);
        ASSERT_TRUE(wait_until([&] { return button->GetLabel() != "Fits: ..."; }));
        pump_events();
        // A failed lookup reads "?", and the button stays shown even with hiding on.
        EXPECT_EQ(button->GetLabel().utf8_string(), "Fits: ?") << hide_when_none;
        EXPECT_TRUE(button->IsShown()) << hide_when_none;
    }
    EXPECT_GT(told(), 0u);   // the failure itself

    // Points the server at an address that cannot be reached. Remembered outages are forgotten so
    // this attempt reports for itself.
    write_registry_string(wxString::FromUTF8(testing_support::nowhere()), "Server URL");
    platform::forget_outages();
    const size_t before = told();
    auto* dialog = new fitment(frame, {"45150-MEE-013"}, nullptr);
    ASSERT_TRUE(wait_until([&] { return !dialog->waiting(); }));
    pump_events();
    EXPECT_EQ(dialog->list->GetItemCount(), 0);
    // The unreachable server is told in the dialog's status line.
    ASSERT_TRUE(dialog->status_line()->IsShown());
    EXPECT_NE(dialog->status_line()->GetLabel().Find("cannot be reached"), wxNOT_FOUND)
        << dialog->status_line()->GetLabel();
    // Nothing was added to the boxes or the notices.
    EXPECT_EQ(told(), before);
    frame->Destroy();
    pump_events();
    // Forgotten again so later tests start without this outage.
    platform::forget_outages();
}

namespace {

// What one editor of a late-answer case holds: the records it edits and the
// window, closed before them.
struct late_answer_editor {
    // Members are destroyed in reverse order, so section goes first, then editor, then condition
    // and vehicle, which the editors point into.
    model vehicle;
    tag condition;
    std::unique_ptr<wxWindow> editor;
    std::unique_ptr<part_specifics_section> section;   // goes before its dialog
};

// A model editor whose blank year of the first line is asked for again: the
// submodel "S" picked, its lookup held.
wxComboBox* ask_years_again(late_answer_editor& e, bool first)
{
    e.vehicle.make = "Honda";
    e.vehicle.ranges = {{"VTX1300", "C", 2005, 0}};
    // Owned by e.editor, so it is destroyed with the case.
    auto* dialog = new editmodel(&e.vehicle, nullptr);
    e.editor.reset(dialog);
    EXPECT_TRUE(wait_until([&] { return !dialog->waiting(); }));
    wxComboBox* box = first ? dialog->first_year_boxes[0] : dialog->last_year_boxes[0];
    box->ChangeValue("");   // blank, not by the seller
    // Held from here, so the years asked for by the pick wait for release.
    platform::hold_outcomes_for_tests();
    pick(dialog->submodel_boxes[0], "S");
    return box;
}

// The three seller actions every row of the late-answer table is run with.
enum class seller_edit { types_on, empties, leaves_alone };

// What a late answer writes into, as the table below edits and checks it: the
// seller's edit before the answer is released, and what must show after.
struct late_target {
    std::function<void(seller_edit)> edit;
    std::function<void(seller_edit)> check;
};

// A box the answer gives choices (`offered`) and, when left alone, a text
// (`filled`; empty: the box keeps what it showed).
late_target box_target(wxComboBox* box, const char* offered, const char* filled)
{
    EXPECT_NE(box, nullptr);
    // What the box shows before the seller acts, for the case where the answer fills nothing.
    const wxString before = box ? box->GetValue() : wxString();
    late_target t;
    t.edit = [box](seller_edit edit) {
        if (edit == seller_edit::types_on) {
            box->SetValue("Sel");   // typed: the box's change event, the caret after the text
            box->SetInsertionPointEnd();
        } else if (edit == seller_edit::empties) {
            // Set and then cleared, so the box is emptied by an edit with change events, not
            // merely left empty.
            box->SetValue("x");
            box->SetValue("");
        }
    };
    t.check = [box, offered, filled, before](seller_edit edit) {
        // In every case the answer's choice must be in the list.
        EXPECT_NE(box->FindString(offered, true), wxNOT_FOUND) << testing::PrintToString(entries(box));
        if (edit == seller_edit::types_on) {
            box->WriteText("ler");   // the seller goes on typing
            EXPECT_EQ(box->GetValue(), "Seller");
        } else if (edit == seller_edit::empties) {
            EXPECT_EQ(box->GetValue(), "");
        } else {
            // Left alone, the box shows the answer's text, or keeps what it showed when filled is
            // empty.
            EXPECT_EQ(box->GetValue(), *filled ? wxString(filled) : before);
        }
    };
    return t;
}

// The colour in the middle of the MPN editor's picture box, as "#RRGGBB".
wxString picture_middle(const editmpn& d)
{
    const wxImage shown = d.picture->GetBitmap().ConvertToImage();
    // The centre pixel of the shown picture.
    const int x = shown.GetWidth() / 2, y = shown.GetHeight() / 2;
    return wxColour(shown.GetRed(x, y), shown.GetGreen(x, y), shown.GetBlue(x, y)).GetAsString(wxC2S_HTML_SYNTAX);
}

// The MPN entry's picture on the maker's server (blue), its download held:
// a picture the seller chose (red) or removed meanwhile stays; left alone,
// the server's shows.
late_target mpn_picture_target(late_answer_editor& e, const std::string& folder)
{
    mpnentry entry;
    entry.image = "/media/mpn/images/late.png";
    const wxString cached = server_picture_file(entry.image);
    EXPECT_FALSE(cached.empty());
    std::filesystem::create_directories(std::filesystem::path(cached.utf8_string()).parent_path());
    wxImage blue(8, 6);
    // RGB (30, 30, 200), which picture_middle reads as #1E1EC8.
    blue.SetRGB(wxRect(0, 0, 8, 6), 30, 30, 200);
    EXPECT_TRUE(blue.SaveFile(cached, wxBITMAP_TYPE_PNG));
    const std::string chosen = write_picture(folder);
    // Held before construction, so the editor's load of the server picture waits.
    platform::hold_outcomes_for_tests();
    auto* d = new editmpn("Edit MPN", nullptr, nullptr, entry, 177773);
    e.editor.reset(d);
    late_target t;
    // types_on chooses the red file as Browse does; empties removes the picture.
    t.edit = [d, chosen](seller_edit edit) {
        if (edit == seller_edit::types_on)
            d->use_picture_file(wxString::FromUTF8(chosen));   // Browse
        else if (edit == seller_edit::empties)
            d->on_remove_picture();
    };
    t.check = [d, chosen](seller_edit edit) {
        // Waits for both the released download and any decoding before the colour is read.
        ASSERT_TRUE(wait_until([&] { return !d->waiting() && !d->decoding_picture(); }));
        pump_events();
        const wxString middle = picture_middle(*d);
        if (edit == seller_edit::types_on) {
            EXPECT_EQ(d->entry.imagefile, wxString::FromUTF8(chosen));
            EXPECT_EQ(middle, "#C81E1E");   // the chosen picture
        } else if (edit == seller_edit::empties) {
            EXPECT_EQ(d->entry.imagefile, "x");
            // After removal the box must not show the server's blue.
            EXPECT_NE(middle, "#1E1EC8");   // not the server's
        } else {
            EXPECT_EQ(d->entry.image, "/media/mpn/images/late.png");
            EXPECT_EQ(middle, "#1E1EC8");   // the server's
        }
    };
    return t;
}

}

// Every completion of the catalogue editors that writes into a control the
// seller can edit, its answer held while the seller works in it: what the
// seller typed stays, and the seller types on where the caret was; a box the
// seller emptied stays empty; a picture the seller chose or removed stays; a
// control left alone takes what the answer brings.
TEST(CatalogueEditors, ALateAnswerLeavesWhatTheSellerTyped)
{
    struct row {
        const char* completion;
        // Opens the editor and starts the request, its answer held; what the
        // answer writes.
        std::function<late_target(late_answer_editor&, const std::string& folder)> ask;
    };
    // Wraps an opener that returns a combo box into a row's ask.
    const auto box = [](std::function<wxComboBox*(late_answer_editor&)> open, const char* offered,
                        const char* filled) {
        return [open, offered, filled](late_answer_editor& e, const std::string&) {
            return box_target(open(e), offered, filled);
        };
    };
    const row rows[] = {
        {"the makes", box(
                          [](late_answer_editor& e) {
                              // Held before the editor starts its make lookup.
                              platform::hold_outcomes_for_tests();
                              auto* d = new editmodel(&e.vehicle, nullptr);
                              e.editor.reset(d);
                              return d->make_box;
                          },
                          "Honda", "")},
        {"the models of the make", box(
                                       [](late_answer_editor& e) {
                                           e.vehicle.make = "Honda";
                                           e.vehicle.ranges = {{"", "", 0, 0}};
                                           platform::hold_outcomes_for_tests();
                                           auto* d = new editmodel(&e.vehicle, nullptr);
                                           e.editor.reset(d);
                                           return d->model_boxes[0];
                                       },
                                       "CBR600RR", "")},
        {"the submodels of the model", box(
                                           [](late_answer_editor& e) {
                                               e.vehicle.make = "Honda";
                                               e.vehicle.ranges = {{"VTX1300", "", 0, 0}};
                                               platform::hold_outcomes_for_tests();
                                               auto* d = new editmodel(&e.vehicle, nullptr);
                                               e.editor.reset(d);
                                               return d->submodel_boxes[0];
                                           },
                                           "C", "")},
        {"the first year of the submodel", box([](late_answer_editor& e) { return ask_years_again(e, true); },
                                               "2003", "2003")},
        {"the last year of the submodel", box([](late_answer_editor& e) { return ask_years_again(e, false); },
                                              "2007", "2007")},
        {"the vehicle types of the templates", box(
                                                   [](late_answer_editor& e) {
                                                       platform::hold_outcomes_for_tests();
                                                       auto* d = new editmodel(&e.vehicle, nullptr);
                                                       e.editor.reset(d);
                                                       return d->vehicle_type_box;
                                                   },
                                                   "Brakes", "")},
        {"the condition names of the category", box(
                                                    [](late_answer_editor& e) {
                                                        platform::hold_outcomes_for_tests();
                                                        auto* d = new edittag(nullptr, &e.condition, {}, true,
                                                                              "177773");
                                                        e.editor.reset(d);
                                                        return d->condition;
                                                    },
                                                    "Used", "")},
        {"the MPN entry's specific names", box(
                                               [](late_answer_editor& e) {
                                                   platform::hold_outcomes_for_tests();
                                                   auto* d = new editmpn("Edit MPN", nullptr, nullptr, mpnentry(),
                                                                         177773);
                                                   e.editor.reset(d);
                                                   return d->specific_rows.at(0).name;
                                               },
                                               "Brand", "")},
        {"the template's specific names", box(
                                              [](late_answer_editor& e) {
                                                  e.editor = std::make_unique<wxDialog>(nullptr, wxID_ANY,
                                                                                        "Edit part");
                                                  platform::hold_outcomes_for_tests();
                                                  e.section = std::make_unique<part_specifics_section>(
                                                      e.editor.get(), "177773", std::vector<specific>{}, false);
                                                  e.editor->SetSizer(e.section->box());
                                                  return e.section->rows.at(0)->name;
                                              },
                                              "Brand", "")},
        {"the MPN entry's picture on the server", mpn_picture_target},
    };
    // Each completion is tried with each seller action, on a fresh fixture and a fresh editor
    // every time.
    for (const row& r : rows)
        for (const seller_edit edit : {seller_edit::types_on, seller_edit::empties, seller_edit::leaves_alone}) {
            SCOPED_TRACE(testing::Message() << r.completion << ", seller " << int(edit));
            catalogue_editor_env env;
            late_answer_editor e;
            const late_target target = r.ask(e, env.home.path());
            // A fatal failure while opening leaves no usable target, so the test stops.
            if (testing::Test::HasFatalFailure())
                return;
            target.edit(edit);
            // Released only after the seller's edit. The answers then arrive, and their events are
            // pumped, before the check.
            platform::release_outcomes_for_tests();
            ASSERT_TRUE(testing_support::wait_for_background_outcomes());
            pump_events();
            target.check(edit);
        }
}
