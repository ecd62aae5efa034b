// The Settings dialog under a display: what an empty store shows, the
// required fields, the conversions OK writes back, the Duration list kept in
// step with "Auction", the surcharge boxes, the feature pages and the
// template preview.
#include "core/settings.h"
#include "platform/filedialog.h"
#include "platform/settingsstore.h"
#include "settings/previewserver.h"
#include "settings/settingsdlg.h"
#include "settings/surchargedlg.h"
#include "support/guitest.h"
#include "support/rawclient.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <functional>
#include <vector>

namespace {

using namespace testing_support;

// Temporary settings, no web views (WebKit is left to the smoke test), and
// the feature pages recorded instead of opened.
struct settings_env {
    // Each settings_env gets its own temporary home for the settings store, so what one test
    // writes is gone before the next test starts.
    temp_home home;
    // Addresses handed to open_browser, in call order; the feature-page test compares the whole
    // list.
    std::vector<wxString> opened;
    settings_env()
    {
        // Both switches are static and shared by every dialog, so the constructor sets them and
        // the destructor puts them back for whichever test runs next.
        settingsdlg::use_web_views = false;
        // The lambda captures this, so the destructor must clear the hook before the struct's
        // vector goes away.
        settingsdlg::open_browser = [this](const wxString& url) { opened.push_back(url); };
    }
    ~settings_env()
    {
        // A test that turns web views on itself, as the smoke tests do after building the env, is
        // put back here as well.
        settingsdlg::use_web_views = true;
        settingsdlg::open_browser = nullptr;
    }
};

// The preview's page as the web view asks for it.
std::string preview_get(int port)
{
    // The token is the path's first segment, as the web view requests it; HTTP/1.0 with a Host
    // header naming the same loopback port, and parse_raw_reply splits the answer.
    return raw_exchange(port, "GET /" + preview_server::token() + "/ HTTP/1.0\r\nHost: 127.0.0.1:" +
                                  std::to_string(port) + "\r\n\r\n");
}

// ShowModal blocks inside its own event loop, so the test's steps cannot simply follow it; act is
// queued to run once that loop turns, and it must end the modal state or run never returns.
int run(settingsdlg& dialog, std::function<void()> act)
{
    // act is captured by value because CallAfter keeps the lambda until the loop reaches it.
    wxTheApp->CallAfter([act] { act(); });
    return dialog.ShowModal();
}

using testing_support::set_check;

// The items of a wxChoice in list order, ready to compare with duration_choices.
wxArrayString choices(wxChoice* list)
{
    return list->GetStrings();
}

TEST(SettingsDialog, AnEmptyStoreShowsTheDefaults)
{
    settings_env env;
    settingsdlg dialog(nullptr);
    EXPECT_EQ(dialog.GetTitle(), "Settings");
    EXPECT_EQ(dialog.GetName(), "dialog");
    EXPECT_EQ(dialog.country->GetStringSelection(), "US");
    EXPECT_EQ(dialog.country->GetCount(), 242u);
    EXPECT_FALSE(dialog.auction->GetValue());
    EXPECT_EQ(dialog.duration->GetStringSelection(), "GTC");
    // Seven durations with Auction unchecked; checking it cuts the list to five, as the auction
    // tests show.
    EXPECT_EQ(dialog.duration->GetCount(), 7u);
    // The domestic and international returns controls follow the same defaults, so one loop checks
    // both triples.
    for (auto [box, list, paid] : {std::tuple{dialog.domestic_returns_box, dialog.domestic_returns, dialog.domestic_paid_by},
                                   std::tuple{dialog.international_returns_box, dialog.international_returns,
                                              dialog.international_paid_by}}) {
        EXPECT_TRUE(box->GetValue());
        EXPECT_EQ(list->GetValue(), "30");
        EXPECT_EQ(paid->GetStringSelection(), "Buyer");
    }
    EXPECT_EQ(dialog.handling_time->GetValue(), "3");
    EXPECT_EQ(dialog.handling_charge->GetValue(), "0.00");
    EXPECT_FALSE(dialog.all_caps->GetValue());
    EXPECT_FALSE(dialog.initial_caps->GetValue());   // "As Written"
    EXPECT_FALSE(dialog.subtitles_on->GetValue());
    EXPECT_FALSE(dialog.min_pictures_box->GetValue());
    EXPECT_EQ(dialog.min_pictures->GetStringSelection(), "1");
    EXPECT_EQ(dialog.restocking_fee->GetStringSelection(), "0");
    EXPECT_EQ(dialog.inventory_number->GetStringSelection(), "eBay Item Number");
    EXPECT_FALSE(dialog.schedule_box->GetValue());
    EXPECT_EQ(dialog.schedule_number->GetValue(), "0");
    EXPECT_EQ(dialog.schedule_unit_list->GetStringSelection(), "seconds");
    for (wxCheckBox* box : {dialog.add_compatibility, dialog.auto_pay, dialog.credit_cards, dialog.best_offer,
                            dialog.global_shipping, dialog.ship_worldwide, dialog.free_shipping,
                            dialog.no_international, dialog.local_pickup, dialog.combined_shipping,
                            dialog.smart_titles})
        EXPECT_FALSE(box->GetValue()) << box->GetLabel();
    // These two show as on and greyed out: the seller sees them but cannot change them.
    for (wxCheckBox* box : {dialog.oem_fitment, dialog.search_by_mpn}) {
        EXPECT_TRUE(box->GetValue());
        EXPECT_FALSE(box->IsEnabled());
    }
    // An empty store shows get_template() in the HTML box; OkWithTheDefaultsStoresThem shows that
    // this welcome text is not stored as a template.
    EXPECT_EQ(dialog.html->GetValue(), get_template());
    EXPECT_EQ(dialog.default_subtitle->GetHint(), "Default Subtitle");
    // weight_surcharge is a value the dialog holds, not a control; from an empty store all bands
    // are zero.
    EXPECT_EQ(dialog.weight_surcharge, surcharge_bands{});

    // It fits the smallest screen it is meant for.
    EXPECT_LE(dialog.GetSize().x, 1280);
    EXPECT_LE(dialog.GetSize().y, 800);
}

TEST(SettingsDialog, FitsA1024By768ScreenWithEveryFieldAndOkInView)
{
    settings_env env;
    // A long address is stored first so the PayPal box is laid out holding it.
    setting::my_paypal.set("accounts.receivable@example-motorcycle-salvage.com");
    settingsdlg dialog(nullptr);
    dialog.Show();
    // Sizing and layout happen in queued events; measuring before they run would see the
    // unlaid-out sizes.
    testing_support::pump_events();
    const wxSize size = dialog.GetSize();
    EXPECT_LE(size.x, 1024);
    EXPECT_LE(size.y, 768);
    // OK lies inside the dialog, outside the scrolling body.
    auto* ok = dynamic_cast<wxButton*>(dialog.FindWindow(wxID_OK));
    // FindWindow by id returns a wxWindow; the cast confirms it is a real button before its
    // rectangle is used.
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(wxRect(dialog.GetClientSize()).Contains(ok->GetRect())) << ok->GetRect().x << "," << ok->GetRect().y;
    // Every control of the body lies inside the body: none is cut at the right.
    wxWindow* body = dialog.FindWindow("settings body");
    ASSERT_NE(body, nullptr);
    const wxRect inside(body->GetClientSize());
    // Only the body's direct children are checked; a control inside a nested panel counts through
    // its panel's rectangle.
    for (wxWindow* child : body->GetChildren()) {
        const wxRect at = child->GetRect();
        EXPECT_TRUE(inside.Contains(at)) << child->GetClassInfo()->GetClassName() << " " << child->GetLabel()
                                         << " at " << at.x << "," << at.y << " " << at.width << "x" << at.height;
    }
    // The PayPal box shows an address of ordinary length whole.
    EXPECT_GE(dialog.paypal->GetSize().x, dialog.paypal->GetTextExtent("accounts.receivable@example.com").x);
    // Hidden again before the dialog is destroyed at the end of the scope.
    dialog.Hide();
}

TEST(SettingsDialog, OkWritesTheSettingsFileOnceWithUseSalvagedesk)
{
    settings_env env;
    set_my_paypal("pay@example.com");
    // The folder is everything before the last '/', so "/h/conf/settings" gives "/h/conf" and the
    // file name compared below is "settings".
    const std::string path = platform::settings_file_path();
    const std::string folder = path.substr(0, path.rfind('/'));
    // Non-blocking, so read returns -1 once the queue is empty and the counting loop ends instead
    // of waiting.
    const int watch = ::inotify_init1(IN_NONBLOCK);
    // The temporary file's move away is watched as well: without it the
    // system would merge the identical moves onto the file into one event.
    ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_MOVED_FROM | IN_MOVED_TO), 0);
    // Counts IN_MOVED_TO events naming the settings file and drains the queue, so each call counts
    // only what happened since the one before.
    const auto settings_file_renames = [&] {
        int renames = 0;
        // Aligned for inotify_event so the header can be read in place from the buffer.
        alignas(inotify_event) char buffer[4096];
        // Reads until the queue is empty; one read can return several records.
        for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                // Events for entries in a watched folder carry the entry's name, hence len > 0;
                // the substring after the folder and its slash is the bare file name.
                renames += (e->mask & IN_MOVED_TO) && e->len > 0 && path.substr(folder.size() + 1) == e->name;
                // Each record is the fixed header followed by len bytes of name, so the next one
                // starts after both.
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        return renames;
    };
    settingsdlg dialog(nullptr);
    ASSERT_NE(dialog.use_salvagedesk, nullptr);
    EXPECT_EQ(dialog.use_salvagedesk->GetLabel(), "Use Salvagedesk");
    EXPECT_FALSE(dialog.use_salvagedesk->GetValue());
    settings_file_renames();   // what opening wrote
    // The drain just before drops the renames caused by opening, so the count that follows covers
    // only what OK does.
    run(dialog, [&] {
        dialog.postal_code->SetValue("12345");
        set_check(dialog.use_salvagedesk, true);
        dialog.EndModal(wxID_OK);
    });
    // One rename onto the file: both changed settings went out in a single write.
    EXPECT_EQ(settings_file_renames(), 1);
    ::close(watch);
    // -1 is the answer for an absent key, as the test where nothing is written relies on; 1 shows
    // the box's checked state stored.
    EXPECT_EQ(read_registry_dword("Use Salvagedesk", -1), 1);
    EXPECT_EQ(read_registry_string("My Postal Code"), "12345");
    // A fresh dialog reads the store again, so its checked box proves the value round-trips.
    settingsdlg again(nullptr);
    EXPECT_TRUE(again.use_salvagedesk->GetValue());
}

