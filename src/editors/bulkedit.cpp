/*
 * Applies a bulk-edit blank template to one part template. apply_bulk_edit passes each field
 * through a helper that knows that field's "unchanged" marker. merge_bulk_shipping merges shipping
 * options by position, and apply_bulk_specifics merges specifics by name. bulk_edit_template moves
 * the picture file when the file name changes. If the move fails, it restores the title and group.
 */
#include "editors/bulkedit.h"

#include "core/textutil.h"
#include "editors/partchecks.h"
#include "editors/partpicturefiles.h"

#include <algorithm>

#include <cmath>
#include <filesystem>

part make_bulk_template(bool any_builtin)
{
    part blank;
    // An empty equation is apply_text's "unchanged", so the template keeps its own.
    blank.equation.clear();
    blank.builtin = any_builtin;
    return blank;
}

void merge_bulk_shipping(const shippingdetails& blank, std::optional<bool> flat, shippingdetails& target)
{
    if (flat)
        target.flat = *flat;
    // Positions below kept are existing options; positions from kept on are new slots padded in
    // below.
    const std::size_t kept = target.options.size();
    if (blank.options.size() > kept)
        target.options.resize(blank.options.size());
    std::vector<bool> drop(target.options.size(), false);
    for (std::size_t i = 0; i < blank.options.size(); ++i) {
        const shippingoption& from = blank.options[i];
        if (from.service.empty()) {
            // An empty service leaves an existing option alone but drops a padded slot. With 2
            // template options and a blank of 3 whose third is empty, the result still has 2.
            drop[i] = i >= kept;
            continue;
        }
        // "-" drops the option at that position, whether existing or new.
        if (from.service == "-") {
            drop[i] = true;
            continue;
        }
        shippingoption& to = target.options[i];
        to.service = from.service;
        to.locations = from.locations;
        // The unchanged marker keeps an existing rate; a new slot gets money().
        if (from.rate != bulk_unchanged_amount)
            to.rate = from.rate;
        else if (i >= kept)
            to.rate = money();
    }
    // Drops happen after the loop, so blank and target indices stay aligned during it.
    std::vector<shippingoption> options;
    for (std::size_t i = 0; i < target.options.size(); ++i)
        if (!drop[i])
            options.push_back(std::move(target.options[i]));
    target.options = std::move(options);
}

namespace {

void apply_text(const wxString& from, wxString& to)
{
    if (from.empty())
        return;
    // "-" empties the field; any other non-empty text replaces it.
    to = from == "-" ? wxString() : from;
}

void apply_price(money from, money& to)
{
    if (from != bulk_unchanged_amount)
        to = from;
}

// A negative count, the blank's -1, leaves the field unchanged.
void apply_count(int from, int& to)
{
    if (from >= 0)
        to = from;
}

void apply_bulk_specifics(const std::vector<specific>& from, part& target)
{
    if (from.empty())
        return;
    // Works on the template's specifics as get_specifics gives them, then stores the result as the
    // plain list.
    std::vector<specific> specifics = target.get_specifics();
    for (const specific& s : from) {
        auto same = std::find_if(specifics.begin(), specifics.end(),
                                 [&](const specific& t) { return t.name.IsSameAs(s.name, false); });
        // "-" removes only the first specific whose name matches, ignoring case.
        if (s.value == "-") {
            if (same != specifics.end())
                specifics.erase(same);
        } else if (same != specifics.end()) {
            same->value = s.value;
        } else {
            specifics.push_back(s);
        }
    }
    target.specifics = std::move(specifics);
    // The list above is the template's now (also when it became empty).
    target.specifics_json = nlohmann::json::array();
}

}

void apply_bulk_edit(const part& blank, part& target, const bulk_shipping_types& types)
{
    apply_text(blank.title, target.title);
    apply_text(blank.listing_title, target.listing_title);
    apply_text(blank.category, target.category);
    apply_text(blank.keywords, target.keywords);
    apply_text(blank.equation, target.equation);
    apply_text(blank.store_category, target.store_category);
    apply_text(blank.stock_location, target.stock_location);
    apply_text(blank.group, target.group);
    apply_text(blank.groups, target.groups);
    apply_price(blank.min_price, target.min_price);
    apply_price(blank.max_price, target.max_price);
    apply_count(blank.min_pictures, target.min_pictures);
    apply_count(blank.depth, target.depth);
    apply_count(blank.length, target.length);
    apply_count(blank.weight_major, target.weight_major);
    apply_count(blank.weight_minor, target.weight_minor);
    apply_count(blank.width, target.width);
    merge_bulk_shipping(blank.domestic, types.domestic_flat, target.domestic);
    merge_bulk_shipping(blank.international, types.international_flat, target.international);
    // Conditions and variations replace the whole value when not empty; they have no "-".
    if (!blank.conditions.empty())
        target.conditions = blank.conditions;
    if (!blank.variations.empty())
        target.variations = blank.variations;
    apply_bulk_specifics(blank.specifics, target);
}

bool bulk_edit_template(const part& blank, const bulk_shipping_types& types, part& target, std::string* why)
{
    // The picture name is captured before and after, since title and group can change it.
    const wxString before = target.image_file();
    const wxString title = target.title, group = target.group;
    apply_bulk_edit(blank, target, types);
    const wxString after = target.image_file();
    std::error_code e;
    // Success when the name is unchanged, when no file exists at the old name (an error there
    // counts as absent), or when the move succeeds.
    if (after == before || !std::filesystem::is_regular_file(to_utf8(before), e) ||
        move_picture(to_utf8(before), to_utf8(after), why))
        return true;
    // Only title and group are restored; the other applied fields stay.
    target.title = title;
    target.group = group;
    return false;
}
