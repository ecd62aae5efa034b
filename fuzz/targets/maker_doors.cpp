// The maker's server's doors: its JSON answers, its plain-text answers (a
// stock number among them) and a refusal its reader reads, each status a
// reply may come with.
#include "core/serverrequest.h"
#include "fuzzinput.h"
#include "listing/uploadsteps.h"
#include "platform/httprequest.h"

PW_FUZZ_TARGET({
    HttpRequest json("127.0.0.1", "/x", true);
    expect_json(json, {401});
    HttpRequest text("127.0.0.1", "/x", true);
    expect_text(text, is_stock_number, "a stock number", {401});
    for (const unsigned status : {200u, 204u, 401u, 404u, 503u}) {
        json.door(status, input);
        text.door(status, input);
    }
    looks_like_markup(input);
    is_stock_number(input);
})
