#include "listing/listerchange.h"

#include "core/serverrequest.h"

bool change_lister(const std::function<bool()>& sign_in, const std::function<void()>& close)
{
    set_uploader_credentials(get_uploader_credentials().user, "");
    const bool signed_in = sign_in();
    if (!signed_in)
        close();
    return signed_in;
}
