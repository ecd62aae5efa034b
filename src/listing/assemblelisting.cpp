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

void fill_store_categories(const wxString& box, model& vehicle, part& templ, const listing_services& services,
                           ebay::item& it)
{
    const std::map<wxString, std::string> categories = services.store_categories();
    auto found = categories.find(box);
    if (vehicle.store_category.empty()) {
        templ.store_category = found != categories.end() ? wxString::FromUTF8(found->second) : box;
        apply_part_template(templ, it);
        return;
    }
    apply_part_template(templ, it);
    it.store_category2_id = it.store_category_id;
    vehicle.store_category = box;
    it.store_category_id = found != categories.end() ? found->second : to_utf8(box);
}

void fill_settings(ebay::item& it)
{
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

std::map<wxString, wxString> item_specifics(const listing_inputs& in, const ebay::item& it)
{
    std::map<wxString, wxString> specifics = in.specifics;
    specifics["Manufacturer Part Name"] = wxString();
    const wxString typed_mpn = in.form.field(lf::mpn);
    const wxString brand = in.form.field(lf::brand);
    wxString mpn = typed_mpn.empty() ? wxString("Does Not Apply") : typed_mpn;
    if (setting::add_years_to_mpn.on())
        mpn = mpn_with_years(mpn, it);
    specifics["Manufacturer Part Number"] = mpn;
    specifics["Brand"] = brand.empty() ? wxString("Not Specified") : brand;
    return specifics;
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
        return wxMessageBox("Are you sure you want to offer free international shipping?",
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

}

listing_result assemble_listing(const listing_inputs& in, model& vehicle, part& templ,
                                const listing_services& services)
{
    const listing_form& form = in.form;
    listing result;
    ebay::item& it = result.item;
    it.handling = setting::handling_charge.get() * 0.01;
    it.restocking_fee = setting_unsigned(setting::restocking_fee);

    if (!form.valid)
        return message_stop("Invalid data.");
    if (get_my_paypal().empty())
        return message_stop("PayPal is not specified. Please enter at File > Settings.");
    if (get_my_postal_code().empty())
        return message_stop("Postal Code is not specified. Please enter at File > Settings.");
    if (std::optional<listing_stop> refused = refused_money(in))
        return *refused;

    fill_compatibility(in, vehicle, services, it);
    it.condition_id = condition_id_of(in.condition, services, it.condition_id);

    if (services.proceed && !services.proceed())
        return listing_stop{};
    setting::mileage_text.set(listing_text(in, vehicle, templ, lf::mileage));
    const std::string description = to_utf8(listing_template_description(form.field(lf::description), vehicle,
                                                                          in.range, templ, form.field(lf::title)))
                                    + description_footer();

    fill_store_categories(form.field(lf::store_category), vehicle, templ, services, it);

    try {
        for (const listing_field* field : listing_record_fields())
            if (field->into_item && (form.has(*field) || field->derived()))
                field->into_item(listing_text(in, vehicle, templ, *field), it);
    } catch (const listing_text_refused& refused) {
        return message_stop(refused.what());
    }
    it.uuid = form.uuid;
    fill_settings(it);

    const shipping_services shipping = services.shipping_services_of();
    if (auto stop = shipping_stage1(it, in.shipping, shipping, read_shipping_settings(),
                                    services.confirm_free_international))
        return stop->message.empty() ? listing_stop{} : message_stop(stop->message);

    result.batch_name = listing_text(in, vehicle, templ, lf::batch_name);
    setting::batch_name.set(result.batch_name);
    result.stock_location = listing_text(in, vehicle, templ, lf::stock_location);
    set_custom_label(it.sku);
    services.tell_stock_number(next_number_path(form.field(lf::stock_number)));
    shipping_stage2(it);

    it.paypal_email = to_utf8(get_my_paypal());
    const wxString country = setting::country.get();
    it.country = country.empty() ? std::string("US") : to_utf8(country);
    it.postal_code = to_utf8(get_my_postal_code());
    it.description = description;
    it.upc = "Does Not Apply";

    const std::map<wxString, wxString> specifics = item_specifics(in, it);
    const wxString mpn = form.field(lf::mpn);
    if (it.condition_id >= 1000 && it.condition_id <= 1999) {
        if (services.needs_upc(it.category_id))
            it.upc = !mpn.empty() && is_gtin(mpn) ? to_utf8(mpn) : services.upc_unavailable_text();
        else if (form.field(lf::brand).empty() || mpn.empty())
            return message_stop("Brand and UPC/MPN are required for new items");
    }
    copy_specifics(specifics, templ, it);

    const int schedule = setting::schedule_time.get();
    if (schedule != 0)
        it.schedule_time = services.now() + schedule;
    it.picture_files = in.pictures;
    if (!it.video_file.empty() && !wxFileExists(it.video_file))
        return listing_stop{"File " + it.video_file + " does not exist.", wxString()};
    const size_t required =
        static_cast<size_t>(std::max({setting::min_pictures.get(), templ.min_pictures, 0}));
    if (required != 0 && in.pictures.size() < required) {
        const int missing = int(required - in.pictures.size());
        return listing_stop{missing == 1 ? wxString("1 more picture required.")
                                         : wxString::Format("%d more pictures required.", missing),
                            wxString()};
    }
    if (vehicle.vehicle_type.empty())
        vehicle.vehicle_type = in.vehicle_type;
    return result;
}
