#pragma once
// Fitment: the vehicles that manufacturer part numbers fit, by the maker's
// MPN lookup ("/lookup-mpn/"), and the "Fitment" dialog that lists them.

#include <nlohmann/json_fwd.hpp>
#include <wx/dialog.h>
#include <wx/string.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

struct model;
class wxButton;
class wxWindow;
class wxListCtrl;
class wxStaticText;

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
    bool operator==(const fitmentrow& other) const
    {
        return std::tie(make, model, submodel, year, type)
               == std::tie(other.make, other.model, other.submodel, other.year, other.type);
    }
};

// The query of a lookup: "?mpn=A&mpn=B" in the set's order, each number
// percent-encoded as it is (neither trimmed nor case-folded).
std::string fitment_query(const std::set<wxString>& mpns);

// The rows of a lookup reply (an array of objects with the texts "make",
// "model", "submodel", "type" and the number "year"), sorted, each once.
// Throws catalogue_format_error (core/jsonread.h) when the reply is no array
// or an element is no object, lacks a key or has a value of the wrong kind.
std::set<fitmentrow> read_fitment_rows(const nlohmann::json& reply);

// The vehicles the numbers fit. An empty set gives an empty result without a
// request. Each set's rows are kept for the process once a 2xx reply was read
// in full, so the server is asked once per set. A reply outside 2xx shows
// "Failed to lookup MPN: <status>" (a notice) and gives no rows; a transfer
// failure or a reply that cannot be read throws. Nothing is kept then. Any
// thread; it waits for the server, so the GUI thread uses the forms below.
std::set<fitmentrow> lookup_fitment(const std::set<wxString>& mpns);

// The rows kept for the set, when it was looked up already (no request).
std::optional<std::set<fitmentrow>> cached_fitment(const std::set<wxString>& mpns);

// The lookup off the GUI thread: done runs on the GUI thread with the rows
// (at once when they are kept), and only while the owner window lives. A
// lookup that failed is told as every failure is (an outage as the press's
// one word) and done gets no value: which vehicles fit is not known, which
// is not the same as none. With `failed`, the failure's words go to it
// instead of a notice (a dialog that shows them in its own status line),
// after done. GUI thread.
void lookup_fitment_later(const std::set<wxString>& mpns, wxWindow* owner,
                          std::function<void(const std::optional<std::set<fitmentrow>>&)> done,
                          std::function<void(const std::string& failure)> failed = {});

// "Fits: 3"; "Fits: ?" when the count is not known (a lookup failed).
wxString fits_label(std::optional<std::size_t> count);

// A "Fits: n" button: n is the number of vehicles that every set of numbers
// fits (0 without sets). With every set kept the label is set at once;
// otherwise it reads "Fits: ..." until the lookups have answered. When a
// lookup failed the count is not known: "Fits: ?". A later call for the
// same button wins over an earlier one still waiting; a button that goes
// meanwhile is left alone. With hide_when_none the button is shown only
// once the count is known and not 0, or is not known. GUI thread.
void show_fits_count(wxButton* button, const std::vector<std::set<wxString>>& each, bool hide_when_none = false);

// Forgets every kept answer (tests only).
void reset_fitment_for_tests();

// The "Fitment" dialog: Year, Make, Model and Submodel of every vehicle the
// numbers fit (the list fills when the lookup answers), and OK. `current` is
// kept but not read.
class fitment : public wxDialog {
public:
    fitment(wxWindow* parent, const std::set<wxString>& mpns, const model* current);

    const model* current;
    wxListCtrl* list = nullptr;   // window name "listCtrl"
    // True until the lookup has answered.
    bool waiting() const { return waiting_; }
    // "Looking up the vehicles...", hidden once the rows are in; what was
    // not looked up and why when the lookup failed.
    wxStaticText* status_line() const { return status_; }

private:
    // The rows, or none when the lookup failed: the status line then says
    // that the vehicles were not looked up.
    void show_rows(const std::optional<std::set<fitmentrow>>& rows);
    void show_failure_here(const std::string& failure);

    wxStaticText* status_ = nullptr;
    bool waiting_ = true;
    bool told_outage_ = false;   // the status line holds the outage's word
};
