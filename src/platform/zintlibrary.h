#pragma once
// libzint, the barcode library, opened on the first label's barcode rather
// than with the program: a start then does not load and link it. Every call
// of the program into libzint goes through this table.
#include <zint.h>

namespace platform {

struct zint_functions {
    decltype(&::ZBarcode_Create) create;
    decltype(&::ZBarcode_Delete) destroy;
    decltype(&::ZBarcode_Encode_and_Buffer_Vector) encode_and_buffer_vector;
};

// The table, libzint opened on the first call, from any thread; throws
// system_library_missing (systemlibrary.h) when it cannot be opened, and
// again on every later call.
const zint_functions& zint_library();

}
