#include "listing/keptreports.h"

#include "core/serverrequest.h"
#include "core/settingkeys.h"
#include "platform/settingsstore.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>

namespace {

const char* const kept_key = setting::unsent_reports_key;

// One sender at a time: a kept report goes once, whichever upload sends it.
std::mutex& sending()
{
    static auto* m = new std::mutex;
    return *m;
}

// Kept reports are named by a number of nine digits, so that their names sort
// as they were kept.
std::vector<std::pair<std::string, listing_report>> read_kept()
{
    std::vector<std::pair<std::string, listing_report>> out;
    for (auto& [name, value] : platform::reg_values(kept_key)) {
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

void keep(const listing_report& report)
{
    unsigned long last = 0;
    for (const auto& [name, r] : read_kept())
        last = std::max(last, std::strtoul(name.c_str(), nullptr, 10));
    char name[16];
    std::snprintf(name, sizeof name, "%09lu", last + 1);
    const nlohmann::json j{{"path", report.path}, {"fields", report.fields}};
    platform::reg_set(kept_key, name, platform::reg_value::of_text(j.dump()));
}

void send_once(const listing_report& report)
{
    ServerRequest request(report.path, true);
    request.not_done = "the listing was not reported (the report is kept and goes with the next listing)";
    request.not_known = "it is not known whether the server has the report of the listing (it goes again with the "
                        "next listing)";
    expect_text(request);
    request.set_multipart(report.fields);
    request.send();
}

}

void send_listing_report(const listing_report& report)
{
    std::lock_guard lock(sending());
    try {
        for (const auto& [name, kept] : read_kept()) {
            send_once(kept);
            platform::reg_delete_value(kept_key, name);
        }
        send_once(report);
    } catch (...) {
        keep(report);
        throw;
    }
}

std::vector<listing_report> kept_reports()
{
    std::lock_guard lock(sending());
    std::vector<listing_report> out;
    for (auto& [name, r] : read_kept())
        out.push_back(std::move(r));
    return out;
}
