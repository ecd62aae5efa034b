#pragma once
// The folder of the running program, where the files that ship with it lie
// (listing templates, label layouts).
#include <string>

namespace platform {

// The folder of the program's own file (from /proc/self/exe), without a
// trailing slash; "." when it cannot be found. Tests may put another folder
// in its place.
std::string program_folder();

// Test seam: an empty folder restores the program's own.
void set_program_folder_for_tests(std::string folder);

}
