/*
 * Turns template fields into the texts the editor shows and a category label back into its id.
 * Both directions build labels with escape_category_label, so a label made by one is matched by
 * the other.
 */
#include "editors/partlabels.h"

#include "core/moneytext.h"

#include "core/cdecimal.h"
#include "core/textutil.h"

wxString shorten_label(const wxString& text)
{
    // A text of exactly 33 characters still gets "..."; a 40-character title becomes 36
    // characters.
    if (text.length() < 33)
        return text;
    return text.Left(33) + "...";
}

wxString escape_category_label(const wxString& name, unsigned id)
{
    wxString label = name;
    label.Replace("&", "&&");
    return label + " (" + wxString::Format("%u", id) + ")";
}

wxString category_label_of(const wxString& category, const categorytree& tree)
{
    // Only the leading number of the field decides the lookup, so any text after it is ignored.
    const int id = leading_int(to_utf8(category));
    for (const auto& [parent, children] : tree) {
        if (auto it = children.find(id); it != children.end())
            return escape_category_label(it->second, static_cast<unsigned>(it->first));
    }
    return category;
}

wxString category_text_of(const wxString& label, const categorytree& tree)
{
    for (const auto& [parent, children] : tree) {
        for (const auto& [id, name] : children) {
            // Matching compares the whole escaped label, so a label without the " (id)" suffix
            // finds nothing and comes back unchanged.
            if (escape_category_label(name, static_cast<unsigned>(id)) == label)
                return wxString::Format("%d", id);
        }
    }
    return label;
}

wxString price_text(money value)
{
    return value.zero() ? wxString() : wxString::FromUTF8(money_shown(value));
}

wxString number_text(int value)
{
    return value == 0 ? wxString() : wxString::Format("%d", value);
}
