#pragma once
// The start-up environment of the running program: real dialogs, the real
// first-run setup, the eBay reference data and the main window. Start-up may
// run on a thread of its own: the windows and dialogs go to the GUI thread
// (and start-up waits for them), the requests stay where start-up runs.
#include "app/startup.h"

#include <wx/frame.h>

#include <functional>

class starting_window;

class app_env : public startup_env {
public:
    int init_camera() override;
    bool category_tree_empty() override;
    bool run_setup() override;
    void refresh_reference_data() override;
    void message(const std::string& text, const std::string& caption) override;
    void connection_failure() override;
    bool offer_update() override;
    bool ask(const std::string& message, bool password, std::string& answer) override;
    void open_url(const std::string& url) override;
    void start_vehicles_download() override;
    void create_main_window() override;
    void start_shipping_discount_profiles() override;
    void make_top_window() override;

    wxFrame* frame = nullptr;
    // The window that shows that the program is starting, if any: it steps
    // aside for start-up's dialogs and closes as the main window appears.
    starting_window* starting = nullptr;

private:
    // Runs a dialog on the GUI thread, with the starting window out of its way.
    void dialog(const std::function<void()>& show);
};

// Shows the connection-failure dialog with its "customer support" link.
void show_connection_failure(wxWindow* parent);
