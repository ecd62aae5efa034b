/*
 * Tests that eBay's item-condition policy reply, stored under the "Conditions" registry key, is
 * read into an id-to-name map and into name lists. Also tests that contributor counts become
 * summaries with a percentage. policies wraps condition objects in one policy for category 6755,
 * so each case writes only its conditions.
 */
#include "editors/conditionvalues.h"
#include "editors/contributors.h"
#include "core/settings.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

namespace {

std::string policies(const std::string& conditions)
{
    return R"({"itemConditionPolicies":[{"categoryId":"6755","itemConditions":[)" + conditions + "]}]}";
}

}

TEST(ConditionValues, StoredRepliesByIdWithTheLaterNameWinning)
{
    // Each test gets its own settings folder, so nothing is stored before the write and the first
    // load is empty.
    testing_support::temp_home home;
    EXPECT_TRUE(load_condition_values().empty());
    write_registry_string(
        wxString::FromUTF8(policies(R"({"conditionId":"3000","conditionDescription":"Used"},
                                       {"conditionId":"1000","conditionDescription":"New"},
                                       {"conditionId":"3000","conditionDescription":"Pre-owned"})")),
        "Conditions");
    // Id 3000 appears twice and the later "Pre-owned" replaces "Used"; the map then orders the
    // entries by id.
    EXPECT_EQ(load_condition_values(), (std::map<int, std::string>{{1000, "New"}, {3000, "Pre-owned"}}));

    // eBay's names for the category come in reply order; a reply without any
    // (an error reply, or none asked) falls back to the stored ones by id.
    const wxArrayString asked = condition_names(policies(R"({"conditionId":"7000","conditionDescription":"For parts"},
                                                            {"conditionId":"1000","conditionDescription":"New"})"));
    EXPECT_EQ(std::vector<wxString>(asked.begin(), asked.end()), (std::vector<wxString>{"For parts", "New"}));
    // An error reply holds no itemConditionPolicies, so the names come from the stored reply in id
    // order.
    const wxArrayString stored = condition_names(R"({"errors":[{"errorId":1}]})");
    EXPECT_EQ(std::vector<wxString>(stored.begin(), stored.end()), (std::vector<wxString>{"New", "Pre-owned"}));
}

TEST(ConditionValues, ConditionWithoutItsFieldsIsAnError)
{
    testing_support::temp_home home;
    // Each bad condition lacks exactly one of its two fields.
    for (const char* bad : {R"({"conditionId":"3000"})", R"({"conditionDescription":"Used"})"}) {
        write_registry_string(wxString::FromUTF8(policies(bad)), "Conditions");
        try {
            load_condition_values();
            ADD_FAILURE() << bad;
        } catch (const std::runtime_error& e) {
            const std::string text = e.what();
            // The message must name the missing field. A condition holding "Id" lacks
            // conditionDescription, and the other lacks conditionId.
            EXPECT_NE(text.find(std::string(bad).find("Id") != std::string::npos ? "conditionDescription" : "conditionId"),
                      std::string::npos)
                << text;
        }
    }
}

TEST(Contributors, SummaryAndPercentages)
{
    // The user values read as name, added and deleted. The percent is (added − deleted) × 100 /
    // added, rounded down: id 1 gives (10 − 3) × 100 / 10 = 70. It is 0 when deletions reach or
    // pass additions, and 100 when nothing was deleted.
    const std::map<int, user> users = {{1, {"dana", 10, 3}},   {2, {"lee", 5, 0}},  {3, {"kim", 0, 3}},
                                       {4, {"ash", 3, 10}},     {5, {"max", 0, 0}}};
    EXPECT_EQ(user_summary(1, users), "dana 10 (70%)");
    EXPECT_EQ(user_summary(2, users), "lee 5 (100%)");   // nothing deleted
    EXPECT_EQ(user_summary(3, users), "kim 0 (0%)");     // nothing added, something deleted
    EXPECT_EQ(user_summary(4, users), "ash 3 (0%)");     // more deleted than added
    EXPECT_EQ(user_summary(5, users), "max 0 (100%)");
    // An unknown id shows an empty name with 0 added and 100%.
    EXPECT_EQ(user_summary(9, users), " 0 (100%)");      // unknown id
    // (3 − 1) × 100 / 3 = 66.7, floored to 66.
    EXPECT_EQ(contribution_percent(3, 1), 66);            // rounded down
    // (2000000000 − 1) × 100 would not fit in an int, so a result of 99 shows the calculation does
    // not overflow.
    EXPECT_EQ(contribution_percent(2000000000, 1), 99);   // no overflow
}
