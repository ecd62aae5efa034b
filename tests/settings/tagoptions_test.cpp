// The rules of the tag options dialog over the option bits.
#include "settings/tagoptions.h"

#include <gtest/gtest.h>

namespace {

TEST(TagOptions, TheBoxesOpenFromTheStoredMask)
{
    const tag_option_boxes fresh = boxes_for_mask(5);
    EXPECT_FALSE(fresh.none);
    EXPECT_EQ(std::vector<bool>(fresh.options, fresh.options + 6), (std::vector<bool>{true, false, true, false, false, false}));
    const tag_option_boxes zero = boxes_for_mask(0);
    EXPECT_TRUE(zero.none);
    EXPECT_EQ(std::vector<bool>(zero.options, zero.options + 6), std::vector<bool>(6, false));
    EXPECT_TRUE(boxes_for_mask(0x42).options[1]);
    EXPECT_FALSE(boxes_for_mask(0x40).none);   // only an unshown bit: not "none"
}

TEST(TagOptions, ReReadingTheBoxes)
{
    struct reread_case {
        int mask;
        bool ticked[6];
        bool custom_exists;
        int result;
        bool untick_none;
        bool custom_missing;
    } cases[] = {
        {0, {false, false, false, false, true, false}, false, 16, true, false},     // style C out of "none"
        {5, {true, false, false, false, false, false}, false, 1, true, false},      // style A off
        {5, {false, false, false, false, false, false}, false, 0, false, false},
        {0x45, {true, false, true, false, false, false}, false, 0x45, true, false}, // bit 6 kept
        {5, {true, true, true, false, false, false}, false, 5, true, true},         // no custom layout
        {5, {true, true, true, false, false, false}, true, 7, true, false},
        {7, {true, true, true, false, false, false}, false, 7, true, true},         // the bit keeps its value
        {0, {false, true, false, false, false, false}, false, 0, false, true},      // "none" stays ticked
    };
    for (const reread_case& c : cases) {
        const tag_option_change change = reread_option_boxes(c.mask, c.ticked, c.custom_exists);
        EXPECT_EQ(change.mask, c.result) << c.mask;
        EXPECT_EQ(change.untick_none, c.untick_none) << c.mask;
        EXPECT_EQ(change.custom_tag_missing, c.custom_missing) << c.mask;
    }
}

}
