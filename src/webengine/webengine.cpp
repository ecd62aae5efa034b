// The web engine module: the toolkit's web view behind platform::web_view.
// The program loads it once its main window is up, or on its first web view
// (see platform/webview.h), so that WebKit and its libraries are not loaded
// at start-up.
#include "platform/webview.h"

#include <wx/webview.h>

#include <dlfcn.h>

#include <type_traits>

namespace {

// A function of the WebKit the toolkit's web view brought in (no WebKit
// headers are needed for a few calls); null when WebKit or the function is
// not there. It stays loaded: the lookup only borrows it.
template <class F>
F webkit_function(const char* name)
{
    void* webkit = ::dlopen(platform::web_engine_library, RTLD_LAZY | RTLD_NOLOAD);
    if (!webkit)
        return nullptr;
    auto fn = reinterpret_cast<F>(::dlsym(webkit, name));
    ::dlclose(webkit);   // only the count that RTLD_NOLOAD added
    return fn;
}

class toolkit_web_view final : public platform::web_view, public wxClientData {
public:
    explicit toolkit_web_view(wxWebView* view) : view_(view)
    {
        view_->Bind(wxEVT_WEBVIEW_TITLE_CHANGED, [this](wxWebViewEvent& event) {
            if (on_title)
                on_title(event.GetString());
        });
        view_->Bind(wxEVT_WEBVIEW_NAVIGATING, [this](wxWebViewEvent& event) {
            if (on_navigating && !on_navigating(event.GetURL()))
                event.Veto();
        });
        auto settled = [this](wxWebViewEvent& event) {
            if (on_settled)
                on_settled(event.GetURL());
        };
        view_->Bind(wxEVT_WEBVIEW_LOADED, settled);
        view_->Bind(wxEVT_WEBVIEW_ERROR, settled);
    }

    wxWindow* window() override { return view_; }
    void load_url(const wxString& url) override { view_->LoadURL(url); }
    void set_page(const wxString& html, const wxString& base) override { view_->SetPage(html, base); }
    wxString current_url() const override { return view_->GetCurrentURL(); }
    bool is_busy() const override { return view_->IsBusy(); }

    bool keep_cookies_in(const std::string& file) override
    {
        using context_fn = void* (*)(void*);
        using manager_fn = void* (*)(void*);
        using storage_fn = void (*)(void*, const char*, int);
        auto get_context = webkit_function<context_fn>("webkit_web_view_get_context");
        auto get_manager = webkit_function<manager_fn>("webkit_web_context_get_cookie_manager");
        auto set_storage = webkit_function<storage_fn>("webkit_cookie_manager_set_persistent_storage");
        void* native = view_->GetNativeBackend();
        if (!get_context || !get_manager || !set_storage || !native)
            return false;
        void* context = get_context(native);
        void* manager = context ? get_manager(context) : nullptr;
        if (!manager)
            return false;
        set_storage(manager, file.c_str(), 0 /* WEBKIT_COOKIE_PERSISTENT_STORAGE_TEXT */);
        return true;
    }

protected:
    bool engine_run_script(const wxString& script, wxString* result) override { return view_->RunScript(script, result); }
    wxString engine_page_source() const override { return view_->GetPageSource(); }

private:
    wxWebView* view_;
};

}

// What every web view shares, made ahead: the toolkit's web views use
// WebKit's default context.
extern "C" __attribute__((visibility("default"))) void partwright_prepare_web_engine()
{
    if (auto get_default = webkit_function<void* (*)()>("webkit_web_context_get_default"))
        get_default();
}

extern "C" __attribute__((visibility("default"))) platform::web_view* partwright_new_web_view(wxWindow* parent)
{
    wxWebView* view = wxWebView::New(parent, wxID_ANY, "about:blank");
    if (!view)
        return nullptr;
    // The window owns it: both go together.
    auto* wrapper = new toolkit_web_view(view);
    view->SetClientObject(wrapper);
    return wrapper;
}

// The program finds these functions by the names and types webview.h gives.
static_assert(std::is_same_v<decltype(&partwright_new_web_view), platform::web_engine_entry_fn>);
static_assert(std::is_same_v<decltype(&partwright_prepare_web_engine), platform::web_engine_prepare_fn>);
