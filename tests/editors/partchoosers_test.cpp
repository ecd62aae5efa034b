/*
 * Checks the pure helpers behind the part editor's choosers: joining and splitting lists with
 * backslash escapes, tag group columns, the default condition's preselection, and the group and
 * variation choices built from part lists.
 */
#include "core/textutil.h"
#include "editors/partchoosers.h"

#include <gtest/gtest.h>

namespace {

tag entry(const char* title, const char* group)
{
    tag t;
    t.title = title;
    t.group = group;
    return t;
}

part named(const char* title, const char* group = "")
{
    part p;
    p.title = title;
    p.group = group;
    return p;
}

wxArrayString items(std::initializer_list<const char*> list)
{
    wxArrayString out;
    for (const char* s : list)
        out.Add(wxString::FromUTF8(s));
    return out;
}

}

TEST(PartChoosers, JoinedListsSplitBackToTheSameItems)
{
    const wxArrayString names = items({"A,B", "C\\D", "E\\", "Plain"});
    // Commas and backslashes inside items are escaped with a backslash, so splitting returns the
    // same items whether or not the separator has a space.
    for (const char* separator : {",", ", "}) {
        SCOPED_TRACE(separator);
        EXPECT_EQ(split_list(join_list(names, separator)), names);
    }
    EXPECT_EQ(join_list(items({"Body", "Engine"}), ", "), "Body, Engine");
    EXPECT_EQ(join_list(items({}), ","), "");
}

TEST(PartChoosers, TagGroupColumns)
{
    // Each column lists each group once, sorted, so the two Used tags give one Used.
    const auto columns = tag_group_columns({entry("Used", "Used"), entry("New", "New"), entry("Used 2", "Used")},
                                           {entry("Engine runs", "Engine")}, {});
    EXPECT_EQ(columns[0], (std::vector<wxString>{"New", "Used"}));
    EXPECT_EQ(columns[1], (std::vector<wxString>{"Engine"}));
    EXPECT_TRUE(columns[2].empty());
}

TEST(PartChoosers, DefaultConditionPreselection)
{
    const std::vector<wxString> titles = {"Used", "Used - Like New", "For parts"};
    // Gives the stored condition's index, and 0 when none is stored or there are no titles.
    EXPECT_EQ(default_condition_choice(titles, "Used - Like New"), 1);
    EXPECT_EQ(default_condition_choice(titles, "For parts"), 2);
    EXPECT_EQ(default_condition_choice(titles, ""), 0);
    EXPECT_EQ(default_condition_choice({}, "Used"), 0);
}

TEST(PartChoosers, Groups)
{
    const std::vector<part> parts = {named("Hood", "Engine, Body"), named("Wheel", "*"), named("Seat"),
                                     named("Grip", "A\\,B")};
    // Every part's groups are split and unescaped, merged with the current group, sorted and kept
    // once; Seat, with no group, adds nothing.
    EXPECT_EQ(group_choices("Wheels", parts), (std::vector<wxString>{"*", "A,B", "Body", "Engine", "Wheels"}));
    EXPECT_EQ(group_choices("*", {}), (std::vector<wxString>{"*"}));

    EXPECT_EQ(groups_box_text(items({"Body", "Engine"})), "Body, Engine");
    // Once * is chosen, the box shows * alone.
    EXPECT_EQ(groups_box_text(items({"Body", "*"})), "*");
    EXPECT_EQ(groups_box_text(items({})), "");
    // A group with a comma stays one group when the box is read back.
    part p = named("Grip", "");
    p.group = groups_box_text(items({"A,B", "Body"}));
    EXPECT_EQ(p.get_groups(), items({"A,B", "Body"}));
}

TEST(PartChoosers, Variations)
{
    const std::vector<part> parts = {named("Mirror"), named("Mirror, left"), named("Lamp"), named("Lamp")};
    // The edited part's own title is left out and repeated names appear once, sorted; the
    // selection gives indexes, in stored order, of stored names still offered, so Gone is skipped.
    const auto choices = variation_choices(parts, "Mirror");
    EXPECT_EQ(choices, (std::vector<wxString>{"Lamp", "Mirror, left"}));
    EXPECT_EQ(variation_selection(choices, "Mirror\\, left,Gone,Lamp"), (std::vector<int>{1, 0}));
    EXPECT_EQ(join_list(items({"Mirror, left"}), ","), "Mirror\\, left");
}
