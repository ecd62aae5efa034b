#pragma once
// Label printers through CUPS. Only printers that are label printers are
// offered: a label never goes to the default office printer.
//
// A printing operation connects anew (connect_printing_system), asks for the
// label printers and prints on one; it releases everything when the object
// goes. Tests put their own printing system in place of CUPS.
#include "platform/labelfile.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace label {

// One CUPS destination as the scheduler describes it.
struct destination {
    std::string name;             // the queue
    std::string make_and_model;   // "printer-make-and-model" (the driver's name for the model)
    std::string info;             // "printer-info", the description the user gave
    bool is_default = false;
};

// True for a label printer: its make and model names a label printer or the
// Dymo family (matched ignoring case), as the Dymo CUPS driver and label
// printer drivers in general describe their models.
bool is_label_printer(const destination& d);

// The label printers among the destinations: the default destination first
// when it is one, then the others by queue name. Never any other printer.
std::vector<destination> choose_label_printers(const std::vector<destination>& all);

class printing_system {
public:
    virtual ~printing_system() = default;
    // The label printers of the machine, in the order choose_label_printers gives.
    virtual std::vector<destination> label_printers() = 0;
    // Prints one copy of the label on the printer at once. Throws label::error.
    virtual void print(const document& label, const destination& printer) = 0;
};

// Connects to the printing system. Throws label::unavailable when CUPS
// cannot be reached (not installed or not running).
std::unique_ptr<printing_system> connect_printing_system();

// Test seam: replaces how connect_printing_system connects (an empty
// function restores CUPS); returns the previous one.
using printing_system_factory = std::function<std::unique_ptr<printing_system>()>;
printing_system_factory set_printing_system_factory(printing_system_factory factory);

// The CUPS scheduler's own (what connect_printing_system uses unless replaced).
std::unique_ptr<printing_system> connect_to_cups();

}
