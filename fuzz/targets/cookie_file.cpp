// The cookie file the client shares with the web view, as the web engine or
// another program may leave it.
#include "fuzzinput.h"
#include "platform/cookiestore.h"

PW_FUZZ_TARGET({
    fuzz::write_file("cookies.txt", input);
    platform::client_cookie_lines("cookies.txt");
})
