/*
 * Serves the first-run setup pages from a small local web server and drives setup to a single
 * outcome. Every GET goes to handle, which reads the shared progress under its lock. eBay's
 * redirect is exchanged for a login and creates the run's nonce, after which the profile form and
 * the template picker are served under "/<nonce>/", and their submissions are saved to the
 * settings. finish records the outcome and wakes wait or wait_for, which then stop the server;
 * once the outcome has left serving, handle answers every request with nothing.
 */
#include "app/setupserver.h"

#include "core/listingtemplates.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "platform/randomtext.h"

#include <stdexcept>
#include <vector>

namespace {

// The whole reply once setup completes, sent as HTML without being loaded from the resources.
const char* const end_page = "Welcome to Partwright! The software will be opening shortly.";

// Splits at sep; a backslash right before sep keeps sep in the piece.
std::vector<std::string> split_escaped(const std::string& text, char sep)
{
    // Starts with one empty piece, so an empty text gives one empty piece and each separator adds
    // one more: a\=b=c split at '=' gives "a=b" and "c".
    std::vector<std::string> pieces(1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == sep) {
            pieces.back() += sep;
            ++i;
        } else if (text[i] == sep) {
            pieces.emplace_back();
        } else {
            pieces.back() += text[i];
        }
    }
    return pieces;
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "%" and two hex digits become that byte; everything else stays as it is.
std::string percent_decode(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A '%' counts only with two hex digits after it: "%20" becomes a space and the loop skips
        // both digits, while "%2" or "%zz" is copied unchanged.
        if (text[i] == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 && hex_digit(text[i + 2]) >= 0) {
            out += char(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The text after marker up to the next "&" or the end.
std::string value_after(const std::string& path, const char* marker)
{
    // Callers reach this only after finding marker in path; the value starts right after the
    // marker.
    const size_t at = path.find(marker) + std::char_traits<char>::length(marker);
    const size_t end = path.find('&', at);
    return path.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

bool same_secret(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    // Differences of all bytes are ORed together instead of stopping at the first mismatch, so the
    // loop runs the full length whatever the contents.
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// Puts <base href="..."> right after the page's <head> tag (at the very
// beginning when it has none), so that its relative links resolve below base.
std::string with_base(std::string page, const std::string& base)
{
    const std::string tag = "<base href=\"" + base + "\">";
    // at + 5 <= size leaves room for '<' and four letters after it.
    for (size_t at = 0; at + 5 <= page.size(); ++at) {
        if (page[at] != '<')
            continue;
        const std::string name = page.substr(at + 1, 4);
        // ORing with 0x20 folds ASCII capitals to lower case, so "<HEAD" matches as well.
        const bool head = (name[0] | 0x20) == 'h' && (name[1] | 0x20) == 'e' && (name[2] | 0x20) == 'a' &&
                          (name[3] | 0x20) == 'd';
        const char after = at + 5 < page.size() ? page[at + 5] : '\0';
        // The fifth character must end the name, so "<header" is passed over; the base tag goes
        // after the first '>', which keeps any attributes of head intact.
        if (head && (after == '>' || after == ' ' || after == '\t' || after == '\r' || after == '\n')) {
            const size_t close = page.find('>', at);
            if (close != std::string::npos)
                return page.insert(close + 1, tag);
        }
    }
    return tag + page;
}

void refuse(httplib::Response& res, int status)
{
    res.status = status;
    // Any status other than 400 gets the text Forbidden.
    res.set_content(status == 400 ? "Bad Request" : "Forbidden", "text/plain");
}

platform::local_server_options server_options(const setup_server_options& o)
{
    platform::local_server_options s;
    s.host = o.host;
    s.port = o.port;
    // Requests are answered one at a time, with headers and body each capped at 16 KiB.
    s.sequential = true;
    s.max_header_bytes = 16 * 1024;
    s.max_body_bytes = 16 * 1024;
    s.read_timeout = o.read_timeout;
    s.request_timeout = o.request_timeout;
    return s;
}

}

std::map<wxString, wxString> parse_query(const std::string& path)
{
    std::map<wxString, wxString> out;
    const std::string query = split_escaped(path, '?').back();
    for (const std::string& item : split_escaped(query, '&')) {
        if (item.empty())
            continue;
        const std::vector<std::string> pieces = split_escaped(item, '=');
        out[from_utf8(pieces.front())] = pieces.size() > 1 ? from_utf8(percent_decode(pieces.back())) : wxString();
    }
    return out;
}

int template_index_at(const wxString& x, const wxString& y)
{
    return template_index_at(leading_decimal(to_utf8(x)), leading_decimal(to_utf8(y)));
}

// options_ is declared before server_, so it is already moved in when server_options reads it.
setup_server::setup_server(setup_server_options options)
    : options_(std::move(options)), server_(server_options(options_))
{
    // The default folder is filled in after the server is built, which is fine because
    // server_options does not read it.
    if (options_.templates_folder.empty())
        options_.templates_folder = listing_templates_folder();
    // Every GET path goes to handle; the lambda holds this, and the destructor stops the server.
    server_.get(".*", [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); });
}

setup_server::~setup_server()
{
    server_.stop();
}

bool setup_server::listen()
{
    return server_.start();
}

setup_server::outcome setup_server::wait()
{
    outcome o;
    {
        auto now = progress_.locked();
        // Sleeps until finish moves the outcome off serving; the inner scope releases the lock
        // before stop, because handle takes the same lock.
        now.wait(changed_, [](const progress& p) { return p.now != outcome::serving; });
        o = now->now;
    }
    server_.stop();
    return o;
}

setup_server::outcome setup_server::wait_for(std::chrono::milliseconds timeout)
{
    outcome o;
    {
        auto now = progress_.locked();
        // On timeout the outcome is still serving and the server keeps running, so the caller can
        // wait again or cancel.
        now.wait_for(changed_, timeout, [](const progress& p) { return p.now != outcome::serving; });
        o = now->now;
    }
    if (o != outcome::serving)
        server_.stop();
    return o;
}

std::string setup_server::authorization_error() const
{
    return progress_.locked()->authorization_error;
}

std::exception_ptr setup_server::exchange_error() const
{
    return progress_.locked()->exchange_error;
}

ebay::logininfo setup_server::login() const
{
    return progress_.locked()->login;
}

void setup_server::cancel()
{
    // An outcome that is already decided is kept; cancel only replaces serving.
    if (progress_.locked()->now != outcome::serving)
        return;
    finish(outcome::cancelled);
}

void setup_server::finish(outcome o)
{
    // The lock is released at the end of this statement, before the waiters are woken.
    progress_.locked()->now = o;
    changed_.notify_all();
}

bool setup_server::has_this_runs_state(const std::string& path) const
{
    const auto query = parse_query(path);
    const auto state = query.find("state");
    return state != query.end() && ebay::is_login_state(to_utf8(state->second));
}

void setup_server::send_page(httplib::Response& res, int id) const
{
    std::string page = load_resource("HTML", id);
    const std::string nonce = progress_.locked()->nonce;
    // Pages get the base only after a code was exchanged, so their relative links lead below
    // /<nonce>/; an empty resource is sent as it is.
    if (!page.empty() && !nonce.empty())
        page = with_base(std::move(page), "/" + nonce + "/");
    res.set_content(page, "text/html");
}

void setup_server::send_end_page(httplib::Response& res)
{
    res.set_content(end_page, "text/html");
}

void setup_server::send_picture(const std::string& path, httplib::Response& res)
{
    // The table ends at an entry with an empty path; a path that names no picture gets an empty
    // image/png body.
    for (const setupimage* e = setupimages; *e->path; ++e)
        if (path == e->path) {
            res.set_content(load_resource("PNG", e->png), "image/png");
            return;
        }
    res.set_content("", "image/png");
}

void setup_server::handle(const httplib::Request& req, httplib::Response& res)
{
    const std::string& path = req.target;
    std::string nonce;
    {
        auto now = progress_.locked();
        // Once an outcome is decided, every request is answered with nothing.
        if (now->now != outcome::serving) {
            platform::local_server::send_nothing(res);
            return;
        }
        nonce = now->nonce;
    }

    // eBay's redirect: taken only with the state of this run's consent page.
    if (path.find("error=") != std::string::npos) {
        if (!has_this_runs_state(path))
            return refuse(res, 400);
        // error= is tested before code=, so a path carrying both counts as a failure; the kept
        // value is the text after error= up to the next '&'.
        progress_.locked()->authorization_error = value_after(path, "error=");
        platform::local_server::send_nothing(res);
        finish(outcome::authorization_failed);
        return;
    }
    if (path.find("code=") != std::string::npos) {
        if (!has_this_runs_state(path))
            return refuse(res, 400);
        if (!nonce.empty()) {
            // Signed in already (the browser reloaded or went back): the code
            // is used up, the sign-in holds; the profile page again.
            send_page(res, 114);
            return;
        }
        ebay::logininfo info;
        // The exchange runs on this request's thread; anything it throws is kept for
        // exchange_error and ends setup as exchange_failed.
        try {
            info = ebay::login(value_after(path, "code="));
        } catch (...) {
            progress_.locked()->exchange_error = std::current_exception();
            platform::local_server::send_nothing(res);
            finish(outcome::exchange_failed);
            return;
        }
        {
            auto now = progress_.locked();
            now->login = std::move(info);
            if (now->nonce.empty())
                now->nonce = platform::random_hex(16);
        }
        // A postal code that is already known skips the profile form and the picker: setup
        // completes at once with the end page.
        if (!get_my_postal_code().empty()) {
            send_end_page(res);
            finish(outcome::complete);
            return;
        }
        send_page(res, 114);
        return;
    }

    // Below "/<nonce>/" lie the pages of a signed-in run.
    std::string local = path;
    bool signed_in = false;
    // With nonce "ab", the path "/ab/?x=1" gives local "/?x=1" and sets signed_in; the leading
    // slash is kept, so the checks below read the same either way.
    if (!nonce.empty() && path.size() >= nonce.size() + 2 && path[0] == '/' && path[nonce.size() + 1] == '/' &&
        same_secret(path.substr(1, nonce.size()), nonce)) {
        local = path.substr(nonce.size() + 1);
        signed_in = true;
    }

    // Only a query right at the root is a form submission; every other path is looked up as a
    // picture.
    if (local.rfind("/?", 0) == 0) {
        if (!signed_in)
            return refuse(res, 403);
        std::map<wxString, wxString> query = parse_query(local);
        if (query.count("x")) {
            // A missing y reads as an empty text, which counts as 0; a click outside the gallery's
            // cells gives -1 and shows the picker again.
            const int index = template_index_at(query["x"], query["y"]);
            if (index < 0) {
                send_page(res, 107);
                return;
            }
            // The chosen file's text becomes the template setting, and setup completes.
            const std::string text =
                read_listing_template(options_.templates_folder + "/" + listing_template_files[index]);
            setting::template_html.set(from_utf8(text));
            send_end_page(res);
            finish(outcome::complete);
            return;
        }
        // operator[] gives an empty text for any missing field, so a submission without zip clears
        // the postal code; a bare "/?" saves nothing and only shows the picker.
        if (!query.empty()) {
            setting::first_name.set(query["name"]);
            setting::phone.set(query["number"]);
            setting::my_paypal.set(query["paypal"]);
            setting::my_postal_code.set(query["zip"]);
        }
        send_page(res, 107);
        return;
    }

    // Any other path, signed in or not, is answered as a picture name.
    send_picture(local, res);
}
