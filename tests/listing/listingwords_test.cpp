// What Next gathers on the conditions page: words, the condition, the tags'
// item specifics and the notice when the aspects cannot be had.
#include "listing/listingwords.h"
#include "listing/tagspecifics.h"

#include "support/loopback.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Builds a catalogue tag from UTF-8 text; order defaults to 0 and description to empty, which is
// what most rows below rely on.
tag entry(const char* title, const char* group, int order = 0, const char* description = "")
{
    tag t;
    t.title = wxString::FromUTF8(title);
    t.group = wxString::FromUTF8(group);
    t.order = order;
    t.description = wxString::FromUTF8(description);
    return t;
}

// Flattens each title_word into "order:text" so a whole list compares in one EXPECT_EQ, e.g. {1,
// "Red"} becomes "1:Red".
std::vector<std::string> texts(const std::vector<title_word>& words)
{
    std::vector<std::string> out;
    for (const auto& w : words)
        out.push_back(std::to_string(w.first) + ":" + w.second.utf8_string());
    return out;
}

}

TEST(TagSpecifics, Table)
{
    // The list ends in an empty aspect name, and the empty-group row still expects nothing with it
    // present.
    const std::vector<wxString> aspects = {"Brand", "Color", "Model", "Placement on Vehicle", ""};
    struct row {
        const char* name;
        tag t;
        std::map<wxString, wxString> expected;
    } rows[] = {
        {"group naming two aspects", entry("Honda CBR", "Brand Model"), {{"Brand", "Honda CBR"}, {"Model", "Honda CBR"}}},
        {"letter case ignored", entry("Red", "COLOR"), {{"Color", "Red"}}},
        {"group containing an aspect", entry("Front", "placement on vehicle (front/rear)"),
         {{"Placement on Vehicle", "Front"}}},
        {"no matching aspect: the group's own name", entry("Chrome", "Finish"), {{"Finish", "Chrome"}}},
        {"empty group: nothing", entry("Scratched", ""), {}},
    };
    // Each row starts from an empty map so one row's specifics cannot leak into the next, and the
    // row's name is printed on failure.
    for (const auto& r : rows) {
        std::map<wxString, wxString> specifics;
        add_tag_specifics(r.t, aspects, specifics);
        EXPECT_EQ(specifics, r.expected) << r.name;
    }
    // Without aspects every grouped tag names its group.
    std::map<wxString, wxString> specifics;
    // With no aspects at all, the tag's group is used as the specific's name as it stands.
    add_tag_specifics(entry("Red", "Color"), {}, specifics);
    EXPECT_EQ(specifics, (std::map<wxString, wxString>{{"Color", "Red"}}));

    // The match ignores letter case but needs the whole title and the whole group: "Brands" and
    // "OEM Honda" are both rejected.
    EXPECT_TRUE(is_oem_brand(entry("OEM", "Brand")));
    EXPECT_TRUE(is_oem_brand(entry("oem", "BRAND")));
    EXPECT_FALSE(is_oem_brand(entry("OEM", "Brands")));
    EXPECT_FALSE(is_oem_brand(entry("OEM Honda", "Brand")));
}

namespace {

// Two conditions, one damage and three tags, with sources as callables: keep_oem counts how often
// it is asked and says yes, and failed records each message it is given.
struct gather_fixture {
    tag_catalogue catalogue;
    ticked_rows ticked;
    std::map<wxString, wxString> specifics;
    listing_word_sources sources;
    std::vector<std::string> failures;
    int oem_questions = 0;

    gather_fixture()
    {
        catalogue.conditions = {entry("Used", "", 0, "Used, works."), entry("For parts", "", 0, "For parts only.")};
        catalogue.damages = {entry("Scratch", "Cosmetic", -2, "Light scratches.")};
        catalogue.tags = {entry("OEM", "Brand", -1, "Genuine part."), entry("Red", "Color", 1, "Red paint."),
                          entry("Left", "Placement", 0, "")};
        // Placement is not among these aspects, so the Left tag shows the "group's own name" rule
        // inside a full gather.
        sources.aspects = [] { return ebay::aspectmap{{"Brand", {}}, {"Color", {"Red", "Blue"}}}; };
        sources.keep_oem = [this] {
            ++oem_questions;
            return true;
        };
        sources.failed = [this](const std::string& what) { failures.push_back(what); };
    }
    // Ticked rows are identified by the hash of a catalogue entry, so values such as 0 or 12345
    // match no entry.
    std::uint32_t condition(int i) const { return catalogue.conditions[i].hash(); }
    std::uint32_t damage(int i) const { return catalogue.damages[i].hash(); }
    std::uint32_t tag_row(int i) const { return catalogue.tags[i].hash(); }
    // The make defaults to "Honda", and the specifics are filled in place in the fixture's map, so
    // they persist between calls unless cleared.
    listing_words gather(const char* make = "Honda")
    {
        return gather_listing_words(ticked, catalogue, make, specifics, sources);
    }
};

}

