#include "editors/bulkedit.h"

#include <cmath>

part make_bulk_template(bool any_builtin)
{
    part blank;
    blank.equation.clear();
    blank.builtin = any_builtin;
    return blank;
}

void merge_bulk_shipping(const shippingdetails& blank, shippingdetails& target)
{
    if (blank.options.empty())
        return;
    target.options.resize(blank.options.size());
    target.flat = blank.flat;
    for (std::size_t i = 0; i < blank.options.size(); ++i) {
        const shippingoption& from = blank.options[i];
        if (from.service.empty())
            continue;
        shippingoption& to = target.options[i];
        to.service = from.service == "-" ? wxString() : from.service;
        to.locations = from.locations;
        if (!std::isnan(from.rate))
            to.rate = from.rate;
    }
}

namespace {

void apply_text(const wxString& from, wxString& to)
{
    if (from.empty())
        return;
    to = from == "-" ? wxString() : from;
}

void apply_price(float from, float& to)
{
    if (!std::isnan(from))
        to = from;
}

void apply_count(int from, int& to)
{
    if (from >= 0)
        to = from;
}

}

void apply_bulk_edit(const part& blank, part& target)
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
    merge_bulk_shipping(blank.domestic, target.domestic);
    merge_bulk_shipping(blank.international, target.international);
    if (!blank.conditions.empty())
        target.conditions = blank.conditions;
}
