#include "editors/conditionvalues.h"

#include "core/settings.h"
#include "ebay/conditions.h"
#include "ebay/referencedata.h"
#include "platform/notices.h"
#include "platform/outages.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

std::map<int, std::string> load_condition_values()
{
    std::map<int, std::string> out;
    for (auto& [id, name] : ebay::parse_condition_values(setting::conditions.get().utf8_string()))
        out[id] = std::move(name);
    return out;
}

wxArrayString condition_names(const std::string& category_reply)
{
    wxArrayString names;
    for (const auto& [id, name] : ebay::parse_condition_values(category_reply))
        names.Add(wxString::FromUTF8(name));
    if (names.empty())
        for (const auto& [id, name] : load_condition_values())
            names.Add(wxString::FromUTF8(name));
    return names;
}

wxArrayString ask_condition_names(const wxString& categoryid)
{
    const std::string token = get_ebay_access_token().utf8_string();
    std::string reply;
    if (!token.empty()) {
        try {
            reply = ebay::get_category_features(token, static_cast<int>(std::strtol(categoryid.utf8_string().c_str(), nullptr, 10)));
        } catch (const platform::unreachable_error& e) {
            // eBay cannot be reached: the stored conditions stand in, and
            // the press's one word says what was not loaded (a line when the
            // outage was told before).
            platform::tell_outage_failure(e);
        } catch (const std::runtime_error& e) {
            // eBay refused the category, or its answer could not be read:
            // the stored conditions stand in, and the press says so.
            platform::show_message(std::string(e.what()) + "\nThe stored conditions are offered instead.");
        }
    }
    return condition_names(reply);
}
