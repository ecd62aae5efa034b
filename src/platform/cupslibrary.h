#pragma once
// libcups, the printing system's library, opened on the first printing
// rather than with the program: it brings the network's encryption and the
// local network's discovery with it, which the first window does not need.
// Every call of the program into CUPS goes through this table.
#include <cups/cups.h>

namespace platform {

struct cups_functions {
    decltype(&::cupsServer) server;
    decltype(&::ippPort) ipp_port;
    decltype(&::cupsEncryption) encryption;
    decltype(&::httpConnect2) connect;
    decltype(&::httpClose) close;
    decltype(&::cupsGetDests2) get_dests;
    decltype(&::cupsFreeDests) free_dests;
    decltype(&::cupsGetDest) get_dest;
    decltype(&::cupsGetOption) get_option;
    decltype(&::cupsLastError) last_error;
    decltype(&::cupsLastErrorString) last_error_string;
    decltype(&::ippErrorString) ipp_error_string;
    decltype(&::cupsCopyDestInfo) copy_dest_info;
    decltype(&::cupsFreeDestInfo) free_dest_info;
    decltype(&::cupsAddOption) add_option;
    decltype(&::cupsFreeOptions) free_options;
    decltype(&::cupsCreateDestJob) create_dest_job;
    decltype(&::cupsStartDestDocument) start_dest_document;
    decltype(&::cupsWriteRequestData) write_request_data;
    decltype(&::cupsFinishDestDocument) finish_dest_document;
};

// The table, libcups opened on the first call, from any thread; throws
// system_library_missing (systemlibrary.h) when it cannot be opened, and
// again on every later call.
const cups_functions& cups_library();

}
