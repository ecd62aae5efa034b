/*
 * Looks up GTK 3 and GLib functions by name with dlsym in the libraries already loaded, and uses
 * them to attach a CSS provider to one widget's style context. Each pointer is found once, on the
 * first call, and kept in a static; if any is missing, every call returns false and leaves the
 * widget alone.
 */
#include "platform/nativestyle.h"

#include <dlfcn.h>

namespace platform {

namespace {

// The GTK 3 functions used, as the C library declares them.
using css_provider_new_fn = void* (*)();
using css_provider_load_fn = int (*)(void* provider, const char* data, long length, void** error);
using widget_style_context_fn = void* (*)(void* widget);
using style_context_add_fn = void (*)(void* context, void* provider, unsigned priority);
using object_unref_fn = void (*)(void* object);
using error_free_fn = void (*)(void* error);

// GTK's application priority, so these rules win over the theme's for this widget.
constexpr unsigned style_provider_priority_application = 600;

template <class F>
F find(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

}

bool apply_widget_css(void* widget, const char* css)
{
    static const auto provider_new = find<css_provider_new_fn>("gtk_css_provider_new");
    static const auto provider_load = find<css_provider_load_fn>("gtk_css_provider_load_from_data");
    static const auto style_context = find<widget_style_context_fn>("gtk_widget_get_style_context");
    static const auto add_provider = find<style_context_add_fn>("gtk_style_context_add_provider");
    static const auto unref = find<object_unref_fn>("g_object_unref");
    static const auto error_free = find<error_free_fn>("g_error_free");
    if (!widget || !css || !provider_new || !provider_load || !style_context || !add_provider || !unref || !error_free)
        return false;
    void* provider = provider_new();
    if (!provider)
        return false;
    void* error = nullptr;
    // A length of -1 tells GTK the CSS ends at its NUL; a GError, when set, is freed whether or
    // not the load worked.
    const bool loaded = provider_load(provider, css, -1, &error) != 0;
    if (error)
        error_free(error);
    if (loaded)
        add_provider(style_context(widget), provider, style_provider_priority_application);
    // The style context holds its own reference to an added provider, so dropping ours keeps the
    // rules; a provider that failed to load is just freed.
    unref(provider);
    return loaded;
}

}
