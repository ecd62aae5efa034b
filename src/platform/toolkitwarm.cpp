#include "platform/toolkitwarm.h"

#include <dlfcn.h>

namespace platform {

namespace {

// The GTK 3, GDK, Pango and GLib functions used, as the C libraries declare
// them.
using settings_default_fn = void* (*)();
using font_map_default_fn = void* (*)();
using object_get_fn = void (*)(void* object, const char* first_property, ...);
using pango_context_fn = void* (*)();
using layout_new_fn = void* (*)(void* context);
using font_from_string_fn = void* (*)(const char* text);
using layout_set_font_fn = void (*)(void* layout, const void* font);
using layout_set_text_fn = void (*)(void* layout, const char* text, int length);
using layout_size_fn = void (*)(void* layout, int* width, int* height);
using font_free_fn = void (*)(void* font);
using free_fn = void (*)(void* memory);
using object_unref_fn = void (*)(void* object);

template <class F>
F find(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

// Lays out a line in the theme's font: the font configuration is read and
// the font opened, as for the first label of a window.
void open_theme_font(void* settings)
{
    static const auto object_get = find<object_get_fn>("g_object_get");
    static const auto context_get = find<pango_context_fn>("gdk_pango_context_get");
    static const auto layout_new = find<layout_new_fn>("pango_layout_new");
    static const auto font_from_string = find<font_from_string_fn>("pango_font_description_from_string");
    static const auto set_font = find<layout_set_font_fn>("pango_layout_set_font_description");
    static const auto set_text = find<layout_set_text_fn>("pango_layout_set_text");
    static const auto size = find<layout_size_fn>("pango_layout_get_pixel_size");
    static const auto font_free = find<font_free_fn>("pango_font_description_free");
    static const auto text_free = find<free_fn>("g_free");
    static const auto unref = find<object_unref_fn>("g_object_unref");
    if (!object_get || !context_get || !layout_new || !font_from_string || !set_font || !set_text || !size ||
        !font_free || !text_free || !unref)
        return;
    char* font_name = nullptr;
    object_get(settings, "gtk-font-name", &font_name, static_cast<void*>(nullptr));
    void* context = context_get();
    if (!context) {
        text_free(font_name);
        return;
    }
    void* layout = layout_new(context);
    void* font = font_from_string(font_name ? font_name : "Sans");
    set_font(layout, font);
    set_text(layout, "Partwright", -1);
    int width = 0, height = 0;
    size(layout, &width, &height);
    font_free(font);
    text_free(font_name);
    unref(layout);
    unref(context);
}

}

void warm_toolkit()
{
    // The font map begins to read the font configuration on a thread of its
    // own as it is made: made first, that reading runs while the theme loads.
    static const auto font_map_default = find<font_map_default_fn>("pango_cairo_font_map_get_default");
    if (font_map_default)
        font_map_default();
    // The settings of the default screen load the theme as they are made.
    static const auto settings_default = find<settings_default_fn>("gtk_settings_get_default");
    void* settings = settings_default ? settings_default() : nullptr;
    if (settings)
        open_theme_font(settings);
}

}
