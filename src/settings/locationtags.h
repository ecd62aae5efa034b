#pragma once
// Location tags: a label for a shelf or bin carrying a stock location such
// as "#B_123", printed from the "location.label" layout beside the program,
// whose "LOCATION" objects take the location. Scanning one in the inventory
// check makes that location current.
#include <wx/string.h>

#include <functional>
#include <vector>

// Splits the entry at commas; a backslash before a comma keeps the comma in
// the location. An empty text gives no locations; a trailing comma gives an
// empty last one.
std::vector<wxString> split_locations(const wxString& text);

// A stock location begins with "#", has no space and at most 10 characters.
bool valid_location(const wxString& location);

// The path of "location.label" in the program's folder.
wxString location_label_path();

// What the location-tag entry does on Enter or "Print": checks every
// location before printing any (an invalid one shows the rule and prints
// nothing, the entry keeping its text), then clears the entry and prints one
// tag per location in the order typed. A location whose tag cannot be
// printed shows why, and the next one is printed. The printing itself is
// print (print_location_tags when empty); the inventory dialog hands it to a
// thread of its own.
void print_location_tag_entry(const wxString& text, const std::function<void()>& clear_entry,
                              const std::function<void(const std::vector<wxString>&)>& print = {});

// Prints one tag per location, in order. Connects to the printing system
// (up to its connect time-out): never on the GUI thread.
void print_location_tags(const std::vector<wxString>& locations);
