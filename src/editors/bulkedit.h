#pragma once
// Bulk edit: the user fills a blank template in the part template editor
// (bulk mode) and what was filled is applied to every selected template.
// The blank template marks what was left alone: empty texts, -1 in whole
// numbers, NaN in prices, no shipping options.
#include "core/part.h"

#include <vector>

// The blank template the editor is opened with: default values with an empty
// price equation, built-in when any of the selected templates is (so that
// the editor offers only what built-in templates may change).
part make_bulk_template(bool any_builtin);

// Merges the blank template's shipping block into a template's: nothing when
// the blank block has no options. Otherwise the option list takes the blank
// block's length (new options default, surplus ones dropped) and its
// flat/calculated flag; each option whose service in the blank block is not
// empty takes it ("-" empties the service), its ship-to locations and, when
// it is a number, its rate. Options with an empty service in the blank block
// stay as they were. Surcharges and the discount profile are kept.
void merge_bulk_shipping(const shippingdetails& blank, shippingdetails& target);

// Applies the filled fields of the blank template to one template: a text
// that is not empty replaces the field ("-" empties it; the default
// condition has no "-"); a price that is a number and a whole number of 0 or
// more replace theirs; shipping blocks merge (merge_bulk_shipping).
void apply_bulk_edit(const part& blank, part& target);
