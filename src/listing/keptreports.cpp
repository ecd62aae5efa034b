#include "listing/keptreports.h"

#include "core/serverrequest.h"
#include "core/settingkeys.h"
#include "platform/guarded.h"
#include "platform/httprequest.h"
#include "platform/outages.h"
#include "platform/settingsstore.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* const kept_key = setting::unsent_reports_key;
const char* const refused_key = setting::refused_reports_key;

// The reports kept in the settings, to go with the next listing, and those
// set aside. A sender holds them from the first kept report it sends to the
// last it keeps: a kept report goes once, whichever upload sends it.
class kept_report_lists {
public:
    // Reports are named by a number of nine digits, so that their names sort
    // as they were kept.
    std::vector<std::pair<std::string, listing_report>> read(const char* key) const
    {
        std::vector<std::pair<std::string, listing_report>> out;
        for (auto& [name, value] : platform::reg_values(key)) {
            const nlohmann::json j = nlohmann::json::parse(value.text, nullptr, false);
            if (!j.is_object() || !j.contains("path") || !j["path"].is_string())
                continue;
            listing_report r;
            r.path = j["path"].get<std::string>();
            if (j.contains("fields") && j["fields"].is_object())
                for (const auto& [k, v] : j["fields"].items())
                    if (v.is_string())
                        r.fields[k] = v.get<std::string>();
            out.emplace_back(name, std::move(r));
        }
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return out;
    }

    std::vector<listing_report> reports(const char* key) const
    {
        std::vector<listing_report> out;
        for (auto& [name, r] : read(key))
            out.push_back(std::move(r));
        return out;
    }

    void keep(const char* key, const listing_report& report)
    {
        unsigned long last = 0;
        for (const auto& [name, r] : read(key))
            last = std::max(last, std::strtoul(name.c_str(), nullptr, 10));
        char name[16];
        std::snprintf(name, sizeof name, "%09lu", last + 1);
        const nlohmann::json j{{"path", report.path}, {"fields", report.fields}};
        platform::reg_set(key, name, platform::reg_value::of_text(j.dump()));
    }

    void remove(const char* key, const std::string& name) { platform::reg_delete_value(key, name); }
};

guarded<kept_report_lists>& kept_lists()
{
    static auto* lists = new guarded<kept_report_lists>;
    return *lists;
}

std::string item_of(const listing_report& report)
{
    const size_t at = report.path.find("&id=");
    if (at == std::string::npos)
        return {};
    const size_t from = at + 4;
    return report.path.substr(from, report.path.find('&', from) - from);
}

// Sends the report once. With `refusal`, a refusal of the server (a 4xx)
// puts its status there instead of throwing; any other failure throws.
void send_once(const listing_report& report, const char* not_done, unsigned* refusal = nullptr)
{
    ServerRequest request(report.path, true);
    request.not_done = not_done;
    request.not_known = "it is not known whether the server has the report of the listing (it goes again with the "
                        "next listing)";
    expect_text(request);
    request.set_multipart(report.fields);
    std::string reply;
    if (refusal)
        *refusal = send_unless_refused(request, reply);
    else
        request.send();
}

std::string set_aside_text(const listing_report& report)
{
    return "The maker's server refused the report of eBay item " + item_of(report) +
           ", kept since an earlier listing: it is set aside and not sent again.";
}

void add_line(std::string& text, const std::string& line)
{
    text += (text.empty() ? "" : "\n") + line;
}

}

std::string send_listing_report(const listing_report& report)
{
    auto lists = kept_lists().locked();
    std::string told;
    try {
        for (const auto& [name, kept] : lists->read(kept_key)) {
            try {
                unsigned refusal = 0;
                send_once(kept,
                          "the reports of earlier listings were not sent (they are kept and go with the next listing)",
                          &refusal);
                if (refusal != 0) {
                    lists->keep(refused_key, kept);
                    add_line(told, set_aside_text(kept));
                }
                lists->remove(kept_key, name);
            } catch (const platform::unreachable_error&) {
                throw;
            } catch (const platform::transfer_stopped&) {
                throw;
            } catch (const std::exception&) {
                // Not taken this time (a reply that broke off, a web page in
                // place of the answer): it goes again with the next listing.
            }
        }
        send_once(report, "the listing was not reported (the report is kept and goes with the next listing)");
    } catch (const platform::unreachable_error& e) {
        lists->keep(kept_key, report);
        // One word: the outage's notice, or a line when it was told before.
        platform::tell_outage_failure(e);
    } catch (const platform::transfer_stopped&) {
        lists->keep(kept_key, report);
        throw;
    } catch (const std::exception& e) {
        lists->keep(kept_key, report);
        add_line(told, e.what());
    }
    return told;
}

std::vector<listing_report> kept_reports()
{
    return kept_lists().locked()->reports(kept_key);
}

std::vector<listing_report> refused_reports()
{
    return kept_lists().locked()->reports(refused_key);
}
