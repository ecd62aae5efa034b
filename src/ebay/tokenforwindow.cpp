/*
 * Gives then a token at hand synchronously, before returning. Otherwise access_token runs off the
 * GUI thread, and run_off_gui_thread delivers its result or failure.
 */
#include "ebay/tokenforwindow.h"

#include "ebay/accesstoken.h"

#include <optional>
#include <utility>

namespace ebay {

void with_access_token(wxWindow* owner, std::function<void(const wxString& token)> then,
                       std::function<void(const std::string& error)> failed, platform::off_thread_options options)
{
    if (std::optional<wxString> token = access_token_at_hand()) {
        then(*token);
        return;
    }
    platform::run_off_gui_thread<wxString>(
        owner, [] { return access_token(); }, [then = std::move(then)](wxString& token) { then(token); },
        std::move(failed), options);
}

}
