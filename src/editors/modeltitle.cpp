/*
 * Builds the texts and the lookups the vehicle model editor needs without a window: the title and
 * search prefixes from a model's years, make and models text, the union of eBay compatibility
 * values over a fixed list of categories, and the distinct groups of the part templates.
 */
#include "editors/modeltitle.h"

#include "core/model.h"
#include "core/part.h"
#include "core/settings.h"
#include "ebay/compatibility.h"

#include <cstdio>

namespace {

std::string two_digits(int year)
{
    char text[16];
    // Only the last two digits are kept, zero-padded: 2005 gives "05" and 1999 gives "99".
    std::snprintf(text, sizeof text, "%02u", static_cast<unsigned>(year) % 100);
    return text;
}

}

wxString auto_fill_title(const model& m)
{
    std::string years;
    if (!m.ranges.empty()) {
        const modelrange& r = m.ranges.front();
        years = two_digits(r.firstyear);
        if (r.firstyear != r.lastyear)
            years += "-" + two_digits(r.lastyear);
    }
    return wxString::FromUTF8(years) + " " + m.make + " " + wxString::FromUTF8(m.models_text());
}

wxString auto_fill_search(const model& m)
{
    const std::set<int> years = m.years();
    std::string text = "(";
    bool first = true;
    for (int y : years) {
        // The length is checked before each year is added, so the text can end a little over 95
        // characters, and the second pass adds nothing once the first has reached the limit.
        if (text.size() > 95)
            break;
        text += (first ? "" : ",") + two_digits(y);
        first = false;
    }
    for (int y : years) {
        if (text.size() > 95)
            break;
        text += "," + std::to_string(y);
    }
    return wxString::FromUTF8(text) + ") " + m.make + " " + wxString::FromUTF8(m.models_text());
}

const std::vector<std::string>& vehicle_type_categories()
{
    static const std::vector<std::string> categories = {"6763", "10063", "43962", "124107", "84149", "100448"};
    return categories;
}

std::set<wxString> compatibility_lookup(const wxString& make, const wxString& model_name,
                                        const std::optional<wxString>& submodel)
{
    std::set<wxString> values;
    const std::string token = get_ebay_access_token().utf8_string();
    if (token.empty())
        return values;
    // The submodel's text lives in sub for the whole loop, so the pointer passed stays valid; a
    // null pointer, not an empty text, is what marks an absent submodel.
    const std::string sub = submodel ? submodel->utf8_string() : std::string();
    for (const std::string& category : vehicle_type_categories())
        for (const std::string& v : ebay::get_compatibility_values(token, category, make.utf8_string(),
                                                                   model_name.utf8_string(),
                                                                   submodel ? sub.c_str() : nullptr))
            values.insert(wxString::FromUTF8(v));
    return values;
}

wxArrayString vehicle_type_names(const std::vector<part>& parts)
{
    wxArrayString names;
    for (const part& p : parts)
        for (const wxString& g : p.get_groups())
            if (names.Index(g, true) == wxNOT_FOUND)
                names.Add(g);
    return names;
}