TEST(GatherListingWords, WordsConditionAndSpecifics)
{
    gather_fixture f;
    // Header rows (0) and entries no longer in the catalogue are passed over.
    f.ticked.conditions = {0, f.condition(0), f.condition(1), 12345};
    f.ticked.damages = {f.damage(0)};
    // Tags are ticked as Red, OEM, Left, and the title words keep that order, each paired with its
    // tag's order value.
    f.ticked.tags = {0, f.tag_row(1), f.tag_row(0), f.tag_row(2)};
    const listing_words words = f.gather();
    EXPECT_FALSE(words.cancelled);
    ASSERT_TRUE(words.condition);
    EXPECT_EQ(words.condition->title, "For parts");   // the last ticked one
    EXPECT_EQ(texts(words.title), (std::vector<std::string>{"1:Red", "-1:OEM", "0:Left"}));
    // Description texts come as conditions, then damages, then tags, each with its order; the Left
    // tag's empty description still appears as "0:".
    EXPECT_EQ(texts(words.description),
              (std::vector<std::string>{"0:Used, works.", "0:For parts only.", "-2:Light scratches.", "1:Red paint.",
                                        "-1:Genuine part.", "0:"}));
    // Joining drops the empty text and puts one space between the rest.
    EXPECT_EQ(listing_description(words.description),
              "Used, works. For parts only. Light scratches. Red paint. Genuine part.");
    // The one ticked OEM tag asks the question once; with a make given, Brand takes the make
    // rather than "OEM".
    EXPECT_EQ(f.oem_questions, 1);
    EXPECT_EQ(f.specifics, (std::map<wxString, wxString>{{"Brand", "Honda"}, {"Color", "Red"}, {"Placement", "Left"}}));
    EXPECT_TRUE(f.failures.empty());
}

TEST(GatherListingWords, OemBrandQuestion)
{
    gather_fixture f;
    f.ticked.conditions = {f.condition(0)};
    f.ticked.tags = {f.tag_row(1), f.tag_row(0), f.tag_row(2)};

    // Declined: nothing more is gathered; what was set so far stays.
    f.sources.keep_oem = [] { return false; };
    // Red was handled before OEM, so its Color specific stays; Left, ticked after OEM, is never
    // reached.
    EXPECT_TRUE(f.gather().cancelled);
    EXPECT_EQ(f.specifics, (std::map<wxString, wxString>{{"Color", "Red"}}));

    // Without a make no Brand is set, and "OEM" stays a title word.
    f.specifics.clear();
    f.sources.keep_oem = [] { return true; };
    // Gathers again with an empty make.
    const listing_words words = f.gather("");
    EXPECT_FALSE(words.cancelled);
    EXPECT_EQ(texts(words.title), (std::vector<std::string>{"1:Red", "-1:OEM", "0:Left"}));
    EXPECT_EQ(f.specifics.count("Brand"), 0u);
}

TEST(GatherListingWords, FailedAspectsLeaveTheTagsOut)
{
    gather_fixture f;
    f.ticked.conditions = {f.condition(0)};
    f.ticked.damages = {f.damage(0)};
    f.ticked.tags = {f.tag_row(0), f.tag_row(1)};
    // When the aspects cannot be had, every tag is left out: no title words, no tag descriptions,
    // no specifics and no OEM question, while conditions and damages still reach the description.
    f.sources.aspects = []() -> ebay::aspectmap {
        throw std::runtime_error("Failed to get category specifics: 401 Unauthorized");
    };
    const listing_words words = f.gather();
    EXPECT_FALSE(words.cancelled);
    EXPECT_TRUE(words.title.empty());
    EXPECT_EQ(listing_description(words.description), "Used, works. Light scratches.");
    EXPECT_TRUE(f.specifics.empty());
    // The exception's message is passed to failed unchanged.
    EXPECT_EQ(f.failures, (std::vector<std::string>{"Failed to get category specifics: 401 Unauthorized"}));
    EXPECT_EQ(f.oem_questions, 0);

    // A failure part-way keeps the tags before it.
    f.sources.aspects = [] { return ebay::aspectmap{{"Color", {}}}; };
    f.sources.keep_oem = []() -> bool { throw std::runtime_error("Failed to write registry key: Skip OEM Brand"); };
    f.ticked.tags = {f.tag_row(1), f.tag_row(0), f.tag_row(2)};
    const listing_words partial = f.gather();
    // OEM is still a title word while Left is not, so the tag's word is kept before the question
    // fails and gathering stops there.
    EXPECT_EQ(texts(partial.title), (std::vector<std::string>{"1:Red", "-1:OEM"}));
    // No Brand is set because the question never answered.
    EXPECT_EQ(f.specifics, (std::map<wxString, wxString>{{"Color", "Red"}}));
    EXPECT_EQ(f.failures.back(), "Failed to write registry key: Skip OEM Brand");
}

TEST(GatherListingWords, FailureNoticeUntilSilenced)
{
    // Captures each notice raised while it lives, so the test can read them back.
    testing_support::notice_recorder recorder;
    // The silenced flag is shared for the run and returned by reference; it is cleared first so an
    // earlier test cannot hide the notice.
    item_specifics_notice_silenced() = false;
    report_item_specifics_failure("Failed to get category specifics: 500 Server Error");
    auto notices = recorder.notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, platform::notice_kind::item_specifics);
    EXPECT_EQ(notices[0].caption, "Message");
    // The given message follows the fixed prefix "Failed to get item specifics: ".
    EXPECT_EQ(notices[0].text, "Failed to get item specifics: Failed to get category specifics: 500 Server Error");
    ASSERT_TRUE(notices[0].on_do_not_show_again);

    // "Do No Show Again" silences it for the rest of the run.
    notices[0].on_do_not_show_again();
    // After the callback, a further report raises no new notice.
    report_item_specifics_failure("again");
    EXPECT_EQ(recorder.notices().size(), 1u);
    // Cleared again so later tests see notices.
    item_specifics_notice_silenced() = false;
}
