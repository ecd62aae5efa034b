// The maker's server: the vehicles database, walked as the vehicle pages
// walk it (type, year, make, model, submodel, the chosen vehicle).
#include "app/vehiclesdb.h"
#include "fuzzinput.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace {

// Enough of each level to reach the next without walking a large reply whole.
template <class Set>
auto first_few(const Set& set)
{
    std::vector<typename Set::value_type> out;
    for (const auto& v : set) {
        if (out.size() == 3)
            break;
        out.push_back(v);
    }
    return out;
}

}

PW_FUZZ_TARGET({
    const nlohmann::json db = nlohmann::json::parse(input);
    for (char code : {'M', 'A', '1'}) {
        vehicles_key_matches(input.substr(0, 8), code);
        for (const wxString& year_text : first_few(database_years(db, code))) {
            long year = 0;
            year_text.ToLong(&year);
            for (const wxString& make : first_few(database_makes(db, code, int(year))))
                for (const wxString& model : first_few(database_models(db, code, int(year), make))) {
                    for (const wxString& sub : first_few(database_submodels(db, code, int(year), make, model)))
                        fuzz::attempt([&] { find_database_vehicle(db, code, int(year), make, model, sub); });
                    fuzz::attempt([&] { find_database_vehicle(db, code, int(year), make, model, "All Submodels"); });
                }
        }
    }
})
