#pragma once
// The start-up sequence of the program, kept apart from the windows so that
// its decisions can be driven without a display. The application object
// supplies a startup_env that shows dialogs and creates the main window;
// settings and the maker's server are used directly.
#include <string>

class HttpRequest;

class startup_env {
public:
    virtual ~startup_env() = default;

    // Prepares the camera layer; non-zero means it failed.
    virtual int init_camera() = 0;
    // Whether the stored eBay category tree is empty.
    virtual bool category_tree_empty() = 0;
    // First-run setup (consent, profile, template); false ends start-up.
    virtual bool run_setup() = 0;
    // Refreshes the cached eBay reference data where it is unusable.
    virtual void refresh_reference_data() = 0;

    // A message box with OK.
    virtual void message(const std::string& text, const std::string& caption) = 0;
    // The connection-failure dialog with its "customer support" link.
    virtual void connection_failure() = 0;
    // "A new version of partwright is available.  Update now?" -- true for Yes.
    virtual bool offer_update() = 0;
    // A text prompt (masked when password); false when cancelled.
    virtual bool ask(const std::string& message, bool password, std::string& answer) = 0;
    // Opens an http(s) address in the browser.
    virtual void open_url(const std::string& url) = 0;

    virtual void start_vehicles_download() = 0;
    virtual void create_main_window() = 0;
    virtual void start_shipping_discount_profiles() = 0;
    virtual void make_top_window() = 0;
};

// Runs start-up; false when it failed (the process then ends with -1).
bool run_startup(startup_env& env);

// Asks for the lister's user name and password until the maker's server
// accepts them; false when the user gives up.
bool uploader_login(startup_env& env);

// Splits the "/listers/default" reply "user:password" (a backslash keeps a
// colon in the text) into its two items; a reply without a colon gives the
// user name alone.
void split_lister_reply(const std::string& reply, std::string& user, std::string& password);

// The starting window's line for the "Server URL": "Connecting to " and the
// server's host (no scheme, port, path or user) and "..."; "Connecting..."
// when the address cannot be read.
std::string connecting_text(const std::string& server_url);

// Whether an address may be opened in the browser (http or https only).
bool is_web_address(const std::string& url);

// Completion of the shipping-discount-profiles request (its Trading door let
// only eBay's answer to the call through): stores the reply as "Shipping
// Discount Profiles" only when eBay's Ack is no failure.
void on_shipping_discount_profiles(HttpRequest* request, const std::string& reply);
