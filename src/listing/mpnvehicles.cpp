/*
 * Flattens one part's MPN tree into one entry per make, model, submodel and year, each carrying
 * the current and old part numbers of that entry's variations. The tree is taken, or downloaded,
 * before it is walked, and entries filed under an empty model name are left out.
 */
#include "listing/mpnvehicles.h"

#include "core/mpndatabase.h"
#include "core/textutil.h"

#include <mutex>

std::vector<mpn_vehicle_entry> mpn_vehicle_entries(const wxString& part_title)
{
    std::vector<mpn_vehicle_entry> out;
    if (!mpn_part_listed(part_title))
        return out;
    // The download (when the part's tree is not there yet) comes first: the
    // lock is only for reading the tree.
    const mpn_tree_ref makes = get_mpn_database(to_utf8(part_title.Lower()).c_str());
    for (const auto& [make, models] : *makes) {
        for (const auto& [model_name, submodels] : models) {
            if (model_name.empty())
                continue;
            // Submodels are not kept apart here, so two submodels with the same year give two
            // entries with the same make, model and year.
            for (const auto& [submodel, years] : submodels) {
                for (const auto& [year, entry] : years) {
                    mpn_vehicle_entry e;
                    e.make = make;
                    e.model = model_name;
                    e.year = year;
                    for (const auto& v : entry.variations) {
                        // Empty numbers are dropped, and the set merges a number that repeats
                        // across variations or is both current and old.
                        if (!v.mpn.empty())
                            e.numbers.insert(v.mpn);
                        if (!v.old_mpn.empty())
                            e.numbers.insert(v.old_mpn);
                    }
                    out.push_back(std::move(e));
                }
            }
        }
    }
    return out;
}
