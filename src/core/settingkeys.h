#pragma once
// Every value the program keeps in the settings store, by name. Each key's
// text and the value a missing setting reads as are written here once; the
// rest of the program reads and writes settings only through these names
// (settings.h adds the accessors with behaviour of their own, such as the
// built-in listing template or the renewing access token).
//
// A number setting is a DWORD value: a missing value, or one stored as text,
// reads as its `fallback`. A text setting reads as empty when missing or
// stored as a number.
#include <wx/string.h>

#include <string>
#include <vector>

struct number_setting {
    const char* key;
    int fallback;

    int get() const;
    bool on() const { return get() != 0; }
    void set(int value) const;
};

struct text_setting {
    const char* key;

    wxString get() const;
    void set(const wxString& value) const;
};

namespace setting {

// The seller's profile.
inline constexpr text_setting first_name{"First Name"};
inline constexpr text_setting last_name{"Last Name"};
inline constexpr text_setting phone{"Phone"};
inline constexpr text_setting my_paypal{"My PayPal"};
inline constexpr text_setting my_postal_code{"My Postal Code"};
inline constexpr text_setting country{"Country"};                  // item location country code; empty = "US"
inline constexpr text_setting ebay_user{"eBay user"};              // the signed-in eBay user name
inline constexpr text_setting my_image{"My Image"};                // $MYIMAGE of the listing template
inline constexpr text_setting video{"Video"};                      // $VIDEO and the listing's video address
inline constexpr text_setting watermark{"Watermark"};              // picture stamped on listed pictures; empty = none
inline constexpr text_setting picture_folder{"Picture Folder"};    // where "Add pictures" last took files from

// Endpoints and application credentials (empty = the build-time default).
inline constexpr text_setting server_url{"Server URL"};
inline constexpr text_setting ebay_url{"eBay URL"};                // empty = eBay's real hosts
inline constexpr text_setting ebay_dev_id{"eBay Dev ID"};
inline constexpr text_setting ebay_app_id{"eBay App ID"};
inline constexpr text_setting ebay_cert_id{"eBay Cert ID"};
inline constexpr text_setting ebay_runame{"eBay RuName"};
inline constexpr number_setting use_salvagedesk{"Use Salvagedesk", 0};      // sign in through the companion service
inline constexpr number_setting enable_rideroster{"Enable RideRoster", 0};  // the donor-vehicle service is offered

// eBay tokens and reference data kept from eBay's replies.
inline constexpr text_setting ebay_access_token{"eBay Access Token"};
inline constexpr text_setting ebay_refresh_token{"eBay Refresh Token"};
inline constexpr number_setting ebay_access_token_expires_at{"eBay Access Token Expires At", 0};    // Unix seconds
inline constexpr number_setting ebay_refresh_token_expires_at{"eBay Refresh Token Expires At", 0};  // Unix seconds
inline constexpr text_setting ebay_details{"eBay Details"};                // GeteBayDetails reply
inline constexpr text_setting store{"Store"};                              // GetStore reply (store categories)
inline constexpr text_setting category_mappings{"Category Mappings"};      // GetCategoryMappings reply
inline constexpr text_setting conditions{"Conditions"};                    // GetCategoryFeatures reply (conditions)
inline constexpr text_setting shipping_discount_profiles{"Shipping Discount Profiles"};   // the profiles reply

// The vehicle and listing in progress.
inline constexpr number_setting year{"Year", 0};                   // the chosen model year; 0 = none
// "Mileage" is written both as a number (the donor's title mileage, by the
// listing wizard) and as text (the listing form's mileage, at submission).
inline constexpr const char* mileage_key = "Mileage";
inline constexpr number_setting mileage_number{mileage_key, 0};
inline constexpr text_setting mileage_text{mileage_key};
inline constexpr text_setting custom_label{"Custom Label"};        // the last stock number
inline constexpr text_setting batch_name{"Batch Name"};
inline constexpr text_setting part_group{"Part Group"};            // the parts page's chosen group
inline constexpr text_setting ignore_recent{"Ignore Recent"};      // donor vehicles hidden from the recent list
inline constexpr number_setting skip_oem_brand{"Skip OEM Brand", 0};   // the OEM-brand question is not asked again

// Pages.
inline constexpr number_setting show{"Show", 219};   // which catalogue entries the pages list (bits: app/showfilter.h)
inline constexpr number_setting show_titles{"Show Titles", 0};           // research lists show item titles
inline constexpr number_setting price_order_active{"Price Order Active", 0};   // sort of the active-price list
inline constexpr number_setting price_order_sold{"Price Order Sold", 1};       // sort of the sold-price list
inline constexpr number_setting horizontal_split{"Horizontal Split", 0};  // listing page sash; 0 = not dragged
inline constexpr number_setting vertical_split{"Vertical Split", 0};      // listing page sash; 0 = not dragged

// Listing defaults (the settings dialog).
inline constexpr text_setting template_html{"Template"};           // the listing template; read through get_template
inline constexpr number_setting add_compatibility{"Add Compatibility", 0};
inline constexpr number_setting add_years_to_mpn{"Add Years to MPN", 0};
inline constexpr number_setting smart_titles{"Smart Titles", 0};
inline constexpr number_setting title_caps{"Title Caps", 0};       // 0 as written, 1 initial caps, 2 all caps
inline constexpr number_setting subtitles{"Subtitiles", 0};        // (the stored key is spelt so)
inline constexpr text_setting default_subtitle{"Default Subtitle"};
inline constexpr number_setting buy_it_now{"Buy It Now", 1};       // 0 = auction
inline constexpr number_setting duration{"Duration", 0};           // days; 0 = good 'til cancelled
inline constexpr number_setting best_offer{"Best Offer", 0};
inline constexpr number_setting auto_pay{"Auto Pay", 0};           // immediate payment required
inline constexpr number_setting accept_credit_cards{"Accept Credit Cards", 0};
inline constexpr number_setting min_pictures{"Min Pictures", 0};
inline constexpr number_setting incremental_inventory{"Incremental Inventory", 0};   // 1 = own stock numbers
inline constexpr number_setting schedule_time{"Schedule Time", 0};   // seconds ahead the listing starts; 0 = now
inline constexpr number_setting auto_crop{"Auto Crop", 0};           // picture crop mode, 0 to 2
inline constexpr text_setting checkout_instructions{"Checkout Instructions"};
inline constexpr text_setting return_policy{"Return Policy"};
inline constexpr number_setting domestic_returns_within{"Domestic Returns Within", 30};            // days; 0 = none
inline constexpr number_setting international_returns_within{"International Returns Within", 30};  // days; 0 = none
inline constexpr number_setting domestic_returns_paid_by_buyer{"Domestic Returns Paid By Buyer", 1};
inline constexpr number_setting international_returns_paid_by_buyer{"International Returns Paid By Buyer", 1};
inline constexpr number_setting restocking_fee{"Restocking Fee", 0};   // percent

// Shipping defaults.
inline constexpr number_setting local_pickup{"Local Pickup", 0};
inline constexpr number_setting free_shipping{"Free Shipping", 0};
inline constexpr number_setting global_shipping{"Global Shipping", 0};
inline constexpr number_setting ship_worldwide{"Ship Worldwide", 0};
inline constexpr number_setting no_international_shipping{"No International Shipping", 0};
inline constexpr number_setting combined_shipping{"Apply combined shipping rules", 0};
inline constexpr number_setting dispatch_time{"Dispatch Time", 3};     // handling days
inline constexpr number_setting handling_charge{"Handling Charge", 0};   // cents
inline constexpr text_setting size_surcharge{"Size Surcharge"};          // surcharge table by size
inline constexpr text_setting weight_surcharge{"Weight Surcharge"};      // surcharge table by weight

// Inventory tags and the camera.
inline constexpr number_setting inventory_options{"Inventory Options", 5};   // what a tag prints (bits)
inline constexpr number_setting printer_alert{"Printer Alert", 1};           // warn before the first tag
inline constexpr number_setting hide_inventory_instructions{"Hide Inventory Instructions", 0};
inline constexpr text_setting ccapi_host{"CCAPI Host"};          // the network camera's address
inline constexpr number_setting ccapi_port{"CCAPI Port", 8080};

// The values emptied when the seller signs out, in that order.
inline constexpr text_setting signout_values[] = {ebay_access_token, ebay_refresh_token, ebay_user, first_name,
                                                  last_name,         my_paypal,          phone};

// Subkeys of the older catalogue, read once to move it (core/oldmodels.h,
// core/oldparts.h, core/taglists.h).
inline constexpr const char* old_models_key = "Models";
inline constexpr const char* old_parts_key = "Parts";
inline constexpr const char* old_tags_key = "Tags";

// Subkey of the listing reports the maker's server has not taken yet, each
// kept until it goes (listing/keptreports.h).
inline constexpr const char* unsent_reports_key = "Unsent Reports";
// Subkey of the kept reports the server refused: set aside there, never sent
// again.
inline constexpr const char* refused_reports_key = "Refused Reports";

}

