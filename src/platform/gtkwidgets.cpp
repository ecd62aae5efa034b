/*
 * Adjusts single native GTK widgets through GTK 3 and GLib functions that are found by name at run
 * time with dlsym. Each public function looks its symbols up once into function-local statics and
 * checks them for null before calling any of them. fit_window works in two steps. It sets a
 * clamped size on the realized window at once, then connects a map handler, carrying a heap
 * window_fit, that clamps and centres the window again once it is shown.
 */
#include "platform/gtkwidgets.h"

#include <dlfcn.h>

#include <algorithm>

namespace platform {

namespace {

// The GTK 3 functions used, as the C library declares them.
using css_provider_new_fn = void* (*)();
using css_provider_load_fn = int (*)(void* provider, const char* data, long length, void** error);
using widget_style_context_fn = void* (*)(void* widget);
using style_context_add_fn = void (*)(void* context, void* provider, unsigned priority);
using object_unref_fn = void (*)(void* object);
using error_free_fn = void (*)(void* error);
// Same field order as GLib's GList, because the list from gtk_widget_list_accel_closures is walked
// through next directly.
struct glist {
    void* data;
    glist* next;
    glist* prev;
};
using list_accel_closures_fn = glist* (*)(void* widget);
using accel_group_from_closure_fn = void* (*)(void* closure);
using accel_group_disconnect_fn = int (*)(void* group, void* closure);
using list_free_fn = void (*)(glist* list);
using get_type_fn = unsigned long (*)();
using instance_is_a_fn = int (*)(void* instance, unsigned long type);
using bin_get_child_fn = void* (*)(void* bin);
using accel_label_set_closure_fn = void (*)(void* label, void* closure);

using widget_fn = void (*)(void* widget);
using window_get_size_fn = void (*)(void* window, int* width, int* height);
using window_set_size_fn = void (*)(void* window, int width, int height);
// Laid out like GtkRequisition, width then height, so gtk_widget_get_preferred_size can fill it.
struct requisition {
    int width;
    int height;
};
using preferred_size_fn = void (*)(void* widget, requisition* minimum, requisition* natural);
using signal_connect_fn = unsigned long (*)(void* instance, const char* signal, void (*handler)(), void* data,
                                            void (*destroy)(void*, void*), int flags);

// GTK's application priority sits above the theme's providers, so this CSS wins over the theme for
// the widget.
constexpr unsigned style_provider_priority_application = 600;

template <class F>
F find(const char* name)
{
    // RTLD_DEFAULT searches every object already loaded in the process. The result is null when
    // none has the name.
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
    // A length of -1 means the CSS is NUL-terminated. A parse error is freed here and only
    // reported as false.
    const bool loaded = provider_load(provider, css, -1, &error) != 0;
    if (error)
        error_free(error);
    if (loaded)
        add_provider(style_context(widget), provider, style_provider_priority_application);
    unref(provider);
    return loaded;
}

int remove_widget_accelerators(void* widget)
{
    static const auto list_closures = find<list_accel_closures_fn>("gtk_widget_list_accel_closures");
    static const auto group_of = find<accel_group_from_closure_fn>("gtk_accel_group_from_accel_closure");
    static const auto disconnect = find<accel_group_disconnect_fn>("gtk_accel_group_disconnect");
    static const auto list_free = find<list_free_fn>("g_list_free");
    if (!widget || !list_closures || !group_of || !disconnect || !list_free)
        return 0;
    int removed = 0;
    // The list is newly made but its closures belong to the widget, so only the list itself is
    // freed.
    glist* closures = list_closures(widget);
    for (glist* node = closures; node; node = node->next) {
        if (void* group = group_of(node->data))
            removed += disconnect(group, node->data) ? 1 : 0;
    }
    list_free(closures);

    // A menu item's label still shows the shortcut it had: it goes too.
    static const auto is_a = find<instance_is_a_fn>("g_type_check_instance_is_a");
    static const auto bin_type = find<get_type_fn>("gtk_bin_get_type");
    static const auto accel_label_type = find<get_type_fn>("gtk_accel_label_get_type");
    static const auto bin_child = find<bin_get_child_fn>("gtk_bin_get_child");
    static const auto set_closure = find<accel_label_set_closure_fn>("gtk_accel_label_set_accel_closure");
    // Only a GtkBin, such as a menu item, has a single child to inspect. This part runs even when
    // no shortcut was disconnected.
    if (is_a && bin_type && accel_label_type && bin_child && set_closure && is_a(widget, bin_type())) {
        void* child = bin_child(widget);
        if (child && is_a(child, accel_label_type()))
            set_closure(child, nullptr);
    }
    return removed;
}

namespace {

// The map handler's data: where to place the window, and the largest size it may take.
// free_window_fit deletes it when GLib drops the handler.
struct window_fit {
    int x, y, width, height;
};

// After the window is mapped: GTK's file chooser gives itself its default
// size (forty lines) when it is shown, over the size given before.
void on_fitted_window_mapped(void* window, void* data)
{
    static const auto resize = find<window_set_size_fn>("gtk_window_resize");
    static const auto move = find<window_set_size_fn>("gtk_window_move");
    static const auto get_size = find<window_get_size_fn>("gtk_window_get_size");
    const auto* fit = static_cast<const window_fit*>(data);
    if (!resize || !move || !get_size)
        return;
    int w = 0, h = 0;
    get_size(window, &w, &h);
    // Only shrinks. For example, a chooser that grew to 1000x900 with bounds of 921x691 becomes
    // 921x691, while one at 600x400 keeps its size.
    w = std::min(w, fit->width);
    h = std::min(h, fit->height);
    resize(window, w, h);
    // x and y were worked out from the size chosen before showing, not from the size just read.
    move(window, fit->x, fit->y);
}

void free_window_fit(void* data, void*)
{
    delete static_cast<window_fit*>(data);
}

}

bool fit_window(void* window, int left, int top, int width, int height)
{
    static const auto realize = find<widget_fn>("gtk_widget_realize");
    static const auto default_size = find<window_get_size_fn>("gtk_window_get_default_size");
    static const auto preferred = find<preferred_size_fn>("gtk_widget_get_preferred_size");
    static const auto set_default = find<window_set_size_fn>("gtk_window_set_default_size");
    static const auto resize = find<window_set_size_fn>("gtk_window_resize");
    if (!window || !realize || !default_size || !preferred || !set_default || !resize)
        return false;
    // The file chooser sets its remembered size when it is realized.
    realize(window);
    int w = -1, h = -1;
    // A window without a default size reports -1, so the contents' natural size stands in.
    default_size(window, &w, &h);
    requisition minimum{}, natural{};
    preferred(window, &minimum, &natural);
    // For example, a default of 800x1100 in a 921x691 area gives 800x691, and no default with a
    // natural size of 600x400 gives 600x400.
    w = std::min(w > 0 ? w : natural.width, width);
    h = std::min(h > 0 ? h : natural.height, height);
    set_default(window, w, h);
    resize(window, w, h);
    // Once shown, again, and moved into the screen.
    static const auto connect = find<signal_connect_fn>("g_signal_connect_data");
    if (!connect)
        return false;
    using map_handler = void (*)(void*, void*);
    const map_handler handler = on_fitted_window_mapped;
    // Centred in the area: with left 51, width 921 and w 800, x is 51 + 60 = 111.
    auto* fit = new window_fit{left + (width - w) / 2, top + (height - h) / 2, width, height};
    // G_CONNECT_AFTER runs the handler after GTK's own map handling, once the chooser has applied
    // its default size.
    constexpr int connect_after = 1;
    connect(window, "map", reinterpret_cast<void (*)()>(handler), fit, free_window_fit, connect_after);
    return true;
}

}
