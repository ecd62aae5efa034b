#pragma once
// Bulk edit: the user fills a blank template in the part template editor
// (bulk mode) and what was filled is applied to every selected template.
// The blank template marks what was left alone: empty texts, -1 in whole
// numbers, bulk_unchanged_amount in prices (editors/partchecks.h), no shipping options.
#include "core/part.h"

#include <optional>
#include <string>
#include <vector>

// The blank template the editor is opened with: default values with an empty
// price equation, built-in when any of the selected templates is (so that
// the editor offers only what built-in templates may change).
part make_bulk_template(bool any_builtin);

// The shipping types the user switched to in the bulk editor; unset: each
// template keeps its own.
struct bulk_shipping_types {
    std::optional<bool> domestic_flat;
    std::optional<bool> international_flat;
};

// Merges the blank template's shipping block into a template's. The list
// never shrinks: the n-th option of the blank block edits the n-th option of
// the template; an option whose service in the blank block is not empty
// takes it, its ship-to locations and, when it is a number, its rate.
// Options with an empty service in the blank block stay as they were; "-"
// takes the option out (an option without a service ships nothing). Blank
// options beyond the template's list are added when they have a service.
// The flat/calculated flag changes only to a type the user switched to
// (`flat` set). Surcharges and the discount profile are kept.
void merge_bulk_shipping(const shippingdetails& blank, std::optional<bool> flat, shippingdetails& target);

// Applies the filled fields of the blank template to one template: a text
// that is not empty replaces the field ("-" empties it; the default
// condition and the variations have no "-"); a price that is a number and a
// whole number of 0 or more replace theirs; shipping blocks merge
// (merge_bulk_shipping); each item specific of the blank template replaces
// the value of the template's specific of that name (names compared ignoring
// case) or is added, and the value "-" takes that specific out.
void apply_bulk_edit(const part& blank, part& target, const bulk_shipping_types& types = {});

// apply_bulk_edit, and the template's picture file follows a change of its
// title or group (never over a file that is there). False when the picture
// could not follow: the template then keeps its former title and group, so
// that it still names its own picture; the reason in *why when given. It
// moves a file: any thread but the GUI thread.
bool bulk_edit_template(const part& blank, const bulk_shipping_types& types, part& target,
                        std::string* why = nullptr);
