#pragma once
// Fitment: the vehicles that manufacturer part numbers fit, by the maker's
// MPN lookup, and the "Fitment" dialog that lists them.
#include <wx/dialog.h>
#include <wx/string.h>

#include <set>
#include <string>
#include <tuple>

struct model;

// One vehicle a part number fits.
struct fitmentrow {
    std::string make;
    std::string model;
    std::string submodel;
    unsigned year = 0;
    std::string type;   // a vehicle type such as "Motorcycle" or "ATV/UTV"

    bool operator<(const fitmentrow& other) const
    {
        return std::tie(make, model, submodel, year, type)
               < std::tie(other.make, other.model, other.submodel, other.year, other.type);
    }
};

// The vehicles the numbers fit. Synchronous (GUI thread); an empty set gives
// an empty result without a request. Answers are kept for the process.
std::set<fitmentrow> lookup_fitment(const std::set<wxString>& mpns);

// The "Fitment" dialog: Year, Make, Model and Submodel of every vehicle the
// numbers fit, and OK. `current` is kept but not read.
class fitment : public wxDialog {
public:
    fitment(wxWindow* parent, const std::set<wxString>& mpns, const model* current);
    int ShowModal() override;
};
