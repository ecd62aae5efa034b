#include "listing/verificationpage.h"

#include "ebay/request.h"
#include "platform/cookiestore.h"
#include "platform/webview.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <ctime>
#include <memory>

std::string show_verification_page(wxWindow* parent, const std::string& path, int seconds)
{
    auto* dialog = new wxDialog(parent, wxID_ANY, "Search", wxDefaultPosition, wxSize(900, 700),
                                wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    auto* column = new wxBoxSizer(wxVERTICAL);
    platform::web_view* view = platform::new_web_view(dialog);
    if (!view) {
        dialog->Destroy();
        return {};
    }
    column->Add(view->window(), 1, wxEXPAND);
    column->Add(dialog->CreateStdDialogButtonSizer(wxOK), 0, wxEXPAND | wxALL, 5);
    dialog->SetSizer(column);
    // Its loop is a modal dialog's: counted like every other nested loop (no
    // page or window goes while it runs), and ended by a close as theirs
    // are.
    const auto end = [dialog](int code) {
        if (dialog->IsModal())
            dialog->EndModal(code);
    };
    dialog->Bind(wxEVT_BUTTON, [end](wxCommandEvent&) { end(wxID_OK); }, wxID_OK);
    dialog->Bind(wxEVT_CLOSE_WINDOW, [end](wxCloseEvent&) { end(wxID_CANCEL); });
    // The proof the page may ask for is a cookie: the view keeps its
    // cookies where the HTTP client reads them.
    const std::string cookies = platform::cookie_file();
    if (!cookies.empty() && platform::prepare_cookie_file(cookies))
        view->keep_cookies_in(cookies);
    // The page is read once it has loaded (a busy machine may take longer
    // than the seconds shown), but never later than a minute. The first
    // "about:blank" loading (or being broken off) is not that page.
    auto loaded = std::make_shared<bool>(false);
    view->on_settled = [loaded](const wxString& url) {
        if (url != "about:blank")
            *loaded = true;
    };
    view->load_url(wxString::FromUTF8(ebay::address(ebay::service::web, path)));
    const std::time_t shown = std::time(nullptr);
    wxTimer waited;
    waited.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const std::time_t now = std::time(nullptr);
        if (now > shown && ((*loaded && now - shown > seconds) || now - shown > 60))
            end(wxID_OK);
    });
    waited.Start(100);
    {
        // Only the dialog takes input while the run waits for it.
        wxWindowDisabler others(dialog);
        dialog->ShowModal();
    }
    waited.Stop();
    const std::string page = view->page_source().utf8_string();
    dialog->Destroy();
    return page;
}
