#include "app/makersuggestions.h"

#include "core/serverrequest.h"
#include "core/textutil.h"
#include "listing/mpnrows.h"

std::string suggestion_path(const wxString& make, const wxString& model, int year, const wxString& part)
{
    return "/partwright-suggested/?make=" + url_encode(to_utf8(make)) + "&model=" + url_encode(to_utf8(model)) +
           "&year=" + std::to_string(year) + "&part=" + url_encode(to_utf8(part));
}

nlohmann::json fetch_suggestions(const wxString& make, const wxString& model, int year, const wxString& part)
{
    try {
        ServerRequest request(suggestion_path(make, model, year, part), true);
        const std::string reply = request.send();
        const unsigned status = request.status_code();
        if (status < 200 || status > 299)
            return nlohmann::json::array();
        return clean_suggestions(nlohmann::json::parse(reply, nullptr, false));
    } catch (const std::exception&) {
        return nlohmann::json::array();
    }
}
