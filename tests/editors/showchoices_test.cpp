#include "core/part.h"
#include "editors/showchoices.h"

#include <gtest/gtest.h>

namespace {

std::vector<bool> ticks(const show_choices& c)
{
    return {c.parts_builtin,      c.parts_custom,      c.parts_hidden,   c.variations,    c.conditions_builtin,
            c.conditions_custom,  c.conditions_hidden, c.models_builtin, c.models_custom, c.models_hidden};
}

part template_in(const char* groups, bool hidden)
{
    part p;
    p.group = wxString::FromUTF8(groups);
    p.hidden = hidden;
    return p;
}

}

TEST(ShowChoices, EachBoxStandsForItsBit)
{
    // Field order: parts built-in, custom, hidden, variations, conditions x3, models x3.
    const int bits[] = {1, 2, 4, 512, 8, 16, 32, 64, 128, 256};
    for (int i = 0; i < 10; ++i) {
        std::vector<bool> expected(10, false);
        expected[i] = true;
        EXPECT_EQ(ticks(show_choices_from_bits(bits[i])), expected) << bits[i];
        EXPECT_EQ(show_bits_from_choices(show_choices_from_bits(bits[i]), 0), bits[i]);
    }
}

TEST(ShowChoices, DefaultTicksTheProgramAndCustomBoxesAndRoundTrips)
{
    const show_choices c = show_choices_from_bits(219);
    EXPECT_EQ(ticks(c), (std::vector<bool>{true, true, false, false, true, true, false, true, true, false}));
    EXPECT_EQ(show_bits_from_choices(c, 219), 219);
    EXPECT_EQ(show_bits_from_choices(c, 0), 219);
    for (int bits : {0, 1023, 219 | 512, 4 | 32 | 256})
        EXPECT_EQ(show_bits_from_choices(show_choices_from_bits(bits), 0), bits);
    // Bits that no box stands for are kept.
    show_choices none;
    EXPECT_EQ(show_bits_from_choices(none, 1024 | 219), 1024);
}

TEST(ShowChoices, AGroupIsShownWhenOneOfItsTemplatesIsVisible)
{
    const std::vector<part> templates = {
        template_in("A", true),
        template_in("A,B", false),
        template_in("C", true),
        template_in("", false),                 // no groups: no box
        template_in("Doors\\, Hinges", true),   // one group with a comma in its name
        template_in("C", true),
        template_in("b", false),
    };
    const std::map<wxString, bool> expected = {
        {"A", true}, {"B", true}, {"C", false}, {"Doors, Hinges", false}, {"b", true}};
    EXPECT_EQ(template_groups(templates), expected);
    // Sorted case-sensitively: upper-case names first.
    EXPECT_EQ(template_groups(templates).rbegin()->first, "b");
    EXPECT_TRUE(template_groups({}).empty());
}

TEST(ShowChoices, GroupTicksHideBuiltInTemplatesAndTrimCustomGroupLists)
{
    const auto built_in = [](const char* groups, bool hidden) {
        part p = template_in(groups, hidden);
        p.builtin = true;
        return p;
    };
    std::vector<part> templates = {
        built_in("A", false),            // 0: A unticked: hidden
        built_in("B", true),             // 1: B ticked but not in view: shown again
        built_in("C", false),            // 2: C ticked and in view: unchanged
        template_in("A,C", false),       // 3: custom: loses A
        template_in("Doors\\, Hinges,C", false),   // 4: keeps its escaped comma
        template_in("C", false),         // 5: nothing to remove
    };
    const std::map<wxString, bool> ticks = {{"A", false}, {"B", true}, {"C", true}, {"Doors, Hinges", true}};
    EXPECT_EQ(apply_group_choices(templates, ticks), (std::vector<size_t>{0, 1, 3}));
    EXPECT_TRUE(templates[0].hidden);
    EXPECT_FALSE(templates[1].hidden);
    EXPECT_FALSE(templates[2].hidden);
    EXPECT_EQ(templates[3].group, "C");
    EXPECT_EQ(templates[4].group, "Doors\\, Hinges,C");
    // The ticks as the dialog opened with them change nothing.
    std::vector<part> again = templates;
    EXPECT_TRUE(apply_group_choices(again, template_groups(again)).empty());
}
