#include "listing/assemblelisting.h"


#include "listing/applyparttemplate.h"
#include "core/cdecimal.h"
#include "core/moneytext.h"
#include "core/serverrequest.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "ebay/categories.h"
#include "ebay/ebaydetails.h"
#include "editors/conditionvalues.h"
#include "ebay/storecategories.h"
#include "listing/gtin.h"
#include "listing/placeholders.h"
#include "platform/messageboxes.h"
#include "platform/programname.h"

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <cmath>

namespace {

unsigned setting_unsigned(const number_setting& value)
{
    return static_cast<unsigned>(std::max(value.get(), 0));
}

namespace lf = listing_fields;

// The text with "$DESCRIPTION" replaced and the placeholders expanded.
wxString expanded(wxString text, const listing_inputs& in, const model& vehicle, const part& templ)
{
    text.Replace("$DESCRIPTION", in.form.field(lf::description));
    expand_placeholders(text, vehicle, in.range, templ, in.form.field(lf::title));
    return text;
}

// The text the listing uses of a field: the form's, its placeholders
// expanded when the field says so; a derived field's joined from its parts'.
wxString listing_text(const listing_inputs& in, const model& vehicle, const part& templ, const listing_field& field)
{
    if (field.derived()) {
        std::vector<wxString> texts;
        for (const listing_field* part : field.parts)
            texts.push_back(listing_text(in, vehicle, templ, *part));
        return field.join(texts);
    }
    const wxString text = in.form.field(field);
    return field.expanded ? expanded(text, in, vehicle, templ) : text;
}

// Splits at ';'; a backslash keeps the character after it.
std::vector<wxString> split_mpn_box(const wxString& text)
{
    std::vector<wxString> out(1);
    for (size_t i = 0; i < text.length(); ++i) {
        const wxUniChar c = text[i];
        if (c == '\\' && i + 1 < text.length())
            out.back() += text[++i];
        else if (c == ';')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

void add_compatibility(ebay::item& it, const std::string& make, const std::string& model_name,
                       const std::string& submodel, unsigned year)
{
    it.compatibility[make][model_name][submodel].insert(year);
}

void fill_compatibility(const listing_inputs& in, const model& vehicle, const listing_services& services,
                        ebay::item& it)
{
    if (in.no_compatibility || !setting::add_compatibility.on())
        return;
    for (const modelrange& r : vehicle.ranges) {
        // A model line marks "no submodel" with "--"; the item has none then.
        const std::string submodel = r.submodel == "--" ? std::string() : to_utf8(r.submodel);
        for (int year = r.firstyear; year <= r.lastyear; ++year)
            add_compatibility(it, to_utf8(vehicle.make), to_utf8(r.name), submodel, static_cast<unsigned>(year));
    }
    const wxString mpn = in.form.field(lf::mpn);
    if (mpn.empty())
        return;
    auto assembly = in.specifics.find("Assembly");
    const std::set<wxString> numbers = assembly != in.specifics.end() && assembly->second == "Yes"
                                           ? assembly_numbers(mpn, in.mpn_entries)
                                           : std::set<wxString>{mpn};
    for (const fitmentrow& row : services.lookup_fitment(numbers))
        add_compatibility(it, row.make, row.model, row.submodel, row.year);
}

unsigned condition_id_of(const wxString& condition, const listing_services& services, unsigned fallback)
{
    const std::string name = to_utf8(condition);
    for (const auto& [id, display] : services.condition_values())
        if (display == name)
            return static_cast<unsigned>(id);
    return fallback;
}

void fill_settings(ebay::item& it)
{
    it.handling = money::from_cents(setting::handling_charge.get());
    it.restocking_fee = setting_unsigned(setting::restocking_fee);
    it.duration = setting::duration.get();
    it.dispatch = setting_unsigned(setting::dispatch_time);
    it.auto_pay = setting::auto_pay.on();
    it.credit_cards = setting::accept_credit_cards.on();
    it.local_pickup = setting::local_pickup.on();
    it.global_shipping = setting::global_shipping.on();
    it.ship_worldwide = setting::ship_worldwide.on();
    it.returns_days = setting_unsigned(setting::domestic_returns_within);
    it.returns_buyer_pays = setting::domestic_returns_paid_by_buyer.on();
    it.intl_returns_days = setting_unsigned(setting::international_returns_within);
    it.intl_returns_buyer_pays = setting::international_returns_paid_by_buyer.on();
    it.return_description = to_utf8(setting::return_policy.get());
    it.payment_instructions = to_utf8(setting::checkout_instructions.get());
}

// "Manufacturer Part Number" with the compatibility years appended while the
// value stays within 65 characters.
wxString mpn_with_years(wxString value, const ebay::item& it)
{
    std::set<unsigned> years;
    for (const auto& [make, models] : it.compatibility)
        for (const auto& [name, submodels] : models)
            for (const auto& [submodel, ys] : submodels)
                years.insert(ys.begin(), ys.end());
    for (unsigned year : years) {
        const wxString text = wxString::Format("%u", year);
        if (value.length() + 1 + text.length() > 65)
            break;
        if (!value.empty())
            value += ";";
        value += text;
    }
    return value;
}

void copy_specifics(const std::map<wxString, wxString>& specifics, const part& templ, ebay::item& it)
{
    for (const auto& [name, value] : specifics) {
        // eBay refuses a specific without a name; the page can leave one behind.
        if (value.empty() || name.empty())
            continue;
        wxString v = value;
        v.Replace(";", ",");
        v.Replace("+", ",");
        it.specifics[to_utf8(name)].insert(to_utf8(v));
    }
    auto type = it.specifics.find("Type");
    if (type == it.specifics.end() || type->second.empty())
        it.specifics["Type"].insert(to_utf8(templ.title));
}

listing_stop message_stop(const wxString& message)
{
    return listing_stop{message, "Message"};
}

}

wxString listing_form::field(const listing_field& f) const
{
    auto found = fields.find(f.name);
    return found == fields.end() ? wxString() : found->second;
}

package_texts listing_form::package() const
{
    return {field(lf::length), field(lf::width), field(lf::depth), field(lf::weight_major), field(lf::weight_minor)};
}

std::set<wxString> assembly_numbers(const wxString& mpn_box, const std::vector<mpnentry>& entries)
{
    std::set<wxString> out;
    for (wxString number : split_mpn_box(mpn_box)) {
        for (const mpnentry& entry : entries) {
            const wxString wanted = number.Lower();
            for (const mpnvariation& v : entry.variations) {
                if (v.mpn.Lower() != wanted && v.old_mpn.Lower() != wanted)
                    continue;
                number = v.old_mpn.empty() ? v.mpn : v.mpn + ";" + v.old_mpn;
                break;
            }
        }
        out.insert(number);
    }
    return out;
}

std::string next_number_path(const wxString& stock_number)
{
    return "/nextnumber?number=" + to_utf8(url_encode(stock_number));
}

std::string description_footer()
{
    const std::string logo = get_server_url() + "/media/partwright-logo.png";
    return "<br><center><img src=\"" + logo + "\" border=\"0\"><br>"
           "<font face=\"Arial,Helvetica\" size=\"2\">Powered by Partwright<br>"
           "The most powerful listing tool for ebay motors.</font></center>";
}

listing_services default_listing_services(question_parent parent)
{
    listing_services s;
    s.lookup_fitment = [](const std::set<wxString>& numbers) { return lookup_fitment(numbers); };
    s.condition_values = [] { return load_condition_values(); };
    s.store_categories = [] { return load_store_categories(); };
    s.needs_upc = [](const std::string& category) { return under_category_6747(category); };
    s.upc_unavailable_text = [] { return get_product_identifier_unavailable_text(); };
    s.shipping_services_of = [] { return read_shipping_services(); };
    s.confirm_free_international = [parent] {
        wxWindow* owner = parent ? parent() : nullptr;
        if (parent && !owner)
            return false;
        return platform::message_box("Are you sure you want to offer free international shipping?",
                                     wxString::FromUTF8(programname), wxYES_NO, owner)
               == wxYES;
    };
    s.tell_stock_number = [](const std::string& path) {
        AuthorizedRequest request(path, true);
        request.not_done = "the stock number used was not recorded";
        expect_text(request);
        request.send();
    };
    s.now = [] { return std::time(nullptr); };
    return s;
}

namespace {

// The money boxes, each with its range, before the listing goes any further:
// "Price:" (the start price beside a "BIN Price:" box) more than 0, the
// "BIN Price:" beside it and the shipping rates 0 or more.
std::optional<listing_stop> refused_money(const listing_inputs& in)
{
    const listing_form& form = in.form;
    const bool auction = form.has(lf::start_price);
    struct box {
        wxString text;
        const char* name;
        money_range range;
    };
    std::vector<box> boxes{{form.field(auction ? lf::start_price : lf::bin_price), "Price", money_range::above_zero}};
    if (auction)
        boxes.push_back({form.field(lf::bin_price), "BIN Price", money_range::zero_or_more});
    for (const std::vector<shipping_row>* rows : {&in.shipping.domestic, &in.shipping.international})
        for (const shipping_row& row : *rows)
            boxes.push_back({row.rate, "Shipping rate", money_range::zero_or_more});
    for (const box& b : boxes)
        if (const money_box_reading read = read_money_box(to_utf8(b.text), b.name, b.range); !read.amount)
            return message_stop(read.refusal);
    return std::nullopt;
}

// Each check of the inputs, before anything is looked up.
std::optional<listing_stop> refused_inputs(const listing_inputs& in)
{
    if (!in.form.valid)
        return message_stop("Invalid data.");
    if (get_my_paypal().empty())
        return message_stop("PayPal is not specified. Please enter at File > Settings.");
    if (get_my_postal_code().empty())
        return message_stop("Postal Code is not specified. Please enter at File > Settings.");
    return refused_money(in);
}

// The listing in preparation and what it is made from.
struct assembly {
    const listing_inputs& in;
    model& vehicle;
    part& templ;
    const listing_services& services;
    listing result{};
    // The item specifics: the page's, and those of the brand and the MPN.
    std::map<wxString, wxString> specifics{};
};

wxString listing_text(const assembly& a, const listing_field& field)
{
    return listing_text(a.in, a.vehicle, a.templ, field);
}

// The lookups, before the assembly may write: compatibility and condition.
void look_up(assembly& a)
{
    fill_compatibility(a.in, a.vehicle, a.services, a.result.item);
    a.result.item.condition_id = condition_id_of(a.in.condition, a.services, a.result.item.condition_id);
}

// The part template fills the item first: its category and store category,
// its shipping blocks and package. The form's fields and shipping rows then
// replace the store category (by the box), the package and the blocks'
// services and rates; the category and the blocks' discount profiles stay
// the template's.
void start_from_part_template(assembly& a)
{
    apply_part_template(a.templ, a.result.item);
}

// The "Store Category" box (a path, or an id): without a store category of
// the vehicle, the box becomes the part template's (in memory) and the
// item's; with one, it becomes the vehicle's and the item's first, the
// template's the item's second.
void take_store_category(const wxString& box, assembly& a)
{
    const std::map<wxString, std::string> categories = a.services.store_categories();
    auto found = categories.find(box);
    ebay::item& it = a.result.item;
    if (a.vehicle.store_category.empty()) {
        a.templ.store_category = found != categories.end() ? wxString::FromUTF8(found->second) : box;
        it.store_category_id = to_utf8(a.templ.store_category);
        return;
    }
    it.store_category2_id = it.store_category_id;
    a.vehicle.store_category = box;
    it.store_category_id = found != categories.end() ? found->second : to_utf8(box);
}

// What the assembly makes of a declared field that the item does not take as
// it is typed (one without into_item).
using own_conversion = void (*)(const wxString& text, assembly& a);

// The brand and the MPN become item specifics ("Not Specified", "Does Not
// Apply" when empty; the MPN with the compatibility years when the settings
// say so), the store category goes to the item and the vehicle or template,
// the mileage is remembered at once (the fields after it read it as
// $MILEAGE), the batch name and stock location go with the listing to its
// tag. Null for any other field.
own_conversion own_conversion_of(const listing_field& field)
{
    static const std::map<const listing_field*, own_conversion> conversions{
        {&lf::brand,
         [](const wxString& text, assembly& a) {
             a.specifics["Brand"] = text.empty() ? wxString("Not Specified") : text;
         }},
        {&lf::mpn,
         [](const wxString& text, assembly& a) {
             const wxString mpn = text.empty() ? wxString("Does Not Apply") : text;
             a.specifics["Manufacturer Part Number"] =
                 setting::add_years_to_mpn.on() ? mpn_with_years(mpn, a.result.item) : mpn;
         }},
        {&lf::store_category, take_store_category},
        {&lf::mileage, [](const wxString& text, assembly&) { setting::mileage_text.set(text); }},
        {&lf::batch_name, [](const wxString& text, assembly& a) { a.result.batch_name = text; }},
        {&lf::stock_location, [](const wxString& text, assembly& a) { a.result.stock_location = text; }},
    };
    auto found = conversions.find(&field);
    return found == conversions.end() ? nullptr : found->second;
}

// Each declared field's text goes in through its conversion, in declared
// order: the item's own for a field the form has (or a derived one), the
// assembly's for the rest. The first text refused stops the listing; the
// mileage stays remembered.
std::optional<listing_stop> convert_fields(assembly& a)
{
    try {
        for (const listing_field* field : listing_record_fields()) {
            if (field->into_item) {
                if (a.in.form.has(*field) || field->derived())
                    field->into_item(listing_text(a, *field), a.result.item);
            } else if (const own_conversion convert = own_conversion_of(*field)) {
                convert(listing_text(a, *field), a);
            }
        }
    } catch (const listing_text_refused& refused) {
        return message_stop(refused.what());
    }
    return std::nullopt;
}

// The shipping section's rows, checked and completed; a stop without a
// message is the seller's own (declined free international shipping).
std::optional<listing_stop> choose_shipping(assembly& a)
{
    const shipping_services shipping = a.services.shipping_services_of();
    if (auto stop = shipping_stage1(a.result.item, a.in.shipping, shipping, read_shipping_settings(),
                                    a.services.confirm_free_international))
        return stop->message.empty() ? listing_stop{} : message_stop(stop->message);
    return std::nullopt;
}

// The step after which the assembly has written: the batch name and the
// custom label remembered, the stock number told to the maker's server. A
// later stop leaves them so.
void remember_labels_and_tell_stock_number(const assembly& a)
{
    setting::batch_name.set(a.result.batch_name);
    set_custom_label(a.result.item.sku);
    a.services.tell_stock_number(next_number_path(a.in.form.field(lf::stock_number)));
}

// The seller's address and payment, and the description in its template.
void fill_seller_and_description(assembly& a)
{
    ebay::item& it = a.result.item;
    it.paypal_email = to_utf8(get_my_paypal());
    const wxString country = setting::country.get();
    it.country = country.empty() ? std::string("US") : to_utf8(country);
    it.postal_code = to_utf8(get_my_postal_code());
    const listing_form& form = a.in.form;
    it.description = to_utf8(listing_template_description(form.field(lf::description), a.vehicle, a.in.range,
                                                          a.templ, form.field(lf::title)))
                     + description_footer();
}

// A new item (conditions 1000 to 1999) names itself: by the UPC in the MPN
// box under the categories that ask for one, else by its brand and MPN.
std::optional<listing_stop> identify_new_item(assembly& a)
{
    ebay::item& it = a.result.item;
    it.upc = "Does Not Apply";
    if (it.condition_id < 1000 || it.condition_id > 1999)
        return std::nullopt;
    const wxString mpn = a.in.form.field(lf::mpn);
    if (a.services.needs_upc(it.category_id))
        it.upc = !mpn.empty() && is_gtin(mpn) ? to_utf8(mpn) : a.services.upc_unavailable_text();
    else if (a.in.form.field(lf::brand).empty() || mpn.empty())
        return message_stop("Brand and UPC/MPN are required for new items");
    return std::nullopt;
}

// The schedule, the pictures and the video; a video file that is gone or too
// few pictures stop the listing.
std::optional<listing_stop> attach_media(assembly& a)
{
    ebay::item& it = a.result.item;
    const int schedule = setting::schedule_time.get();
    if (schedule != 0)
        it.schedule_time = a.services.now() + schedule;
    it.picture_files = a.in.pictures;
    if (!it.video_file.empty() && !wxFileExists(it.video_file))
        return listing_stop{"File " + it.video_file + " does not exist.", wxString()};
    const size_t required = static_cast<size_t>(std::max({setting::min_pictures.get(), a.templ.min_pictures, 0}));
    if (required != 0 && a.in.pictures.size() < required) {
        const int missing = int(required - a.in.pictures.size());
        return listing_stop{missing == 1 ? wxString("1 more picture required.")
                                         : wxString::Format("%d more pictures required.", missing),
                            wxString()};
    }
    return std::nullopt;
}

}

listing_result assemble_listing(const listing_inputs& in, model& vehicle, part& templ,
                                const listing_services& services)
{
    if (std::optional<listing_stop> refused = refused_inputs(in))
        return *refused;
    assembly a{in, vehicle, templ, services};
    a.specifics = in.specifics;
    a.specifics["Manufacturer Part Name"] = wxString();
    look_up(a);
    if (services.proceed && !services.proceed())
        return listing_stop{};
    start_from_part_template(a);
    if (std::optional<listing_stop> refused = convert_fields(a))
        return *refused;
    ebay::item& it = a.result.item;
    it.uuid = in.form.uuid;
    fill_settings(it);
    if (std::optional<listing_stop> stop = choose_shipping(a))
        return *stop;
    remember_labels_and_tell_stock_number(a);
    shipping_stage2(it);
    fill_seller_and_description(a);
    if (std::optional<listing_stop> stop = identify_new_item(a))
        return *stop;
    copy_specifics(a.specifics, templ, it);
    if (std::optional<listing_stop> stop = attach_media(a))
        return *stop;
    if (vehicle.vehicle_type.empty())
        vehicle.vehicle_type = in.vehicle_type;
    return a.result;
}
