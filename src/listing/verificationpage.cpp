#include "listing/verificationpage.h"

#include "ebay/request.h"
#include "platform/cookiestore.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/sizer.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include <dlfcn.h>

#include <ctime>
#include <memory>

namespace {

// Points the web view's cookie storage at the cookie file, in the text format
// curl reads as well. The WebKit calls are looked up in the process (the
// toolkit's web view brought WebKit in), so no WebKit headers are needed; a
// back end without them keeps its own cookies.
void share_cookie_file(wxWebView* view)
{
    const std::string file = platform::cookie_file();
    if (file.empty() || !platform::prepare_cookie_file(file))
        return;
    using context_fn = void* (*)(void*);
    using manager_fn = void* (*)(void*);
    using storage_fn = void (*)(void*, const char*, int);
    auto get_context = reinterpret_cast<context_fn>(dlsym(RTLD_DEFAULT, "webkit_web_view_get_context"));
    auto get_manager = reinterpret_cast<manager_fn>(dlsym(RTLD_DEFAULT, "webkit_web_context_get_cookie_manager"));
    auto set_storage = reinterpret_cast<storage_fn>(dlsym(RTLD_DEFAULT, "webkit_cookie_manager_set_persistent_storage"));
    void* native = view->GetNativeBackend();
    if (!get_context || !get_manager || !set_storage || !native)
        return;
    void* context = get_context(native);
    void* manager = context ? get_manager(context) : nullptr;
    if (manager)
        set_storage(manager, file.c_str(), 0 /* WEBKIT_COOKIE_PERSISTENT_STORAGE_TEXT */);
}

}

std::string show_verification_page(wxWindow* parent, const std::string& path, int seconds)
{
    auto* dialog = new wxDialog(parent, wxID_ANY, "Search", wxDefaultPosition, wxSize(900, 700),
                                wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    auto* column = new wxBoxSizer(wxVERTICAL);
    wxWebView* view = wxWebView::New(dialog, wxID_ANY, "about:blank");
    column->Add(view, 1, wxEXPAND);
    column->Add(dialog->CreateStdDialogButtonSizer(wxOK), 0, wxEXPAND | wxALL, 5);
    dialog->SetSizer(column);
    dialog->Bind(wxEVT_BUTTON, [dialog](wxCommandEvent&) { dialog->Hide(); }, wxID_OK);
    dialog->Bind(wxEVT_CLOSE_WINDOW, [dialog](wxCloseEvent&) { dialog->Hide(); });
    share_cookie_file(view);
    // The page is read once it has loaded (a busy machine may take longer
    // than the seconds shown), but never later than a minute. The first
    // "about:blank" loading (or being broken off) is not that page.
    auto loaded = std::make_shared<bool>(false);
    auto page_settled = [loaded](wxWebViewEvent& event) {
        if (event.GetURL() != "about:blank")
            *loaded = true;
    };
    view->Bind(wxEVT_WEBVIEW_LOADED, page_settled);
    view->Bind(wxEVT_WEBVIEW_ERROR, page_settled);
    view->LoadURL(wxString::FromUTF8(ebay::address(ebay::service::web, path)));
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
    const std::string page = view->GetPageSource().utf8_string();
    dialog->Destroy();
    return page;
}