TEST(SettingsDialog, OkWithTheDefaultsStoresThem)
{
    settings_env env;
    settingsdlg dialog(nullptr);
    run(dialog, [&] {
        dialog.paypal->SetValue("pay@example.com");
        dialog.postal_code->SetValue("12345");
        dialog.EndModal(wxID_OK);
    });
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_EQ(get_my_paypal(), "pay@example.com");
    EXPECT_EQ(read_registry_string("Country"), "US");
    // The store keeps the opposite of the Auction box: 1 here with Auction unchecked, and 0 when
    // Auction is checked in the conversion test.
    EXPECT_EQ(read_registry_dword("Buy It Now", -1), 1);
    // The default selection "GTC" is stored as 0.
    EXPECT_EQ(read_registry_dword("Duration", -1), 0);
    EXPECT_EQ(read_registry_dword("Domestic Returns Within", -1), 30);
    // The "Buyer" selection is stored as 1.
    EXPECT_EQ(read_registry_dword("International Returns Paid By Buyer", -1), 1);
    EXPECT_EQ(read_registry_dword("Dispatch Time", -1), 3);
    // The handling charge is kept in cents: "0.00" gives 0, and "19.99" reads back from 1999.
    EXPECT_EQ(read_registry_dword("Handling Charge", -1), 0);
    // 0 because min_pictures_box is unchecked, even though the list shows "1".
    EXPECT_EQ(read_registry_dword("Min Pictures", -1), 0);
    EXPECT_EQ(read_registry_dword("Title Caps", -1), 0);
    EXPECT_EQ(read_registry_dword("Incremental Inventory", -1), 0);
    EXPECT_EQ(read_registry_dword("Subtitiles", -1), 0);
    // The welcome page shown while no template is chosen is not one: OK on a
    // fresh store leaves "Template" unset.
    EXPECT_EQ(read_registry_string("Template"), "");
    // Nine bands, each written with six decimals, all zero from an empty store.
    EXPECT_EQ(read_registry_string("Weight Surcharge"),
              "0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000");
    // A template the seller typed is stored.
    settingsdlg again(nullptr);
    // This second dialog opens from what the first one stored, with the same template check
    // applied to a typed template.
    run(again, [&] {
        again.html->SetValue("<p>mine $DESCRIPTION</p>");
        again.EndModal(wxID_OK);
    });
    EXPECT_EQ(read_registry_string("Template"), "<p>mine $DESCRIPTION</p>");
}

