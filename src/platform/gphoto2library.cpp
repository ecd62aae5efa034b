/*
 * Builds the table of libgphoto2 function pointers that the camera code calls through, and hands
 * out one shared instance of it. open_gphoto2 opens the library by its soname through
 * platform::system_library. It fills each field with the library function of the same name with
 * gp_ put before it. gphoto2_library keeps the result in a function-local static, so the lookups
 * run on the first call and every later caller gets the same table.
 */
#include "platform/gphoto2library.h"

#include "platform/systemlibrary.h"

namespace camsdk {

namespace {

// Its only caller is gphoto2_library's static initialiser; any other call would build a separate
// table.
gphoto2_functions open_gphoto2()
{
    // The library the program was built against: libgphoto2's interface
    // has kept this name since its version 2.5. The port functions are its
    // port library's, which it brings and its handle reaches.
    const platform::system_library lib("libgphoto2.so.6");
    // Value-initialised, so every field is null before its own lookup fills it.
    gphoto2_functions f{};
    // Each lookup takes its pointer type from the field's decltype, which is the type gphoto2.h
    // declares. The string must therefore name the same function as the field: a mismatched pair
    // would store a pointer to the wrong function under a type the compiler cannot check.
    f.abilities_list_detect = lib.function<decltype(f.abilities_list_detect)>("gp_abilities_list_detect");
    f.abilities_list_get_abilities =
        lib.function<decltype(f.abilities_list_get_abilities)>("gp_abilities_list_get_abilities");
    f.abilities_list_load = lib.function<decltype(f.abilities_list_load)>("gp_abilities_list_load");
    f.abilities_list_lookup_model =
        lib.function<decltype(f.abilities_list_lookup_model)>("gp_abilities_list_lookup_model");
    f.abilities_list_new = lib.function<decltype(f.abilities_list_new)>("gp_abilities_list_new");
    f.camera_exit = lib.function<decltype(f.camera_exit)>("gp_camera_exit");
    f.camera_file_get = lib.function<decltype(f.camera_file_get)>("gp_camera_file_get");
    f.camera_file_get_info = lib.function<decltype(f.camera_file_get_info)>("gp_camera_file_get_info");
    f.camera_get_abilities = lib.function<decltype(f.camera_get_abilities)>("gp_camera_get_abilities");
    f.camera_get_single_config = lib.function<decltype(f.camera_get_single_config)>("gp_camera_get_single_config");
    f.camera_init = lib.function<decltype(f.camera_init)>("gp_camera_init");
    f.camera_new = lib.function<decltype(f.camera_new)>("gp_camera_new");
    f.camera_set_abilities = lib.function<decltype(f.camera_set_abilities)>("gp_camera_set_abilities");
    f.camera_set_port_info = lib.function<decltype(f.camera_set_port_info)>("gp_camera_set_port_info");
    f.camera_set_single_config = lib.function<decltype(f.camera_set_single_config)>("gp_camera_set_single_config");
    f.camera_trigger_capture = lib.function<decltype(f.camera_trigger_capture)>("gp_camera_trigger_capture");
    f.camera_unref = lib.function<decltype(f.camera_unref)>("gp_camera_unref");
    f.camera_wait_for_event = lib.function<decltype(f.camera_wait_for_event)>("gp_camera_wait_for_event");
    f.context_new = lib.function<decltype(f.context_new)>("gp_context_new");
    f.context_unref = lib.function<decltype(f.context_unref)>("gp_context_unref");
    f.file_get_data_and_size = lib.function<decltype(f.file_get_data_and_size)>("gp_file_get_data_and_size");
    f.file_new = lib.function<decltype(f.file_new)>("gp_file_new");
    f.file_unref = lib.function<decltype(f.file_unref)>("gp_file_unref");
    f.list_count = lib.function<decltype(f.list_count)>("gp_list_count");
    f.list_free = lib.function<decltype(f.list_free)>("gp_list_free");
    f.list_get_name = lib.function<decltype(f.list_get_name)>("gp_list_get_name");
    f.list_get_value = lib.function<decltype(f.list_get_value)>("gp_list_get_value");
    f.list_new = lib.function<decltype(f.list_new)>("gp_list_new");
    f.port_info_list_get_info = lib.function<decltype(f.port_info_list_get_info)>("gp_port_info_list_get_info");
    f.port_info_list_load = lib.function<decltype(f.port_info_list_load)>("gp_port_info_list_load");
    f.port_info_list_lookup_path =
        lib.function<decltype(f.port_info_list_lookup_path)>("gp_port_info_list_lookup_path");
    f.port_info_list_new = lib.function<decltype(f.port_info_list_new)>("gp_port_info_list_new");
    f.widget_count_choices = lib.function<decltype(f.widget_count_choices)>("gp_widget_count_choices");
    f.widget_free = lib.function<decltype(f.widget_free)>("gp_widget_free");
    f.widget_get_choice = lib.function<decltype(f.widget_get_choice)>("gp_widget_get_choice");
    f.widget_set_value = lib.function<decltype(f.widget_set_value)>("gp_widget_set_value");
    return f;
}

}

// Returns a reference that callers may keep. A function-local static lives until the program
// exits, and the table is never changed after it is built.
const gphoto2_functions& gphoto2_library()
{
    // A static's initialisation runs once, whichever thread comes first;
    // one that threw is tried again by the next call.
    static const gphoto2_functions functions = open_gphoto2();
    return functions;
}

}
