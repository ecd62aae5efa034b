/*
 * Maps a stored option mask to the dialog's boxes and back, one bit per option box.
 */
#include "settings/tagoptions.h"

tag_option_boxes boxes_for_mask(int mask)
{
    tag_option_boxes boxes;
    boxes.none = mask == 0;
    for (int bit = 0; bit < tag_option_count; ++bit)
        boxes.options[bit] = (mask & (1 << bit)) != 0;
    return boxes;
}

tag_option_change reread_option_boxes(int mask, const bool (&ticked)[tag_option_count], bool custom_tag_exists)
{
    tag_option_change change;
    for (int bit = 0; bit < tag_option_count; ++bit) {
        if (!ticked[bit]) {
            mask &= ~(1 << bit);
        } else if (bit == custom_tag_bit && !custom_tag_exists) {
            // The custom bit stays as it was, and untick_none is not set for it.
            change.custom_tag_missing = true;
        } else {
            mask |= 1 << bit;
            change.untick_none = true;
        }
    }
    change.mask = mask;
    return change;
}
