#include "app/appenv.h"

#include "app/app.h"
#include "app/cataloguequestion.h"
#include "app/consentwait.h"
#include "app/firstrunsetup.h"
#include "app/homepage.h"
#include "app/makerpages.h"
#include "app/mainframe.h"
#include "app/startingwindow.h"
#include "app/startupthread.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/vehicles.h"
#include "ebay/categories.h"
#include "ebay/referencedata.h"
#include "ebay/referencerefresh.h"
#include "platform/messageboxes.h"
#include "platform/nobrowser.h"
#include "platform/camerasdk.h"
#include "platform/firstdraw.h"
#include "platform/librarystart.h"
#include "platform/programname.h"
#include "platform/webview.h"

#include <wx/artprov.h>
#include <wx/dialog.h>
#include <wx/hyperlink.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>
#include <wx/utils.h>

#include <memory>
#include <utility>
#include <vector>

int app_env::init_camera()
{
    return int(camsdk::initialize());
}

bool app_env::category_tree_empty()
{
    try {
        return load_category_tree().empty();
    } catch (const std::exception&) {
        return true;   // an unreadable tree is fetched again by setup
    }
}

bool app_env::run_setup()
{
    first_run_hooks hooks;
    hooks.message = [this](const std::string& text, const std::string& caption) { message(text, caption); };
    std::string address;
    bool opened = false;
    hooks.open_consent = [&] {
        address = ebay::begin_login();
        call_on_gui_thread([&] { opened = open_consent_in_browser(address); });
    };
    // The wait has a window of its own with Cancel (and the address when no
    // browser could be started); the starting window steps aside meanwhile.
    hooks.wait_for_browser = [&](setup_server& server) {
        dialog([&] { wait_for_consent(nullptr, server, address, opened); });
    };
    return run_first_run_setup(hooks);
}

void app_env::refresh_reference_data()
{
    ebay::refresh_reference_data();
}

void app_env::dialog(const std::function<void()>& show)
{
    call_on_gui_thread([&] {
        if (starting)
            starting->suspend();
        try {
            show();
        } catch (...) {
            if (starting)
                starting->resume();
            throw;
        }
        if (starting)
            starting->resume();
    });
}

void app_env::message(const std::string& text, const std::string& caption)
{
    dialog([&] {
        platform::message_box(wxString::FromUTF8(text), wxString::FromUTF8(caption), wxOK | wxCENTRE,
                              platform::seller_window());
    });
}

void show_connection_failure(wxWindow* speaks_for)
{
    wxDialog dlg(platform::box_parent(speaks_for), wxID_ANY, wxString::FromUTF8(programname));
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(new wxStaticBitmap(&dlg, wxID_ANY, wxArtProvider::GetBitmap(wxART_ERROR, wxART_MESSAGE_BOX)), 0,
             wxALL, 12);
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    line->Add(new wxStaticText(&dlg, wxID_ANY,
                               wxString::FromUTF8("Unable to connect to Partwright\u2026 Check your connection or "
                                                  "contact PW ")),
              0, wxALIGN_CENTER_VERTICAL);
    line->Add(new wxHyperlinkCtrl(&dlg, wxID_ANY, "customer support", contact_page()), 0, wxALIGN_CENTER_VERTICAL);
    line->Add(new wxStaticText(&dlg, wxID_ANY, "."), 0, wxALIGN_CENTER_VERTICAL);
    top->Add(line, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
    auto* all = new wxBoxSizer(wxVERTICAL);
    all->Add(top, 0, wxEXPAND | wxTOP, 8);
    all->Add(dlg.CreateButtonSizer(wxOK), 0, wxALIGN_RIGHT | wxALL, 10);
    dlg.SetSizerAndFit(all);
    dlg.Centre();
    dlg.ShowModal();
}

void app_env::connection_failure()
{
    dialog([] { show_connection_failure(platform::seller_window()); });
}

bool app_env::offer_update()
{
    bool yes = false;
    dialog([&] {
        wxMessageDialog dlg(platform::seller_window(), "A new version of partwright is available.  Update now?",
                            wxString::FromUTF8(programname), wxYES_NO);
        dlg.SetYesNoLabels(wxID_YES, "Later");
        yes = dlg.ShowModal() == wxID_YES;
    });
    return yes;
}

bool app_env::ask(const std::string& message, bool password, std::string& answer)
{
    bool given = false;
    dialog([&] {
        const wxString text = wxString::FromUTF8(message);
        const wxString caption = wxString::FromUTF8(programname);
        std::unique_ptr<wxTextEntryDialog> dlg;
        if (password)
            dlg = std::make_unique<wxPasswordEntryDialog>(platform::seller_window(), text, caption);
        else
            dlg = std::make_unique<wxTextEntryDialog>(platform::seller_window(), text, caption);
        dlg->Centre();
        if (dlg->ShowModal() == wxID_OK) {
            answer = dlg->GetValue().utf8_string();
            given = true;
        }
    });
    return given;
}

void app_env::open_url(const std::string& url)
{
    if (is_web_address(url))
        call_on_gui_thread([&] { launch_browser(wxString::FromUTF8(url)); });
}

void app_env::start_vehicles_download()
{
    // Starts the background download and returns; the request runs on a
    // network thread and gives the gate back however it ends.
    try {
        get_vehicles(true);
    } catch (const std::exception&) {
        // Nothing could be sent: the first vehicle page downloads it and
        // reports what goes wrong then.
    }
}

void app_env::create_main_window()
{
    // The home page's pictures are decoded here, on start-up's thread,
    // while the GUI thread may still be loading the toolkit's theme.
    std::vector<home_tile_art> home_tiles = decode_home_tiles();
    call_on_gui_thread([this, &home_tiles] {
        frame = new mainframe(std::move(home_tiles));
        frame->Show();
        // What the window does not need begins once it is on the screen:
        // libvips, which loads its modules as it starts (on the main thread,
        // before any picture work), and the web engine's warm-up, whose
        // libraries would otherwise hold the system loader while the window
        // is made, so that a page in a web view (Settings' preview) shows at
        // once.
        platform::after_first_draw(frame, [frame = frame] {
            platform::start_picture_library();
            platform::warm_web_engine(frame);
        });
        install_catalogue_move_question();
        if (starting)
            starting->close();
    });
}

void app_env::start_shipping_discount_profiles()
{
    const std::string token = get_ebay_access_token().utf8_string();
    ebay::get_shipping_discount_profiles(token.c_str(), on_shipping_discount_profiles);
}

void app_env::make_top_window()
{
    call_on_gui_thread([this] { wxTheApp->SetTopWindow(frame); });
}
