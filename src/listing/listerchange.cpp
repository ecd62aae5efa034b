#include "listing/listerchange.h"

#include "core/serverrequest.h"

bool change_lister(const std::function<bool()>& sign_in, const std::function<void()>& close)
{
    const uploader_credentials before = get_uploader_credentials();
    set_uploader_credentials(before.user, "");
    bool signed_in = false;
    try {
        signed_in = sign_in();
    } catch (...) {
        // The check could not be made: the lister signed in before stays.
        set_uploader_credentials(before.user, before.password);
        throw;
    }
    if (!signed_in)
        close();
    return signed_in;
}
