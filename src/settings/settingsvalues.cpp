/*
 * Converts settings between their stored form and what the Settings dialog's controls show:
 * schedule seconds and units, money amounts, the nine-band surcharge lists, listing durations and
 * title-caps choices. It also supplies the country code list, builds the template builder page
 * with escaped input values, and turns a template file's raw bytes into text. Each function stands
 * alone, and the writers produce what their paired readers take back, such as duration_text with
 * leading_number and format_surcharges with parse_surcharges.
 */
#include "settings/settingsvalues.h"

#include "core/cdecimal.h"
#include "core/moneytext.h"
#include "core/textutil.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Seconds per schedule_unit, indexed by the enum's value: seconds, minutes, hours and days map to
// 1, 60, 3600 and 86400.
constexpr std::int64_t unit_seconds[] = {1, 60, 3600, 86400};

// Saturates at INT_MIN or INT_MAX instead of wrapping.
int clamp_to_int(std::int64_t v)
{
    return int(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}

schedule_shown schedule_from_seconds(std::int64_t seconds)
{
    schedule_shown out{seconds, schedule_unit::seconds};
    // Tries days, then hours, then minutes, and takes the first unit the value reaches, dividing
    // with truncation: 129600 reaches 86400, so it shows as 1 days and the half day is dropped.
    // Zero, negatives and values below 60 stay in seconds.
    for (int u = 3; u > 0; --u)
        if (seconds >= unit_seconds[u])
            return {seconds / unit_seconds[u], schedule_unit(u)};
    return out;
}

int schedule_to_seconds(std::int64_t number, schedule_unit unit)
{
    const std::int64_t per = unit_seconds[int(unit)];
    // The smallest count whose product no longer fits an int: for days INT_MAX / 86400 is 24855,
    // so limit is 24856 and any count from there saturates. Checking before multiplying also keeps
    // a huge 64-bit number from overflowing number * per.
    const std::int64_t limit = std::numeric_limits<int>::max() / per + 1;
    if (number >= limit)
        return std::numeric_limits<int>::max();
    if (number <= -limit)
        return std::numeric_limits<int>::min();
    return clamp_to_int(number * per);
}

wxString handling_charge_text(int cents)
{
    return wxString::FromUTF8(money_shown(money::from_cents(cents)));
}

money_box_reading handling_charge_cents(const wxString& text)
{
    return read_money_box(to_utf8(text), "Handling charge", money_range::zero_or_more);
}

int leading_number(const wxString& text)
{
    return leading_int(to_utf8(text));
}

surcharge_bands parse_surcharges(const wxString& stored)
{
    surcharge_bands out{};
    if (stored.empty())
        return out;
    const wxArrayString items = wxSplit(stored, ',', '\\');
    for (std::size_t i = 0; i < items.size() && i < out.size(); ++i)
        out[i] = money_value(to_utf8(items[i])).value_or(money());
    return out;
}

wxString format_surcharges(const surcharge_bands& bands)
{
    wxArrayString items;
    for (money v : bands)
        items.push_back(wxString::FromAscii((money_shown(v) + "0000").c_str()));
    return wxJoin(items, ',', '\\');
}

wxString duration_text(int days)
{
    // 0 is the stored form of GTC, and leading_number reads "GTC" back as 0, so the pair
    // round-trips.
    return days == 0 ? wxString("GTC") : wxString::Format("%d days", days);
}

wxArrayString duration_choices(bool auction)
{
    wxArrayString out;
    for (const char* c : {"1 days", "3 days", "5 days", "7 days", "10 days"})
        out.push_back(c);
    if (!auction) {
        out.push_back("30 days");
        out.push_back("GTC");
    }
    return out;
}

title_style title_style_from_setting(int stored)
{
    if (stored == 0)
        return title_style::as_written;
    if (stored == 1)
        return title_style::initial_caps;
    // Any stored value other than 0 and 1, negatives included, falls through to all caps.
    return title_style::all_caps;
}

int title_caps_setting(bool all_caps, bool initial_caps)
{
    // All caps wins when both boxes are ticked, so the result is always 0, 1 or 2.
    return all_caps ? 2 : initial_caps ? 1 : 0;
}

const std::vector<std::string>& country_codes()
{
    static const std::vector<std::string> codes = {
        "AD", "AE", "AF", "AG", "AI", "AL", "AM", "AN", "AO", "AQ", "AR", "AS", "AT", "AU", "AW", "AZ",
        "BA", "BB", "BD", "BE", "BF", "BG", "BH", "BI", "BJ", "BM", "BN", "BO", "BR", "BS", "BT", "BV",
        "BW", "BY", "BZ", "CA", "CC", "CD", "CF", "CG", "CH", "CI", "CK", "CL", "CM", "CN", "CO", "CR",
        "CU", "Cu", "CV", "CX", "CY", "CZ", "DE", "DJ", "DK", "DM", "DO", "DZ", "EC", "EE", "EG", "EH",
        "ER", "ES", "ET", "FI", "FJ", "FK", "FM", "FO", "FR", "GA", "GB", "GD", "GE", "GF", "GG", "GH",
        "GI", "GL", "GM", "GN", "GP", "GQ", "GR", "GS", "GT", "GU", "GW", "GY", "HK", "HM", "HN", "HR",
        "HT", "HU", "ID", "IE", "IL", "IN", "IO", "IQ", "IR", "IS", "IT", "JE", "JM", "JO", "JP", "KE",
        "KG", "KH", "KI", "KM", "KN", "KP", "KR", "KW", "KY", "KZ", "LA", "LB", "LC", "LI", "LK", "LR",
        "LS", "LT", "LU", "LV", "LY", "MA", "MC", "MD", "ME", "MG", "MH", "MK", "ML", "MM", "MN", "MO",
        "MP", "MQ", "MR", "MS", "MT", "MU", "MV", "MW", "MX", "MY", "MZ", "NA", "NC", "NE", "NF", "NG",
        "NI", "NL", "NO", "NP", "NR", "NU", "NZ", "OM", "PA", "PE", "PF", "PG", "PH", "PK", "PL", "PM",
        "PN", "PR", "PS", "PT", "PW", "PY", "QA", "RE", "RO", "RS", "RU", "RW", "SA", "SB", "SC", "SD",
        "SE", "SG", "SH", "SI", "SJ", "SK", "SL", "SM", "SN", "SO", "SR", "ST", "SV", "SY", "SZ", "TC",
        "TD", "TF", "TG", "TH", "TJ", "TK", "TM", "TN", "TO", "TP", "TR", "TT", "TV", "TW", "TZ", "UA",
        "UG", "US", "UY", "UZ", "VA", "VC", "VE", "VG", "VI", "VN", "VU", "WF", "WS", "YE", "YT", "ZA",
        "ZM", "ZW",
    };
    return codes;
}

std::string html_attribute_escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string template_builder_page(std::string_view my_image, std::string_view video)
{
    static const char* const head =
        "<html><body>"
        "<h1>TEMPLATE BUILDER</h1>"
        "Copy the tag words into your html to customize your ebay template"
        "<hr>"
        "<b>$TITLE</b> - Complete eBay listing title<br><br>"
        "<b>$ITEMTITLE</b> - Short title of item \"rectifier\"<br><br>"
        "<b>$DESCRIPTION</b> - Part condition<br><br>"
        "<b>$MAKE</b> - Make of vehicle \"Honda\"<br><br>"
        "<b>$MODEL</b> - Model of vehicle \"600rr\"<br><br>"
        "<b>$YEARS</b> - Year range of vehicle \"03-04\"<br><br>"
        "<b>$YEAR</b> - Year of vehicle part came off \"2003\"<br><br>"
        "<b>$IMAGE1</b> - First image tag.\tUsing this tag, you can include\n\tthe eBay hosted images directly"
        "\n\ton your listing. This is the\n\timage location on the web, so\n\tHTML code is still needed "
        "Example: &lt;img src=\"$IMAGE1\"&gt;<br>...<br><br>"
        "<b>$IMAGE12</b> - Twelfth image taken<br><br>"
        "<b>$STORENAME</b> - eBay account's store name<br><br>"
        "<b>$MYIMAGE</b> - web hosted image<br>Enter url: <input id=\"myimg\" value=\"";
    static const char* const middle =
        "\" /><br><br>"
        "<b>$VIDEO</b> - web hosted video<br>Enter url: <input id=\"video\" value=\"";
    static const char* const tail =
        "\" /><br><br>"
        "<b>$MILEAGE</b> - mileage of vehicle<br><br>"
        "<font color=gray>Note: Any entries in this area will remain the same unless changed. "
        "Please check information entered when switching vehicles.</font>"
        "</body></html>";
    // The head ends inside the myimg input's value attribute and middle closes it and opens the
    // video one, so each escaped string lands between double quotes: a my_image of a"b appears as
    // value="a&quot;b".
    return head + html_attribute_escape(my_image) + middle + html_attribute_escape(video) + tail;
}

namespace {

// Windows-1252 0x80-0x9F; the five unassigned bytes keep their own value.
constexpr wchar_t cp1252_high[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::string normalise_line_ends(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    // Turns CRLF and a lone CR into one LF: "a\r\nb\rc" becomes "a\nb\nc". Working on bytes is
    // enough because 0x0D and 0x0A never occur inside a UTF-8 multibyte sequence.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            out += '\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            out += bytes[i];
        }
    }
    return out;
}

}

wxString decode_template_bytes(std::string_view raw)
{
    // A byte-order mark says how the file is written; it is no part of the page.
    if (raw.substr(0, 3) == "\xEF\xBB\xBF")
        raw.remove_prefix(3);
    const std::string bytes = normalise_line_ends(raw);
    // An empty file, or one holding only a byte-order mark, gives an empty string.
    if (bytes.empty())
        return {};
    const wxString utf8 = wxString::FromUTF8(bytes.data(), bytes.size());
    // wxString::FromUTF8 returns an empty string for invalid UTF-8, and bytes is not empty here,
    // so an empty result means the Windows-1252 reading follows.
    if (!utf8.empty())
        return utf8;
    wxString out;
    out.reserve(bytes.size());
    for (unsigned char b : bytes)
        out += wxUniChar(wchar_t((b >= 0x80 && b < 0xA0) ? cp1252_high[b - 0x80] : b));
    return out;
}
