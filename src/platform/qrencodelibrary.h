#pragma once
// libqrencode, opened on the first QR code shown rather than with the
// program: a start then does not load and link it. Every call of the
// program into libqrencode goes through this table.
#include <qrencode.h>

namespace platform {

struct qrencode_functions {
    decltype(&::QRcode_encodeString8bit) encode_string_8bit;
    decltype(&::QRcode_free) free;
};

// The table, libqrencode opened on the first call, from any thread; throws
// system_library_missing (systemlibrary.h) when it cannot be opened, and
// again on every later call.
const qrencode_functions& qrencode_library();

}
