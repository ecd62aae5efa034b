/*
 * Asks the maker's server which part numbers fit a part on a vehicle: suggestion_path builds the
 * query, and fetch_suggestions sends it and cleans the array it gets back.
 */
#include "app/makersuggestions.h"

#include "core/serverrequest.h"
#include "core/textutil.h"
#include "listing/mpnrows.h"
#include "platform/httprequest.h"

std::string suggestion_path(const wxString& make, const wxString& model, int year, const wxString& part)
{
    return "/partwright-suggested/?make=" + url_encode(to_utf8(make)) + "&model=" + url_encode(to_utf8(model)) +
           "&year=" + std::to_string(year) + "&part=" + url_encode(to_utf8(part));
}

nlohmann::json fetch_suggestions(const wxString& make, const wxString& model, int year, const wxString& part)
{
    ServerRequest request(suggestion_path(make, model, year, part), true);
    expect_json(request);
    request.not_done = "the part numbers it suggests were not loaded";
    const nlohmann::json reply = nlohmann::json::parse(request.send());
    // Text that is not JSON throws from parse; JSON that is not an array, such as an object, is
    // refused here.
    if (!reply.is_array())
        throw platform::unusable_reply(request, "the answer is no list of part numbers");
    return clean_suggestions(reply);
}
