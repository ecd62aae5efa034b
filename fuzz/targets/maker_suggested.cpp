// The maker's server: the suggested part numbers ("/partwright-suggested/"),
// cleaned and laid out as the page's rows.
#include "fuzzinput.h"
#include "listing/mpnrows.h"

PW_FUZZ_TARGET({
    const nlohmann::json reply = nlohmann::json::parse(input, nullptr, false);
    clean_suggestions(reply);
    std::map<wxString, wxString> specifics{{"Manufacturer Part Number", "A1;B2"},
                                           {"Manufacturer Part Name", "Brake"}};
    plan_mpn_rows({}, reply, {}, specifics);
})
