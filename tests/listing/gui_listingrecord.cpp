// The listing record on real forms: what the seller typed goes through the
// assembly into the eBay item and its history record, and a form opened from
// that record ("Try again") shows it again. A field declared only here, in
// the test, takes the same road.
#include "core/settings.h"
#include "core/textutil.h"
#include "ebay/item.h"
#include "ebay/listingrecord.h"
#include "core/moneytext.h"
#include "listing/assemblelisting.h"
#include "listing/listingformpanel.h"
#include "listing/shippingsection.h"
#include "listing/uploadsteps.h"
#include "platform/settingsstore.h"
#include "settings/historyrecords.h"
#include "support/ebayreplies.h"
#include "support/guitest.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/frame.h>
#include <wx/textctrl.h>

#include <functional>

namespace {

struct record_env {
    testing_support::temp_home home;
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "record", wxDefaultPosition, wxSize(1280, 800));
    model vehicle;
    part templ;
    std::int64_t now = 1'800'000'000;
    std::string description;   // the description box's text at the last Next

    record_env()
    {
        set_my_paypal("seller@example.com");
        set_my_postal_code("97201");
        set_ebay_details(testing_support::ebay_reply("trading/GeteBayDetails.xml"));
        vehicle.make = "Honda";
        vehicle.ranges = {modelrange{"CBR600RR", "", 2005, 2006}};
        templ.title = "Front Fender";
        templ.category = "33596";
        templ.group = "Boat";   // no fitment button, no lookups
        frame->Show();
    }
    ~record_env()
    {
        frame->Destroy();
        testing_support::pump_events();
    }

    listing_form_panel* new_form()
    {
        listing_page_services s;
        s.condition_values = [] { return std::map<int, std::string>{{3000, "Used"}}; };
        s.store_categories = [] { return std::map<wxString, std::string>{}; };
        s.under_6747 = [](const std::string&) { return false; };
        auto* form = new listing_form_panel(frame, "Honda CBR600RR Front Fender", "Clean fender", templ, vehicle, {},
                                            "Used", s, {});
        frame->Layout();
        return form;
    }

    static listing_services assembly_services()
    {
        listing_services s;
        s.lookup_fitment = [](const std::set<wxString>&) { return std::set<fitmentrow>{}; };
        s.condition_values = [] { return std::map<int, std::string>{{3000, "Used"}}; };
        s.store_categories = [] { return std::map<wxString, std::string>{}; };
        s.needs_upc = [](const std::string&) { return false; };
        s.upc_unavailable_text = [] { return std::string(); };
        s.shipping_services_of = [] {
            shippingservice ground;
            ground.service = "UPSGround";
            ground.description = "UPS Ground";
            ground.flat = ground.calculated = true;
            return shipping_services{{"NONE", {ground}}};
        };
        s.confirm_free_international = [] { return true; };
        s.tell_stock_number = [](const std::string&) {};
        s.now = [] { return std::time_t(1000); };
        return s;
    }

    // Next on the form: the listing, or a failure with the stop's message.
    ebay::item assemble(const listing_form_panel& form)
    {
        listing_inputs in;
        in.form = form.values();
        in.shipping.domestic = {{"UPS Ground", "12.99", {}}};
        in.condition = "Used";
        description = in.form.field(listing_fields::description).utf8_string();
        listing_result r = assemble_listing(in, vehicle, templ, assembly_services());
        if (auto* stop = std::get_if<listing_stop>(&r)) {
            ADD_FAILURE() << "stopped: " << stop->message;
            return {};
        }
        return std::get<listing>(r).item;
    }

    // The item's history record as "Try again" reads it; the upload keeps the
    // description box's text beside the item.
    history_listing record_of(const ebay::item& it, std::string* key = nullptr)
    {
        const std::string written = write_history_record(now++, upload_copies{it, vehicle, templ, description});
        if (key)
            *key = written;
        const std::optional<history_listing> r = read_history_listing(written.substr(written.find('\\') + 1));
        EXPECT_TRUE(r);
        return r ? *r : history_listing{};
    }
};