TEST(SettingsDialog, RequiredFieldsKeepTheDialogOpenAndWriteNothing)
{
    settings_env env;
    settingsdlg dialog(nullptr);
    std::vector<bool> still_open;
    std::vector<std::string> messages;
    run(dialog, [&] {
        box_recorder boxes;   // answers the message boxes, not the dialog itself
        dialog.first_name->SetValue("Ann");
        // Each EndModal(wxID_OK) runs the required-field check: a missing field shows one message
        // and leaves the dialog modal.
        dialog.EndModal(wxID_OK);   // both empty: PayPal is asked for first
        still_open.push_back(dialog.IsModal());
        dialog.paypal->SetValue("pay@example.com");
        dialog.EndModal(wxID_OK);
        still_open.push_back(dialog.IsModal());
        dialog.postal_code->SetValue(" ");   // blanks pass
        dialog.paypal->SetValue("");
        dialog.EndModal(wxID_OK);
        still_open.push_back(dialog.IsModal());
        EXPECT_EQ(dialog.first_name->GetValue(), "Ann");   // the edits stay
        messages = boxes.boxes;
        dialog.EndModal(wxID_CANCEL);
    });
    // All three attempts were refused, so the dialog stayed modal each time.
    EXPECT_EQ(still_open, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(messages, (std::vector<std::string>{"Message: PayPal is required.", "Message: Postal code is required.",
                                                     "Message: PayPal is required."}));
    EXPECT_EQ(dialog.GetReturnCode(), wxID_CANCEL);
    EXPECT_EQ(read_registry_string("First Name"), "");
    // -1 means the key was never written: no part of the refused OKs reached the store.
    EXPECT_EQ(read_registry_dword("Duration", -1), -1);
    EXPECT_EQ(read_registry_string("Weight Surcharge"), "");
}

TEST(SettingsDialog, StoredValuesAreConvertedBothWays)
{
    settings_env env;
    set_my_paypal("pay@example.com");
    set_my_postal_code("12345");
    // 7 loads as all caps; after OK it is written back as 2.
    write_registry_dword("Title Caps", 7);
    write_registry_dword("Buy It Now", 0);   // "Auction" checked
    // 30 is not among the five auction lengths, so nothing is selected and OK stores 0.
    write_registry_dword("Duration", 30);    // not an auction length
    // 5 matches no entry in the fee list, so none is selected and OK stores 0.
    write_registry_dword("Restocking Fee", 5);
    // The value comes first and the key second, as the later read of "Country" shows; "XX" is not
    // a listed code, so none is selected and OK stores an empty string.
    write_registry_string("XX", "Country");
    // 90 seconds are shown as 1 minute, whole units only, and OK stores 1 × 60 = 60.
    write_registry_dword("Schedule Time", 90);
    // 1999 cents show as "19.99" and are stored back unchanged.
    write_registry_dword("Handling Charge", 1999);
    write_registry_dword("Min Pictures", 4);
    // 0 days leaves the returns box unchecked while the list shows "14"; OK stores 0 again.
    write_registry_dword("Domestic Returns Within", 0);
    write_registry_dword("Domestic Returns Paid By Buyer", 0);
    write_registry_dword("Incremental Inventory", 5);
    // Fields that are empty or not numbers read as 0, and missing bands are filled to nine: 1,
    // 2.5, then seven zeros.
    write_registry_string("1,2.5,,x", "Weight Surcharge");
    // A quote, a '<' and an '&' check that the value is kept as typed, with no escaping, when no
    // builder page is there to read.
    write_registry_string("a\"b<c&d", "My Image");
    settingsdlg dialog(nullptr);
    EXPECT_TRUE(dialog.all_caps->GetValue());
    EXPECT_TRUE(dialog.auction->GetValue());
    EXPECT_EQ(dialog.duration->GetCount(), 5u);
    // wxNOT_FOUND: an empty selection, which OK stores as the fallback value.
    EXPECT_EQ(dialog.duration->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(dialog.restocking_fee->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(dialog.country->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(dialog.schedule_number->GetValue(), "1");
    EXPECT_EQ(dialog.schedule_unit_list->GetStringSelection(), "minutes");
    EXPECT_EQ(dialog.handling_charge->GetValue(), "19.99");
    EXPECT_TRUE(dialog.min_pictures_box->GetValue());
    EXPECT_EQ(dialog.min_pictures->GetStringSelection(), "4");
    EXPECT_FALSE(dialog.domestic_returns_box->GetValue());
    EXPECT_EQ(dialog.domestic_returns->GetValue(), "14");
    EXPECT_EQ(dialog.domestic_paid_by->GetStringSelection(), "Seller");
    EXPECT_EQ(dialog.weight_surcharge, (surcharge_bands{1_usd, 2.5_usd, 0_usd, 0_usd, 0_usd, 0_usd, 0_usd, 0_usd, 0_usd}));
    run(dialog, [&] {
        dialog.initial_caps->SetValue(false);
        dialog.EndModal(wxID_OK);
    });
    EXPECT_EQ(read_registry_dword("Title Caps", -1), 2);
    EXPECT_EQ(read_registry_dword("Duration", -1), 0);
    EXPECT_EQ(read_registry_dword("Buy It Now", -1), 0);
    EXPECT_EQ(read_registry_dword("Restocking Fee", -1), 0);
    EXPECT_EQ(read_registry_string("Country"), "");
    EXPECT_EQ(read_registry_dword("Schedule Time", -1), 60);
    EXPECT_EQ(read_registry_dword("Handling Charge", -1), 1999);
    EXPECT_EQ(read_registry_dword("Min Pictures", -1), 4);
    EXPECT_EQ(read_registry_dword("Domestic Returns Within", -1), 0);
    EXPECT_EQ(read_registry_dword("Domestic Returns Paid By Buyer", -1), 0);
    EXPECT_EQ(read_registry_dword("Incremental Inventory", -1), 5);   // not offered: left alone
    // Without a builder page to read, the stored values stay.
    EXPECT_EQ(read_registry_string("My Image"), "a\"b<c&d");
    EXPECT_EQ(read_registry_string("Weight Surcharge"),
              "1.000000,2.500000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000");

    // The next opening shows "US" again; "Cu" is its own entry.
    write_registry_string("Cu", "Country");
    settingsdlg again(nullptr);
    EXPECT_EQ(again.country->GetStringSelection(), "Cu");
    // The case-sensitive search finds "CU" one place before the selected "Cu", so the two codes
    // are separate neighbouring entries.
    EXPECT_EQ(again.country->GetSelection() - 1, again.country->FindString("CU", true));
}

TEST(SettingsDialog, TypedValuesAreReadAsNumbersAndClamped)
{
    settings_env env;
    set_my_paypal("p");
    set_my_postal_code("1");
    settingsdlg dialog(nullptr);
    run(dialog, [&] {
        // "0.29" becomes 29 cents.
        dialog.handling_charge->SetValue("0.29");
        // Only the leading number is read: "5 days" gives 5.
        dialog.handling_time->SetValue("5 days");
        dialog.schedule_box->SetValue(true);
        // 1000000 days is 86,400,000,000 seconds, past 2147483647, so the stored value is clamped
        // to that maximum.
        dialog.schedule_number->SetValue("1000000");
        dialog.schedule_unit_list->SetStringSelection("days");
        // "45 or so" is read as 45, the same way as the handling time.
        dialog.domestic_returns->SetValue("45 or so");
        // With its box unchecked, Min Pictures is stored as 0 whatever the list shows.
        dialog.min_pictures_box->SetValue(false);
        dialog.min_pictures->SetStringSelection("12");
        dialog.EndModal(wxID_OK);
    });
    EXPECT_EQ(read_registry_dword("Handling Charge", -1), 29);
    EXPECT_EQ(read_registry_dword("Dispatch Time", -1), 5);
    EXPECT_EQ(read_registry_dword("Schedule Time", -1), 2147483647);
    EXPECT_EQ(read_registry_dword("Domestic Returns Within", -1), 45);
    EXPECT_EQ(read_registry_dword("Min Pictures", -1), 0);
}

TEST(SettingsDialog, AuctionKeepsTheDurationChoicesInStep)
{
    settings_env env;
    settingsdlg dialog(nullptr);
    // "30 days" is picked in the full seven-item list before Auction is checked.
    dialog.duration->SetStringSelection("30 days");
    set_check(dialog.auction, true);
    // Checking Auction leaves five lengths; "30 days" is not among them, so the selection moves to
    // "7 days".
    EXPECT_EQ(dialog.duration->GetCount(), 5u);
    EXPECT_EQ(dialog.duration->GetStringSelection(), "7 days");
    // Unchecking puts the full list back and keeps "7 days", which both lists contain.
    set_check(dialog.auction, false);
    EXPECT_EQ(choices(dialog.duration), duration_choices(false));
    EXPECT_EQ(dialog.duration->GetStringSelection(), "7 days");
}

TEST(SettingsDialog, CancelWritesNothing)
{
    settings_env env;
    settingsdlg dialog(nullptr);
    run(dialog, [&] {
        dialog.paypal->SetValue("p");
        dialog.postal_code->SetValue("1");
        dialog.html->SetValue("<p>edited</p>");
        // The surcharge change is made only in the dialog's own bands, so Cancel must leave
        // "Weight Surcharge" unset as well.
        dialog.weight_surcharge[0] = 5_usd;
        dialog.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(read_registry_string("My PayPal"), "");
    EXPECT_EQ(read_registry_string("Template"), "");
    EXPECT_EQ(read_registry_string("Weight Surcharge"), "");
}

TEST(SettingsDialog, FeaturePagesOpenOnlyWebAddresses)
{
    settings_env env;
    // The feature path is appended to the stored server address, which is read again on each call.
    write_registry_string("http://maker.example", "Server URL");
    settingsdlg dialog(nullptr);
    dialog.open_feature_page("/smart-titles");
    // A file: address is refused, so only the first call reaches open_browser.
    write_registry_string("file:///etc", "Server URL");
    dialog.open_feature_page("/smart-titles");
    EXPECT_EQ(env.opened, (std::vector<wxString>{"http://maker.example/smart-titles"}));
}

TEST(SettingsDialog, SurchargeBoxesShowAndReturnTheAmounts)
{
    settings_env env;
    surcharge_bands weight{0_usd, 12.5_usd, 0_usd, 0_usd, 0_usd, 0_usd, 0_usd, 0_usd, 0_usd};
    surcharge_bands size{};
    // The dialog writes into the caller's weight and size arrays, as the checks after
    // TransferDataFromWindow show.
    surchargedlg dialog(nullptr, weight, size);
    dialog.TransferDataToWindow();
    // A zero band shows as an empty box; 12.5 is shown without trailing zeros.
    EXPECT_EQ(dialog.weight_boxes[0]->GetValue(), "");
    EXPECT_EQ(dialog.weight_boxes[1]->GetValue(), "12.5");
    // An emptied box is read as 0.
    dialog.weight_boxes[1]->SetValue("");
    // A dollar sign and a thousands separator are accepted, so "$1,500.25" reads as 1500.25.
    dialog.size_boxes[8]->SetValue("$1,500.25");
    ASSERT_TRUE(dialog.TransferDataFromWindow());
    EXPECT_EQ(weight[1], 0_usd);
    EXPECT_EQ(size[8], 1500.25_usd);
    dialog.TransferDataToWindow();
    // Shown back plainly, without the sign or separator.
    EXPECT_EQ(dialog.size_boxes[8]->GetValue(), "1500.25");
}

// A surcharge is 0 or more: anything else in any box is refused with the
// box's message and the bands stay as they were.
TEST(SettingsDialog, SurchargeBoxesRefuseWhatIsNoCharge)
{
    settings_env env;
    // The upper bound is 2147483647 cents written in dollars, the same maximum the schedule clamp
    // reaches.
    const std::string range = "Surcharge must be 0 or more and at most 21474836.47.";
    const struct {
        const char* text;
        std::string message;   // empty: taken
    } rows[] = {
        {"-5", range}, {"-0.01", range}, {"21474836.48", range}, {"abc", "Surcharge is invalid."},
        {"0", ""},     {"21474836.47", ""},
    };
    for (const auto& r : rows) {
        // Boxes 0–8 are the weight bands and 9–17 the size bands; box % 9 picks the band in either
        // array.
        for (int box = 0; box < 18; ++box) {
            SCOPED_TRACE(std::string(r.text) + " in box " + std::to_string(box));
            surcharge_bands weight{};
            surcharge_bands size{};
            // Every band starts at 7 so a refused entry can be shown to leave its band untouched.
            weight.fill(7_usd);
            size.fill(7_usd);
            surchargedlg dialog(nullptr, weight, size);
            dialog.TransferDataToWindow();
            (box < 9 ? dialog.weight_boxes[box] : dialog.size_boxes[box - 9])->SetValue(r.text);
            testing_support::box_recorder boxes(true);
            // Validate runs first and && stops on refusal, so a refused box never reaches
            // TransferDataFromWindow.
            const bool taken = dialog.Validate() && dialog.TransferDataFromWindow();
            EXPECT_EQ(taken, r.message.empty());
            if (r.message.empty()) {
                EXPECT_TRUE(boxes.boxes.empty());
                continue;
            }
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_NE(boxes.boxes[0].find(r.message), std::string::npos) << boxes.boxes[0];
            // Both arrays keep their 7 in that band: a refusal changes nothing.
            EXPECT_EQ(weight[box % 9], 7_usd);
            EXPECT_EQ(size[box % 9], 7_usd);
        }
    }
}

TEST(SettingsDialog, EachOpeningServesItsTemplateAndPageChangesServeTheEdit)
{
    settings_env env;
    set_template("<p>stored</p>");
    {
        settingsdlg dialog(nullptr);
        // The preview server runs and has an address even with web views off.
        ASSERT_NE(dialog.preview_address, "");
        EXPECT_EQ(parse_raw_reply(preview_get(preview_port())).body, "<p>stored</p>");
        dialog.html->SetValue("<p>edited</p>");
        // Changing notebook page serves the HTML box's current text, so the next request returns
        // the edit.
        dialog.notebook->SetSelection(1);   // leaving "Preview" serves the edit
        EXPECT_EQ(parse_raw_reply(preview_get(preview_port())).body, "<p>edited</p>");
        // Chosen or loaded bytes reach the HTML text decoded, line ends mended.
        dialog.make_template_current("caf\xe9\r\n");
        // The lone byte that is not UTF-8 arrives as the character whose UTF-8 form is the two
        // bytes expected, and "\r\n" becomes "\n".
        EXPECT_EQ(dialog.html->GetValue(), wxString::FromUTF8("caf\xc3\xa9\n"));
    }
    // The server keeps its port across openings; the second dialog serves the stored template,
    // since the first never pressed OK.
    const int port = preview_port();
    settingsdlg second(nullptr);   // the edit was cancelled: not shown again
    EXPECT_EQ(preview_port(), port);
    EXPECT_EQ(parse_raw_reply(preview_get(port)).body, "<p>stored</p>");
}

// Answers the sub-dialogs: the watermark question with a chosen button, the
// file dialog with Cancel, a text entry with OK and a text; keeps the titles.
class answers : public wxModalDialogHook {
public:
    // Return code given to any message dialog; the default answers No.
    int question = wxID_NO;
    // Text placed into any text entry dialog before it is answered with OK.
    wxString entry_text;
    std::vector<std::string> titles;
    // Registered for the object's lifetime only, so a hook in an inner scope stops answering when
    // the scope ends.
    answers() { Register(); }
    ~answers() override { Unregister(); }

protected:
    // Any value other than wxID_NONE ends the dialog at once with that code, without showing it.
    int Enter(wxDialog* dialog) override
    {
        titles.push_back(dialog->GetTitle().utf8_string());
        if (auto* files = dynamic_cast<wxFileDialog*>(dialog)) {
            titles.back() = files->GetMessage().utf8_string();   // GTK keeps the title there
            EXPECT_EQ(files->GetWildcard(), platform::image_files_wildcard());
        }
        if (dynamic_cast<wxMessageDialog*>(dialog))
            return question;
        if (auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog)) {
            // The entry's starting text is added in brackets so a test can see what the dialog
            // opened with.
            titles.back() += " [" + entry->GetValue().utf8_string() + "]";
            entry->SetValue(entry_text);
            return wxID_OK;
        }
        // Everything else, file dialogs included, is cancelled.
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

TEST(SettingsDialog, WatermarkIsChangedOrClearedAtOnce)
{
    settings_env env;
    settingsdlg dialog(nullptr);
    wxCommandEvent click;
    {
        answers a;   // nothing stored: straight to the file dialog, cancelled
        dialog.on_watermark(click);
        EXPECT_EQ(a.titles, (std::vector<std::string>{"Select a file"}));
    }
    write_registry_string("/pictures/mark.png", "Watermark");
    {
        answers a;
        a.question = wxID_YES;   // "Change", then the file dialog cancelled
        dialog.on_watermark(click);
        EXPECT_EQ(a.titles, (std::vector<std::string>{"Partwright", "Select a file"}));
        EXPECT_EQ(read_registry_string("Watermark"), "/pictures/mark.png");
        // Cancel on the question also leaves the stored watermark as it was.
        a.question = wxID_CANCEL;
        dialog.on_watermark(click);
        EXPECT_EQ(read_registry_string("Watermark"), "/pictures/mark.png");
        a.question = wxID_NO;    // "Clear": no file dialog
        a.titles.clear();
        dialog.on_watermark(click);
        EXPECT_EQ(a.titles, (std::vector<std::string>{"Partwright"}));
        // Clearing takes effect in the store at once, without OK on Settings.
        EXPECT_EQ(read_registry_string("Watermark"), "");
    }
}

TEST(SettingsDialog, CheckoutInstructionsAndPolicyKeepTheirLines)
{
    settings_env env;
    settingsdlg dialog(nullptr);
    wxCommandEvent click;
    answers a;
    // Two lines, to check that the line break survives storing and reopening.
    a.entry_text = "Pay within 3 days.\nPickup on Fridays.";
    dialog.on_checkout_instructions(click);
    a.entry_text = "No returns on electrics.";
    dialog.on_return_policy(click);
    a.entry_text = "changed";
    dialog.on_checkout_instructions(click);   // opens with the stored lines
    // The bracketed starting text shows that both stored lines came back.
    EXPECT_EQ(a.titles.back(), "Partwright [Pay within 3 days.\nPickup on Fridays.]");
    // Written when its own entry dialog is answered, not when Settings closes.
    EXPECT_EQ(read_registry_string("Return Policy"), "No returns on electrics.");
}

// WebKit smoke test: the builder page shows stored values whole, OK stores
// what its inputs hold, and the preview loads the server's address.
TEST(SettingsDialog, BuilderInputsAndPreviewInAWebView)
{
    settings_env env;
    // Turned on after the env is built; the env's destructor turns it back on in any case.
    settingsdlg::use_web_views = true;
    set_my_paypal("p");
    set_my_postal_code("1");
    write_registry_string("a\"b<c&d", "My Image");
    write_registry_string("old video", "Video");
    settingsdlg dialog(nullptr);
    // Built without them: the dialog never waits for the web engine to show.
    EXPECT_EQ(dialog.builder, nullptr);
    EXPECT_EQ(dialog.preview, nullptr);
    dialog.Show();
    // They come once the dialog is on screen.
    ASSERT_TRUE(wait_until([&] { return dialog.builder && dialog.preview; }));
    wxString shown;
    wxLogNull quiet;   // scripts run before the page is there fail
    // Retries until the builder is idle and the script returns a value; the longer wait allows the
    // web engine to start.
    ASSERT_TRUE(wait_until([&] {
        return !dialog.builder->is_busy() &&
               dialog.builder->run_script("document.getElementById('myimg').value", &shown) && !shown.empty();
    }, 30000));
    EXPECT_EQ(shown, "a\"b<c&d");
    // Characters that need escaping are put into the video input so OK must store them as typed.
    EXPECT_TRUE(dialog.builder->run_script("document.getElementById('video').value='v<1>&\"'"));
    EXPECT_TRUE(wait_until([&] { return dialog.preview->current_url() == dialog.preview_address; }));
    dialog.Hide();
    // Hidden first, then shown modally so that EndModal(wxID_OK) runs the path that reads the
    // builder's inputs and stores them.
    run(dialog, [&] { dialog.EndModal(wxID_OK); });
    // The stored image value comes back unchanged, with no escaping added by the page.
    EXPECT_EQ(read_registry_string("My Image"), "a\"b<c&d");
    EXPECT_EQ(read_registry_string("Video"), "v<1>&\"");
}

// A template is outside input: chosen or loaded, it runs with the preview
// server's origin, never with eBay's.
TEST(SettingsDialog, AChosenTemplateRunsWithThePreviewOriginNotEbays)
{
    settings_env env;
    settingsdlg::use_web_views = true;
    settingsdlg dialog(nullptr);
    dialog.Show();
    // Chosen before the web views are there: the preview shows it when it comes.
    dialog.make_template_current("<p id=\"chosen\">chosen</p>");
    ASSERT_TRUE(wait_until([&] { return dialog.preview != nullptr; }));
    wxLogNull quiet;   // scripts run before the page is there fail
    wxString seen;
    // The script returns an empty string until the chosen element is on the page, so the wait
    // keeps retrying; then it returns the origin and the cookies in brackets.
    ASSERT_TRUE(wait_until([&] {
        return !dialog.preview->is_busy() &&
               dialog.preview->run_script(
                   "document.getElementById('chosen') ? location.origin + ' [' + document.cookie + ']' : ''", &seen) &&
               !seen.empty();
    }, 30000));
    // The origin is the loopback preview server at its port, and the empty brackets show no
    // cookies.
    EXPECT_EQ(seen, wxString::Format("http://127.0.0.1:%d []", preview_port()));
    EXPECT_EQ(dialog.preview->current_url(), dialog.preview_address);
    dialog.Hide();
}

}

