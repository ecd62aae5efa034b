/*
 * Asks the server which parts a manufacturer part number maps to and parses the JSON reply,
 * returning null for an empty reply.
 */
#include "app/mpnlookup.h"

#include "core/serverrequest.h"
#include "core/textutil.h"

nlohmann::json fetch_mpn_part(const wxString& mpn)
{
    ServerRequest request("/mpn2part/" + url_encode(to_utf8(mpn)) + "/", true);
    const std::string reply = request.send();
    if (reply.empty())
        return nullptr;
    return nlohmann::json::parse(reply);
}