// The listing history: one record per upload, the subkey "History\<id>" (id
// the second the upload began), with the values below. A value is read and
// written through its record's key, key_of(id).
namespace history_record {

struct text_value {
    const char* name;

    wxString get(const std::string& record) const;
    void set(const std::string& record, const wxString& value) const;
};

struct number_value {
    const char* name;   // missing reads as 0

    int get(const std::string& record) const;
    void set(const std::string& record, int value) const;
};

inline constexpr const char* root = "History";
std::string key_of(const std::string& id);   // "History\<id>"
std::vector<std::string> ids();              // the records there, in file order
bool exists(const std::string& id);
void remove(const std::string& id);          // with all its values

inline constexpr text_value images{"images"};   // picture files, ';'-separated
inline constexpr text_value make{"make"};
inline constexpr text_value model{"model"};
inline constexpr text_value years{"years"};
inline constexpr text_value part{"part"};       // the part template's title
// The part template's server id (0 or missing: none known): it names the
// template however it was renamed since.
inline constexpr number_value part_id{"part id"};
inline constexpr text_value item_id{"id"};      // written once eBay accepted the listing
inline constexpr text_value url{"url"};
inline constexpr text_value stock_number{"stock number"};
// The UUID the listing's AddItem carries, written before it is sent: the
// listing sent again from this record carries the same one, so that eBay
// refuses it when the first AddItem listed it after all.
inline constexpr text_value uuid{"uuid"};
// 1 from the moment an AddItem of the record's listing is sent until eBay's
// answer is read (listed or refused): while it is 1 and the record has no
// "id", whether the part is on eBay is not known, and the record's UUID is
// what keeps it from being listed twice. The pruning keeps such a record.
inline constexpr number_value outcome_unknown{"outcome unknown"};
// The listing's own values (title, description, SKU, prices, quantity, the
// first shipping rows, the package) are kept under the names their listing
// fields declare (ebay/listingrecord.h).

}
