/*
 * Decides the listing form's starting values and button offers from plain arguments, with no
 * window involved. The title helpers cut to the 80-character limit. The research start combines
 * the model's keywords, the MPN specific and the template's keywords. The fitment, MPN-hint and
 * stock-number checks are yes/no decisions. The category offers come from one fixed table, which
 * is searched by vehicle_type_category and reused by mismatch_offers for each distinct type among
 * the fitment rows.
 */
#include "listing/listingformrules.h"

#include "listing/title.h"

#include <wx/arrstr.h>
#include <wx/tokenzr.h>

#include <algorithm>

namespace {

// One row of the lookup table: type must equal a fitment row's type exactly, name goes into the
// offer's label, and id becomes the offer's category id unchanged.
struct type_category {
    const char* type;
    const char* name;
    const char* id;
};

// Searched front to back, so the first row with an equal type wins; a type missing here gets no
// offer.
constexpr type_category type_categories[] = {
    {"Motorcycle", "Other Motorcycle Parts", "179753"},
    {"Scooter", "Other Scooter Parts", "25640"},
    {"Snowmobile", "Other Snowmobile Parts", "100468"},
    {"Personal Watercraft", "Other PWC Parts", "124115"},
    {"ATV/UTV", "Other ATV Parts", "43972"},
};

}

wxString starting_title(const wxString& title)
{
    if (title.length() <= title_limit)
        return title;
    // The last space at or before position 80.
    const size_t space = title.Left(title_limit + 1).find_last_of(' ');
    // With no space in the first 81 characters the title stays whole. A space at index 80 gives
    // exactly 80 characters; a last space at index 75 gives 75 characters, dropping the space.
    if (space == wxString::npos)
        return title;
    return title.Left(space);
}

wxString limited_title(const wxString& text)
{
    return text.length() > title_limit ? text.Left(title_limit) : text;
}

wxString title_counter_text(std::size_t length)
{
    return wxString::Format("%zu/80", length);
}

research_start research_start_texts(const wxString& model_keywords, const std::map<wxString, wxString>& specifics,
                                    const wxString& part_keywords, const wxString& part_group)
{
    research_start out;
    out.search = model_keywords;
    // The blank goes in only after model keywords, so the search text never starts with one.
    if (!out.search.empty())
        out.search += ' ';
    auto mpn = specifics.find("Manufacturer Part Number");
    if (mpn != specifics.end() && !mpn->second.empty()) {
        wxString numbers = mpn->second;
        // "A1;B2" becomes "(A1,B2)".
        numbers.Replace(";", ",");
        out.or_text = "(" + numbers + ")";
    }
    // Case-sensitive group match. For example, with an MPN, no model keywords and group
    // "Motorcycle", the search stays empty; with group "Apparel", it gets the part keywords.
    const bool skip_part_keywords = !out.or_text.empty() && model_keywords.empty() && part_group != "Apparel"
                                    && part_group != "Tires & Accessories";
    if (!skip_part_keywords)
        out.search += part_keywords;
    return out;
}

bool fitment_applies(bool category_under_6747, const wxString& group)
{
    if (category_under_6747)
        return false;
    // CmpNoCase makes "boat" match "Boat".
    for (const char* excluded : {"Aircraft", "Boat", "Tires & Accessories"})
        if (group.CmpNoCase(excluded) == 0)
            return false;
    return true;
}

wxString mpn_hint(bool category_under_6747, const std::map<int, std::string>& condition_values,
                  const wxString& condition)
{
    if (category_under_6747) {
        const std::string name = condition.utf8_string();
        // The first entry whose display name equals the condition decides; an unknown name falls
        // through to "MPN".
        for (const auto& [id, display] : condition_values)
            if (display == name)
                return id == 1000 ? "MPN / UPC" : "MPN";
    }
    return "MPN";
}

std::set<wxString> fitment_numbers(const wxString& mpn_box, bool assembly)
{
    std::set<wxString> out;
    if (!assembly) {
        if (!mpn_box.empty())
            out.insert(mpn_box);
        return out;
    }
    // Splitting uses backslash as the escape, so "A\;B;C" gives two numbers.
    for (const wxString& piece : wxSplit(mpn_box, ';', '\\'))
        if (!piece.empty())
            out.insert(piece);
    return out;
}

bool stock_number_from_server(int incremental_inventory, int use_salvagedesk)
{
    // Any nonzero incremental_inventory counts as on; use_salvagedesk must be exactly zero.
    return incremental_inventory != 0 && use_salvagedesk == 0;
}

wxString stock_number_of_reply(const std::optional<std::string>& reply)
{
    if (!reply)
        return {};
    wxString text = wxString::FromUTF8(*reply);
    return text.Trim(true).Trim(false);
}

std::optional<category_offer> vehicle_type_category(const std::string& type)
{
    for (const type_category& c : type_categories)
        if (type == c.type)
            return category_offer{wxString::Format("Change category to \"%s\"", c.name), c.id};
    return std::nullopt;
}

std::vector<category_offer> mismatch_offers(const std::set<fitmentrow>& rows)
{
    std::vector<category_offer> out;
    std::set<std::string> seen;
    for (const fitmentrow& row : rows) {
        // seen drops repeated types, so the rows' set order decides which offer comes first.
        if (!seen.insert(row.type).second)
            continue;
        if (auto offer = vehicle_type_category(row.type))
            out.push_back(*offer);
    }
    return out;
}
