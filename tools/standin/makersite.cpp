// The maker's own web pages that the program's Help menu opens: contact and
// tutorials.
#include "standin/standin.h"

namespace {

// Builds a whole HTML page, with title in the head (followed by the site name) and again as the
// heading; title and body are inserted as they stand, with no escaping.
std::string standin_site_page(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + title +
           " | Partwright</title></head>\n<body><h1>" + title + "</h1>\n" + body + "\n</body></html>\n";
}

}

// Two fixed GET routes; the trailing slash is part of each route.
STANDIN_MODULE(makersite)
{
    // Both pages ignore the request, so every query string gets the same static page.
    s.http().Get("/contact/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(standin_site_page("Contact Us", "<p>Partwright support (demo)</p>\n"
                                                      "<p>Phone: 555-0100<br>E-mail: support@example.com</p>"),
                        "text/html; charset=utf-8");
    });
    s.http().Get("/tutorials/", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(standin_site_page("Tutorials", "<ul><li>Listing a part from the vehicle tiles</li>\n"
                                                     "<li>Taking pictures with the phone</li>\n"
                                                     "<li>Price research and price equations</li></ul>"),
                        "text/html; charset=utf-8");
    });
}
