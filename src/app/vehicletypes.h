#pragma once
// The vehicle types the navigation starts from: the one-letter codes that key
// the maker's vehicles database, the tiles of the home page and the pictures
// of the type tiles.
#include <wx/string.h>

#include <string>
#include <vector>

// The code of the first type of the code table whose name equals type,
// ignoring ASCII case; 0 when none does (a car or truck type, the empty name).
char vehicle_type_code(const char* type);

// The fourteen home tile names: the ten types of the code table, then
// "Apparel", "Tires & Accessories", "Aircraft" and "Boat".
const std::vector<std::string>& home_tile_names();

// The home tiles that lead straight to the parts page, without a vehicle.
bool home_type_without_vehicle(const wxString& type);
// The type-picker tiles that lead straight to the parts page.
bool picker_type_without_vehicle(const wxString& type);

// The PNG resource id of a home tile's picture, by the lower-cased name; 0
// when there is none. Thread-safe.
int home_tile_picture(const wxString& name);
// The same for the tiles of the own model list's type picker.
int picker_tile_picture(const wxString& name);
