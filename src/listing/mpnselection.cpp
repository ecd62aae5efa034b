// The MPN database entries of the current part and vehicle.
#include "listing/mpnselection.h"

#include "core/mpndatabase.h"
#include "core/textutil.h"

#include <mutex>

std::vector<mpnentry> mpn_entries_for(const wxString& part_title, const model& vehicle, const modelrange* line,
                                      int year)
{
    // Without a model line there is no model name or submodel to look up.
    if (!line)
        return {};
    if (!mpn_part_listed(part_title))
        return {};
    const wxString part = part_title.Lower();

    // The part's tree is keyed by its lower-cased title in UTF-8, and makes, models and submodels
    // are matched lower-cased as well.
    const std::string key = to_utf8(part);
    const mpn_tree_ref tree = get_mpn_database(key.c_str());
    auto make = tree->find(vehicle.make.Lower());
    if (make == tree->end())
        return {};
    auto models = make->second.find(line->name.Lower());
    if (models == make->second.end())
        return {};
    std::vector<const mpnyears*> used;
    // When the line's own submodel is present only it is used, else every submodel in the map's
    // order, so one year can give several entries.
    if (auto sub = models->second.find(line->submodel.Lower()); sub != models->second.end()) {
        used.push_back(&sub->second);
    } else {
        for (const auto& [name, years] : models->second)
            used.push_back(&years);
    }
    std::vector<mpnentry> out;
    // Submodels without that year add nothing.
    for (const mpnyears* years : used)
        if (auto it = years->find(year); it != years->end())
            out.push_back(it->second);
    return out;
}
