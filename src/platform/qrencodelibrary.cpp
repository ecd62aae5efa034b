#include "platform/qrencodelibrary.h"

#include "platform/systemlibrary.h"

namespace platform {

namespace {

qrencode_functions open_qrencode()
{
    // The library the program was built against: libqrencode's interface
    // has kept this name since its version 4.
    const system_library lib("libqrencode.so.4");
    qrencode_functions f{};
    f.encode_string_8bit = lib.function<decltype(f.encode_string_8bit)>("QRcode_encodeString8bit");
    f.free = lib.function<decltype(f.free)>("QRcode_free");
    return f;
}

}

const qrencode_functions& qrencode_library()
{
    // A static's initialisation runs once, whichever thread comes first;
    // one that threw is tried again by the next call.
    static const qrencode_functions functions = open_qrencode();
    return functions;
}

}
