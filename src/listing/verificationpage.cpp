#include "listing/verificationpage.h"

#include "ebay/request.h"
#include "platform/cookiestore.h"
#include "platform/webview.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/sizer.h>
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
    dialog->Bind(wxEVT_BUTTON, [dialog](wxCommandEvent&) { dialog->Hide(); }, wxID_OK);
    dialog->Bind(wxEVT_CLOSE_WINDOW, [dialog](wxCloseEvent&) { dialog->Hide(); });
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
    dialog->Show();

    {
        // Only the dialog takes input while the run waits for it.
        wxWindowDisabler others(dialog);
        const std::time_t shown = std::time(nullptr);
        for (;;) {
            const std::time_t now = std::time(nullptr);
            if (now > shown && ((*loaded && now - shown > seconds) || now - shown > 60))
                break;
            wxEventLoopBase* loop = wxEventLoopBase::GetActive();
            if (!loop)
                break;
            if (loop->DispatchTimeout(100) < 0) {
                if (wxTheApp && wxTheApp->IsMainLoopRunning())
                    break;   // the application is ending
                // No loop runs the toolkit (a program that pumps by hand).
                while (loop->Pending())
                    loop->Dispatch();
                wxMilliSleep(20);
            }
            if (wxTheApp)
                wxTheApp->ProcessPendingEvents();
        }
    }
    const std::string page = view->page_source().utf8_string();
    dialog->Destroy();
    return page;
}
