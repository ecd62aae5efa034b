// The maker's side of a listing upload: pictures of sellers without an eBay
// token ("/uploadpic", answered in eBay's XML picture form and served back
// under "/maker-pictures/"), drafts of the companion-service mode
// ("/mkdraft", answered with the next stock number), the report of a listed
// item ("/additem?username=...") and the report of a refused one
// ("/addfaileditem"). What arrives is kept in the store: "maker/picture/<n>",
// "maker/draft/<n>" (the xml field), "maker/report/<item id>" (the query),
// "maker/failed/<n>" (the request field). Refusals are scripted by tests.
#include "standin/ebay.h"
#include "standin/standin.h"

#include <mutex>

namespace {

void plain(httplib::Response& res, int status, const std::string& text)
{
    res.status = status;
    res.set_content(text, "text/plain");
}

std::string picture_reply(const std::string& base)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<UploadSiteHostedPicturesResponse xmlns=\"urn:ebay:apis:eBLBaseComponents\">"
           "<Ack>Success</Ack><SiteHostedPictureDetails>"
           "<FullURL>" + base + "/full.jpg</FullURL>"
           "<PictureSetMember><MemberURL>" + base + "/small.jpg</MemberURL>"
           "<PictureHeight>300</PictureHeight><PictureWidth>400</PictureWidth></PictureSetMember>"
           "<PictureSetMember><MemberURL>" + base + "/large.jpg</MemberURL>"
           "<PictureHeight>1200</PictureHeight><PictureWidth>1600</PictureWidth></PictureSetMember>"
           "</SiteHostedPictureDetails></UploadSiteHostedPicturesResponse>";
}

}

STANDIN_MODULE(listingreport)
{
    using namespace standin;
    s.http().Post("/uploadpic", [&s](const httplib::Request& req, httplib::Response& res) {
        auto form = form_of(req);
        auto img = form.find("img");
        if (img == form.end() || img->second.content.empty())
            return plain(res, 400, "missing file img");
        std::string n = standin::next_number(s, "maker/next picture", 1);
        s.put("maker/picture/" + n, img->second.content);
        res.set_content(picture_reply(s.base_url() + "/maker-pictures/" + n), "text/xml");
    });
    s.http().Get(R"(/maker-pictures/(\d+)/[a-z]+\.jpg)", [&s](const httplib::Request& req, httplib::Response& res) {
        auto bytes = s.get("maker/picture/" + req.matches[1].str());
        if (!bytes)
            return plain(res, 404, "no such picture");
        res.set_content(*bytes, "image/jpeg");
    });
    s.http().Post("/mkdraft", [&s](const httplib::Request& req, httplib::Response& res) {
        auto form = form_of(req);
        auto xml = form.find("xml");
        if (xml == form.end() || xml->second.content.empty())
            return plain(res, 400, "missing field xml");
        std::string n = standin::next_number(s, "maker/next stock number", 1001);
        s.put("maker/draft/" + n, xml->second.content);
        plain(res, 200, n);
    });
    s.http().Post("/additem", [&s](const httplib::Request& req, httplib::Response& res) {
        if (req.get_param_value("username").empty() || req.get_param_value("id").empty())
            return plain(res, 400, "missing username or id");
        s.put("maker/report/" + req.get_param_value("id"), req.target);
        plain(res, 200, "ok");
    });
    s.http().Post("/addfaileditem", [&s](const httplib::Request& req, httplib::Response& res) {
        auto form = form_of(req);
        auto request = form.find("request");
        if (request == form.end() || form.find("response") == form.end())
            return plain(res, 400, "missing request or response");
        s.put("maker/failed/" + standin::next_number(s, "maker/next failed", 1), request->second.content);
        plain(res, 200, "ok");
    });
}
