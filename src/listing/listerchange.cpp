#include "listing/listerchange.h"

#include "core/serverrequest.h"

bool change_lister(const std::function<bool()>& sign_in, const std::function<void()>& close)
{
    // The lister signed in stays in force until another one has: a running
    // upload may still report under it, and the close may be called off.
    const uploader_credentials before = get_uploader_credentials();
    bool signed_in = false;
    try {
        signed_in = sign_in();
    } catch (...) {
        // The check could not be made: the lister signed in before stays.
        set_uploader_credentials(before.user, before.password);
        throw;
    }
    if (!signed_in) {
        set_uploader_credentials(before.user, before.password);
        close();
    }
    return signed_in;
}
