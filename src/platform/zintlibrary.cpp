#include "platform/zintlibrary.h"

#include "platform/systemlibrary.h"

namespace platform {

namespace {

zint_functions open_zint()
{
    // The library the program was built against, by the name it gives
    // itself: libzint's name changes with each of its releases, so the
    // build reads it from the library file (CMakeLists.txt).
    const system_library lib(PARTWRIGHT_ZINT_LIBRARY);
    zint_functions f{};
    f.create = lib.function<decltype(f.create)>("ZBarcode_Create");
    f.destroy = lib.function<decltype(f.destroy)>("ZBarcode_Delete");
    f.encode_and_buffer_vector =
        lib.function<decltype(f.encode_and_buffer_vector)>("ZBarcode_Encode_and_Buffer_Vector");
    return f;
}

}

const zint_functions& zint_library()
{
    // A static's initialisation runs once, whichever thread comes first;
    // one that threw is tried again by the next call.
    static const zint_functions functions = open_zint();
    return functions;
}

}
