/*
 * Gives a download a door that passes only 2xx replies that decode whole as a picture of a taken
 * format; for any other reply the door returns why.
 */
#include "platform/picturereply.h"

#include "platform/httprequest.h"
#include "platform/noanswerwords.h"

#include <string>

namespace platform {

void expect_picture(HttpRequest& request, picture_formats taken)
{
    request.door = [taken](unsigned status, const std::string& reply) -> std::string {
        // status / 100 keeps 200 to 299, so 204 passes and 304 does not.
        if (status / 100 != 2)
            return platform::no_answer_words(status);
        const std::size_t first = reply.find_first_not_of(" \t\r\n");
        // A reply whose first non-blank byte is '<' is taken as markup and refused before any
        // decoder reads it.
        if (first != std::string::npos && reply[first] == '<')
            return "a web page came instead of the picture";
        const std::string problem = whole_picture_bytes_problem(reply, taken);
        if (!problem.empty())
            return "the answer is no picture: " + problem;
        return {};
    };
}

}
