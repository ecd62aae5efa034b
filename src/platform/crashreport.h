#pragma once
// Crash reports. A fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT)
// runs a handler on an alternate stack that writes a text report
// ("Partwright.dmp": the signal, the faulting address, a backtrace, the
// memory map and the fatal-error message) into the photos folder, which it
// creates when missing and makes the current directory, and on the Desktop
// (not created when missing). It then writes the fatal-error message to
// stderr and lets the signal's default action end the process.
//
// A signal handler cannot show a window: the message goes to stderr and into
// the report. fatal_error_message() and show_fatal_error() give the same text
// to callers that still can.
#include <string>

#ifndef PARTWRIGHT_SUPPORT_EMAIL
#define PARTWRIGHT_SUPPORT_EMAIL "support@partwright.invalid"
#endif

namespace platform {

// The maker's support address named in the fatal-error message.
inline constexpr const char* support_address = PARTWRIGHT_SUPPORT_EMAIL;

// "Partwright has encountered a fatal error and can not continue. Error
// information was saved to <path> file. Please send this file to
// <support address>."
std::string fatal_error_message(const std::string& report_path);

// Shows fatal_error_message(report_path) in a message box (no parent, error
// icon, OK, caption "Partwright"). GUI thread only.
void show_fatal_error(const std::string& report_path);

// Where the reports go for the current environment.
struct crash_report_paths {
    std::string photos_report;    // <My Pictures>/Partwright Photos/Partwright.dmp
    std::string desktop_report;   // <Desktop>/Partwright.dmp
};
crash_report_paths current_crash_report_paths();

// Installs the handler for the five signals, with an alternate stack for the
// calling thread (call it from the main thread at start-up). The report
// paths are worked out now; calling it again works them out anew. Returns
// false when a handler could not be installed.
bool install_crash_handler();

// Whether a debugger (any tracer) is attached to the process.
bool debugger_attached();

}
