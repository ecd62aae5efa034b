/*
 * Loads libcups by its soname and fills a table with the function pointers the program calls.
 * cups_library builds the table once, on first use, and hands every caller the same table.
 */
#include "platform/cupslibrary.h"

#include "platform/systemlibrary.h"

namespace platform {

namespace {

cups_functions open_cups()
{
    // The library the program was built against: libcups's interface has
    // kept this name since CUPS 1.2.
    const system_library lib("libcups.so.2");
    // Value-initialised, so a pointer has a defined value before it is looked up.
    cups_functions f{};
    // Each pointer is looked up by its exported name and typed by the matching field's declared
    // type.
    f.server = lib.function<decltype(f.server)>("cupsServer");
    f.ipp_port = lib.function<decltype(f.ipp_port)>("ippPort");
    f.encryption = lib.function<decltype(f.encryption)>("cupsEncryption");
    f.connect = lib.function<decltype(f.connect)>("httpConnect2");
    f.close = lib.function<decltype(f.close)>("httpClose");
    f.get_dests = lib.function<decltype(f.get_dests)>("cupsGetDests2");
    f.free_dests = lib.function<decltype(f.free_dests)>("cupsFreeDests");
    f.get_dest = lib.function<decltype(f.get_dest)>("cupsGetDest");
    f.get_option = lib.function<decltype(f.get_option)>("cupsGetOption");
    f.last_error = lib.function<decltype(f.last_error)>("cupsLastError");
    f.last_error_string = lib.function<decltype(f.last_error_string)>("cupsLastErrorString");
    f.ipp_error_string = lib.function<decltype(f.ipp_error_string)>("ippErrorString");
    f.copy_dest_info = lib.function<decltype(f.copy_dest_info)>("cupsCopyDestInfo");
    f.free_dest_info = lib.function<decltype(f.free_dest_info)>("cupsFreeDestInfo");
    f.add_option = lib.function<decltype(f.add_option)>("cupsAddOption");
    f.free_options = lib.function<decltype(f.free_options)>("cupsFreeOptions");
    f.create_dest_job = lib.function<decltype(f.create_dest_job)>("cupsCreateDestJob");
    f.start_dest_document = lib.function<decltype(f.start_dest_document)>("cupsStartDestDocument");
    f.write_request_data = lib.function<decltype(f.write_request_data)>("cupsWriteRequestData");
    f.finish_dest_document = lib.function<decltype(f.finish_dest_document)>("cupsFinishDestDocument");
    return f;
}

}

// Callers share this one table and call through its pointers for every CUPS call.
const cups_functions& cups_library()
{
    // A static's initialisation runs once, whichever thread comes first;
    // one that threw is tried again by the next call.
    static const cups_functions functions = open_cups();
    return functions;
}

}
