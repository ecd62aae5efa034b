#include "ebay/accesstoken.h"

#include "core/settings.h"
#include "platform/guarded.h"
#include "platform/httprequest.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace ebay {

namespace {

const char* const token_renewal_address = "the renewal of the eBay access token";

// The tests' renewal in place of eBay's. Never destroyed: a renewal may
// still run while the process ends.
guarded<std::function<accesstoken(const std::string&)>>& refresher_override()
{
    static auto* f = new guarded<std::function<accesstoken(const std::string&)>>;
    return *f;
}

// Held for the whole check-and-renew, so that two threads never renew at
// once and the second finds the first one's token fresh.
std::mutex& renewal_mutex()
{
    static auto* m = new std::mutex;
    return *m;
}

}

void set_token_refresher_for_tests(std::function<accesstoken(const std::string&)> refresher)
{
    *refresher_override().locked() = std::move(refresher);
}

wxString access_token()
{
    // The renewal is a request, and another thread's renewal is waited for:
    // neither on the GUI thread, which gets only a token at hand.
    if (platform::gui_thread_request_seen(token_renewal_address)) {
        if (std::optional<wxString> token = access_token_at_hand())
            return *token;
        throw platform::gui_thread_request_error(token_renewal_address);
    }
    std::lock_guard renewing(renewal_mutex());
    const int expires = setting::ebay_access_token_expires_at.get();
    if (settings_now() > expires) {
        const std::string refresh = setting::ebay_refresh_token.get().utf8_string();
        if (!refresh.empty()) {
            const int refresh_expires = setting::ebay_refresh_token_expires_at.get();
            if (settings_now() > refresh_expires)
                return {};
            const std::function<accesstoken(const std::string&)> renew = refresher_override().copy();
            const accesstoken t = renew ? renew(refresh) : refresh_token(refresh);
            set_ebay_access_token(t.access_token);
            setting::ebay_access_token_expires_at.set(static_cast<int>(static_cast<std::int32_t>(t.expires_at)));
        }
    }
    return get_stored_ebay_access_token();
}

std::optional<wxString> access_token_at_hand()
{
    std::unique_lock renewing(renewal_mutex(), std::try_to_lock);
    if (!renewing.owns_lock())
        return std::nullopt;
    if (settings_now() > setting::ebay_access_token_expires_at.get()) {
        if (!setting::ebay_refresh_token.get().empty()) {
            if (settings_now() > setting::ebay_refresh_token_expires_at.get())
                return wxString();
            return std::nullopt;
        }
    }
    return get_stored_ebay_access_token();
}

}
