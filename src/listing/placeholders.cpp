/*
 * Fills the texts of a listing from the chosen part, the vehicle and the settings.
 * listing_template_description builds the description from the template or, without one, from the
 * title and the description text, and both paths end in expand_placeholders.
 */
#include "listing/placeholders.h"

#include "core/model.h"
#include "core/part.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "ebay/xml.h"
#include "ebay/storecategories.h"

namespace {

wxString model_text(const model& m, const modelrange* range)
{
    // Without a chosen model line the model's own models text stands; with one, the line's name
    // and, when set, its submodel after a blank: name "X", submodel "Y" gives "X Y".
    if (!range)
        return from_utf8(m.models_text());
    wxString out = range->name;
    if (!range->submodel.empty())
        out += " " + range->submodel;
    return out;
}

}

wxString store_name()
{
    const std::string reply = to_utf8(get_store());
    if (reply.empty())
        return {};
    pugi::xml_document doc = ebay::load_xml(reply);
    pugi::xpath_node name = ebay::find(doc, "//Store/Name");
    if (!name)
        return {};
    return from_utf8(ebay::text_of(name));
}

void expand_placeholders(wxString& text, const model& m, const modelrange* range, const part& p, wxString title)
{
    text.Replace("$TITLE", title);
    text.Replace("$ITEMTITLE", p.title);
    text.Replace("$MAKE", m.make);
    text.Replace("$MODEL", model_text(m, range));
    text.Replace("$YEARS", m.years_text());
    const int year = setting::year.get();
    // "$YEAR" must come after "$YEARS", which it begins: replaced first, it would turn "$YEARS"
    // into the year followed by "S". A year of 0 leaves the placeholder empty.
    text.Replace("$YEAR", year != 0 ? wxString::Format("%d", year) : wxString());
    text.Replace("$MYIMAGE", setting::my_image.get());
    text.Replace("$VIDEO", setting::video.get());
    text.Replace("$MILEAGE", setting::mileage_text.get());
    // The check keeps store_name, which parses the stored reply and can throw, from running for
    // texts without the placeholder.
    if (text.Contains("$STORENAME"))
        text.Replace("$STORENAME", store_name());
}

wxString listing_template_description(const wxString& description, const model& m, const modelrange* range,
                                      const part& p, const wxString& title)
{
    // Without a chosen template the item says what it is: its title and the
    // description (the built-in welcome page is for the Settings preview).
    wxString text = setting::template_html.get();
    if (text.empty()) {
        wxString body = description;
        body.Replace("\n", "<br>");
        // The title is text, not markup: a "<" or "&" in it shows as typed.
        text = "<h2>" + wxString::FromUTF8(ebay::xml_escape(title.utf8_string())) + "</h2>\n<p>" + body + "</p>";
        expand_placeholders(text, m, range, p, title);
        return text;
    }
    // The description goes in before the expansion, so placeholders typed in the description text
    // are expanded too.
    text.Replace("$DESCRIPTION", description);
    expand_placeholders(text, m, range, p, title);
    return text;
}
