#include "ebay/accesstoken.h"

#include "core/settings.h"
#include "platform/guarded.h"
#include "platform/httprequest.h"

#include <cstdint>
#include <functional>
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

// The stored token's check-and-renew, held throughout, so that two threads
// never renew at once and the second finds the first one's token fresh.
class token_renewal {
public:
    wxString fresh_token()
    {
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

    // The token unless it must be renewed first.
    std::optional<wxString> token_at_hand()
    {
        if (settings_now() > setting::ebay_access_token_expires_at.get()) {
            if (!setting::ebay_refresh_token.get().empty()) {
                if (settings_now() > setting::ebay_refresh_token_expires_at.get())
                    return wxString();
                return std::nullopt;
            }
        }
        return get_stored_ebay_access_token();
    }
};

guarded<token_renewal>& renewal()
{
    static auto* r = new guarded<token_renewal>;
    return *r;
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
    return renewal().locked()->fresh_token();
}

std::optional<wxString> access_token_at_hand()
{
    // Another thread's renewal is not waited for.
    auto renewing = renewal().try_locked();
    if (!renewing)
        return std::nullopt;
    return (*renewing)->token_at_hand();
}

}
