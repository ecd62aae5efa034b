#pragma once
// The program's own modules (the web engine, the picture engine): libraries
// beside the program that it loads on first use, so that their libraries
// are not loaded and linked at every start.
#include <string>

namespace platform {

// Opens the module file beside the program, else where the build put it
// (the test programs lie in folders of their own); its libraries stay out of
// the program's global scope. Null, with the loader's reason in *error,
// when neither opens. Any thread.
void* open_program_module(const char* file, std::string* error);

}