void type_into(listing_form_panel& form, const listing_field& field, const wxString& text)
{
    wxWindow* control = form.control_of(field);
    ASSERT_NE(control, nullptr) << field.name;
    if (auto* check = dynamic_cast<wxCheckBox*>(control))
        check->SetValue(text == "1");
    else if (auto* box = dynamic_cast<wxTextCtrl*>(control))
        box->SetValue(text);
    else
        ADD_FAILURE() << field.name << ": neither a text box nor a check box";
}

}

// Each field comes back in a form opened from its record (money as the seller
// sees it: two decimals); the SKU is kept as its parts join.
TEST(ListingRecord, EachFieldComesBackInAFormOpenedFromItsRecord)
{
    namespace lf = listing_fields;
    const struct typed {
        const listing_field* field;
        const char* text;
        const char* shown_again;   // null: the record does not keep it
    } fixed_price[] = {
        {&lf::bin_price, "49.99", "49.99"}, {&lf::quantity, "3", "3"},          {&lf::best_offer, "1", "1"},
        {&lf::length, "1,200", "1200"},    {&lf::width, "8", "8"},             {&lf::depth, "6", "6"},
        {&lf::weight_major, "3", "3"},      {&lf::weight_minor, "4", "4"},
        {&lf::title, "Honda CBR600RR Front Fender Black", "Honda CBR600RR Front Fender Black"},
        {&lf::description, "Scratch on\nthe left", "Scratch on\nthe left"},
        {&lf::batch_name, "B1", nullptr},   {&lf::stock_location, "Shelf 7", nullptr},
        {&lf::stock_number, "42", nullptr},
    },
      auction[] = {
          {&lf::start_price, "19.5", "19.50"}, {&lf::bin_price, "0", "0.00"}, {&lf::best_offer, "0", "0"},
          {&lf::quantity, "1", "1"},          {&lf::batch_name, "", nullptr}, {&lf::stock_location, "Bin 3", nullptr},
          {&lf::stock_number, "", nullptr},
      };
    const struct {
        const char* what;
        int buy_it_now_setting;
        std::vector<typed> fields;
        const char* label;   // the SKU the record keeps
    } cases[] = {{"fixed price", 1, {std::begin(fixed_price), std::end(fixed_price)}, "B1 Shelf 7 42"},
                 {"auction", 0, {std::begin(auction), std::end(auction)}, "Bin 3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        record_env env;
        setting::buy_it_now.set(c.buy_it_now_setting);
        listing_form_panel* form = env.new_form();
        for (const typed& t : c.fields)
            type_into(*form, *t.field, t.text);
        ebay::item sent = env.assemble(*form);
        const history_listing record = env.record_of(sent);
        EXPECT_EQ(record.fields.text(lf::sku), c.label);

        listing_form_panel* again = env.new_form();
        again->restore(record);
        const listing_form shown = again->values();
        for (const typed& t : c.fields)
            if (t.shown_again) {
                EXPECT_EQ(shown.field(*t.field), t.shown_again) << t.field->name;
            }
        const shipping_rows shipping = again->shipping()->rows();
        ASSERT_FALSE(shipping.domestic.empty());
        EXPECT_EQ(shipping.domestic[0].rate, "12.99");
        EXPECT_NE(shipping.domestic[0].service.Find("UPS Ground"), wxNOT_FOUND);
        // Nothing is shown that the form did not have: a fixed price has no start price.
        EXPECT_EQ(shown.has(lf::start_price), c.buy_it_now_setting == 0);
    }
}

// An amount keeps its cents from the Price box to the AddItem body, the
// history record and a form opened from it again, for every amount the box
// takes; the form shows it with two decimals, which reads back the same.
TEST(ListingRecord, AmountsKeepTheirCentsFromTheBoxToEbayAndBack)
{
    namespace lf = listing_fields;
    const struct {
        const char* typed;
        const char* sent;     // AddItem's StartPrice
        int cents;            // the record's
        const char* shown;    // the form opened from the record
    } amounts[] = {
        {"0.01", "0.01", 1, "0.01"},
        {"12,345.67", "12345.67", 1234567, "12345.67"},
        {"1500000", "1500000", 150000000, "1500000.00"},
        {"21474836.47", "21474836.47", 2147483647, "21474836.47"},
    };
    for (const auto& a : amounts) {
        SCOPED_TRACE(a.typed);
        record_env env;
        setting::buy_it_now.set(1);
        listing_form_panel* form = env.new_form();
        type_into(*form, lf::bin_price, a.typed);
        const ebay::item sent = env.assemble(*form);
        const std::string xml = ebay::item_xml(sent);
        EXPECT_NE(xml.find(std::string("<StartPrice>") + a.sent + "</StartPrice>"), std::string::npos) << xml;
        std::string key;
        const history_listing record = env.record_of(sent, &key);
        const std::optional<platform::reg_value> kept = platform::reg_get(key, "bin price");
        ASSERT_TRUE(kept);
        EXPECT_EQ(static_cast<std::int32_t>(kept->dword), a.cents);
        listing_form_panel* again = env.new_form();
        again->restore(record);
        const wxString shown = again->values().field(lf::bin_price);
        EXPECT_EQ(shown, a.shown);
        EXPECT_EQ(money_value(shown.utf8_string()), money::from_cents(a.cents));
    }
}

// A field is one declaration: its name, its history key and its conversions.
// Declared here alone, it gets a box on the form, reaches eBay as an item
// specific, is kept in the history record and shows again in a relisted form.
TEST(ListingRecord, AFieldDeclaredOnceReachesTheItemTheRecordAndARelistedForm)
{
    record_env env;
    {
        const scoped_listing_field note(
            {"Core Charge", "core charge", listing_field::kept_as::text,
             [](const wxString& text, ebay::item& it) {
                 if (!text.empty())
                     it.specifics["Core Charge"].insert(to_utf8(text));
             },
             [](const ebay::item& it) -> std::optional<kept_value> {
                 auto found = it.specifics.find("Core Charge");
                 if (found == it.specifics.end() || found->second.empty())
                     return std::nullopt;
                 return wxString::FromUTF8(*found->second.begin());
             },
             [](const kept_value& kept) -> std::optional<wxString> { return std::get<wxString>(kept); }});
        listing_form_panel* form = env.new_form();
        type_into(*form, listing_fields::bin_price, "49.99");
        type_into(*form, note.field(), "$25 & return");
        const ebay::item it = env.assemble(*form);

        const std::string xml = ebay::item_xml(it);
        EXPECT_NE(xml.find("<Name>Core Charge</Name>\n      <Value>$25 &amp; return</Value>"), std::string::npos)
            << xml;

        std::string key;
        const history_listing record = env.record_of(it, &key);
        const std::optional<platform::reg_value> kept = platform::reg_get(key, "core charge");
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->text, "$25 & return");

        listing_form_panel* again = env.new_form();
        again->restore(record);
        EXPECT_EQ(again->values().field(note.field()), "$25 & return");
        EXPECT_EQ(again->values().field(listing_fields::bin_price), "49.99");
    }
    // Without the declaration, forms have no such box.
    EXPECT_FALSE(env.new_form()->values().fields.count("Core Charge"));
}

// A form whose store categories cannot be read is not built; what it made
// until then goes with it (the leak checker of the test build sees the rest).
TEST(ListingRecord, AFormThatCannotBeBuiltThrowsAndLeavesNothing)
{
    record_env env;
    listing_page_services s;
    s.condition_values = [] { return std::map<int, std::string>{{3000, "Used"}}; };
    s.store_categories = []() -> std::map<wxString, std::string> { throw std::runtime_error("not XML"); };
    s.under_6747 = [](const std::string&) { return false; };
    const size_t children = env.frame->GetChildren().size();
    EXPECT_THROW(new listing_form_panel(env.frame, "Honda CBR600RR Front Fender", "Clean fender", env.templ,
                                        env.vehicle, {}, "Used", s, {}),
                 std::runtime_error);
    EXPECT_EQ(env.frame->GetChildren().size(), children);
}
