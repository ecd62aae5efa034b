// The rows of the conditions page's lists: the Show mask, groups with their
// headers, the part's tag groups, and the ticks of a fresh or a returning
// visit.
#include "app/taglistrows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

tag entry(const char* title, const char* group, bool builtin = true, bool hidden = false)
{
    tag t;
    t.title = title;
    t.group = group;
    t.builtin = builtin;
    t.hidden = hidden;
    return t;
}

// Rows as "[Group]" for headers and "Title" / "Title*" (ticked) for entries.
std::vector<std::string> texts(const std::vector<tagrow>& rows)
{
    std::vector<std::string> out;
    for (const tagrow& r : rows)
        out.push_back(r.header ? "[" + r.text.utf8_string() + "]" : r.text.utf8_string() + (r.ticked ? "*" : ""));
    return out;
}

wxArrayString list(std::initializer_list<const char*> items)
{
    wxArrayString out;
    for (const char* i : items)
        out.Add(i);
    return out;
}

}

TEST(TagListRows, ShowMaskByKindOfEntry)
{
    const tag builtin = entry("A", "", true, false);
    const tag custom = entry("B", "", false, false);
    const tag hidden_builtin = entry("C", "", true, true);
    struct {
        int show;
        bool builtin, custom, hidden;
    } rows[] = {
        {219, true, true, false},   // the default leaves hidden entries out
        {0x08, true, false, false},
        {0x10, false, true, false},
        {0x20, false, false, true},  // a hidden entry shows by its own bit only
        {0x38, true, true, true},
        {0x07 | 0x40, false, false, false},   // other kinds' bits do not count
    };
    for (const auto& r : rows) {
        EXPECT_EQ(shown_by_mask(builtin, r.show), r.builtin) << r.show;
        EXPECT_EQ(shown_by_mask(custom, r.show), r.custom) << r.show;
        EXPECT_EQ(shown_by_mask(hidden_builtin, r.show), r.hidden) << r.show;
    }
}

TEST(TagListRows, GroupsSortedUngroupedFirstWithoutHeader)
{
    const std::vector<tag> entries = {
        entry("Scratched", "Body"), entry("OEM", ""),     entry("Bent", "Wheels"),
        entry("Faded", "Body", true, true), entry("Cracked", "Body"), entry("Complete", ""),
        entry("Low miles", "Engine", false),
    };
    tagrowoptions o;
    EXPECT_EQ(texts(make_tag_rows(entries, o)),
              (std::vector<std::string>{"OEM", "Complete", "[Body]", "Scratched", "Cracked", "[Engine]", "Low miles",
                                        "[Wheels]", "Bent"}));
    // Header rows carry no identity; entry rows their tag's.
    const auto rows = make_tag_rows(entries, o);
    EXPECT_EQ(rows[2].hash, 0u);
    EXPECT_EQ(rows[3].hash, entries[0].hash());

    // A group whose entries are all filtered out gets no header.
    o.show = 0x08;
    EXPECT_EQ(texts(make_tag_rows(entries, o)),
              (std::vector<std::string>{"OEM", "Complete", "[Body]", "Scratched", "Cracked", "[Wheels]", "Bent"}));
}

TEST(TagListRows, TagGroupsLimitTheGroupsUnlessAllAreShown)
{
    const std::vector<tag> entries = {entry("OEM", ""), entry("Scratched", "Body"), entry("Bent", "Wheels"),
                                      entry("Low miles", "Engine"), entry("Dented", "body")};
    struct {
        std::vector<const char*> groups;
        bool all;
        std::vector<std::string> expected;
    } rows[] = {
        {{}, false, {"OEM", "[Body]", "Scratched", "[Engine]", "Low miles", "[Wheels]", "Bent", "[body]", "Dented"}},
        // Only the named groups (exact case) and the entries without a group.
        {{"Body", "Wheels"}, false, {"OEM", "[Body]", "Scratched", "[Wheels]", "Bent"}},
        {{"Engine"}, false, {"OEM", "[Engine]", "Low miles"}},
        {{"Engine"}, true,
         {"OEM", "[Body]", "Scratched", "[Engine]", "Low miles", "[Wheels]", "Bent", "[body]", "Dented"}},
        {{"Nothing here"}, false, {"OEM"}},
    };
    for (const auto& r : rows) {
        tagrowoptions o;
        for (const char* g : r.groups)
            o.tag_groups.Add(g);
        o.show_all_groups = r.all;
        EXPECT_EQ(texts(make_tag_rows(entries, o)), r.expected) << (r.groups.empty() ? "" : r.groups[0]);
    }
}

TEST(TagListRows, FreshTicksOneDefaultConditionSavedRowsTickByIndex)
{
    const std::vector<tag> conditions = {entry("Excellent", ""), entry("Fair", ""), entry("Good", ""),
                                         entry("Used", "Used"), entry("Like New", "Used")};
    struct {
        bool fresh;
        bool is_conditions;
        wxArrayString defaults;
        std::vector<int> saved;
        std::vector<std::string> expected;
    } rows[] = {
        // The part's first default condition that is listed: one tick only.
        {true, true, list({"Good", "Fair"}), {}, {"Excellent", "Fair", "Good*", "[Used]", "Used", "Like New"}},
        {true, true, list({"Missing", "Like New", "Fair"}), {},
         {"Excellent", "Fair", "Good", "[Used]", "Used", "Like New*"}},
        {true, true, list({"good"}), {}, {"Excellent", "Fair", "Good", "[Used]", "Used", "Like New"}},
        // Tags and damages start unticked, saved rows or not.
        {true, false, list({"Good"}), {0, 1}, {"Excellent", "Fair", "Good", "[Used]", "Used", "Like New"}},
        // Returning: the saved indexes; headers and indexes past the end tick nothing.
        {false, true, list({"Good"}), {1, 3, 5, 99, -1}, {"Excellent", "Fair*", "Good", "[Used]", "Used", "Like New*"}},
        {false, false, {}, {}, {"Excellent", "Fair", "Good", "[Used]", "Used", "Like New"}},
    };
    for (const auto& r : rows) {
        tagrowoptions o;
        o.fresh = r.fresh;
        o.conditions = r.is_conditions;
        o.default_conditions = r.defaults;
        o.saved_rows = r.saved;
        EXPECT_EQ(texts(make_tag_rows(conditions, o)), r.expected);
    }
}
