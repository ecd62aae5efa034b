#pragma once
// libgphoto2, the cameras' library, opened as the program first looks for a
// camera rather than with the program: a start then does not load and link
// it and the libraries it brings. Every call of the program into libgphoto2
// goes through this table.
#include <gphoto2/gphoto2.h>

namespace camsdk {

struct gphoto2_functions {
    decltype(&::gp_abilities_list_detect) abilities_list_detect;
    decltype(&::gp_abilities_list_get_abilities) abilities_list_get_abilities;
    decltype(&::gp_abilities_list_load) abilities_list_load;
    decltype(&::gp_abilities_list_lookup_model) abilities_list_lookup_model;
    decltype(&::gp_abilities_list_new) abilities_list_new;
    decltype(&::gp_camera_exit) camera_exit;
    decltype(&::gp_camera_file_get) camera_file_get;
    decltype(&::gp_camera_file_get_info) camera_file_get_info;
    decltype(&::gp_camera_get_abilities) camera_get_abilities;
    decltype(&::gp_camera_get_single_config) camera_get_single_config;
    decltype(&::gp_camera_init) camera_init;
    decltype(&::gp_camera_new) camera_new;
    decltype(&::gp_camera_set_abilities) camera_set_abilities;
    decltype(&::gp_camera_set_port_info) camera_set_port_info;
    decltype(&::gp_camera_set_single_config) camera_set_single_config;
    decltype(&::gp_camera_trigger_capture) camera_trigger_capture;
    decltype(&::gp_camera_unref) camera_unref;
    decltype(&::gp_camera_wait_for_event) camera_wait_for_event;
    decltype(&::gp_context_new) context_new;
    decltype(&::gp_context_unref) context_unref;
    decltype(&::gp_file_get_data_and_size) file_get_data_and_size;
    decltype(&::gp_file_new) file_new;
    decltype(&::gp_file_unref) file_unref;
    decltype(&::gp_list_count) list_count;
    decltype(&::gp_list_free) list_free;
    decltype(&::gp_list_get_name) list_get_name;
    decltype(&::gp_list_get_value) list_get_value;
    decltype(&::gp_list_new) list_new;
    decltype(&::gp_port_info_list_get_info) port_info_list_get_info;
    decltype(&::gp_port_info_list_load) port_info_list_load;
    decltype(&::gp_port_info_list_lookup_path) port_info_list_lookup_path;
    decltype(&::gp_port_info_list_new) port_info_list_new;
    decltype(&::gp_widget_count_choices) widget_count_choices;
    decltype(&::gp_widget_free) widget_free;
    decltype(&::gp_widget_get_choice) widget_get_choice;
    decltype(&::gp_widget_set_value) widget_set_value;
};

// The table, libgphoto2 opened on the first call, from any thread; throws
// platform::system_library_missing (systemlibrary.h) when it cannot be
// opened, and again on every later call.
const gphoto2_functions& gphoto2_library();

}
