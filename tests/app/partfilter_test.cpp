// What the parts page lists: the "Show" mask, the filter rules in their
// order, search words, group buttons; the picture-count line; the request
// path of a template's picture.
#include "app/partfilter.h"
#include "listing/picturestatus.h"
#include "app/thumbnailloader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds a built-in part from UTF-8 text. Its words set is left empty, so matches_search fills it
// on first use.
part make_part(const char* title, const char* group, const char* keywords = "", const char* variations = "")
{
    part p;
    p.title = wxString::FromUTF8(title);
    p.group = wxString::FromUTF8(group);
    p.keywords = wxString::FromUTF8(keywords);
    p.variations = wxString::FromUTF8(variations);
    // With built-in set, the 0x01 bit of the show mask admits the part. The default mask 219 has
    // 0x01 and 0x02 set but not 0x04.
    p.builtin = true;
    return p;
}

// Turns the indices that filter_parts returns into titles, in the order returned, so the tables
// check order and repeats as well as membership. The parts are taken non-const because matching
// can fill each part's words set.
std::vector<std::string> titles(std::vector<part>& parts, const part_filter& filter)
{
    std::vector<std::string> out;
    for (std::size_t i : filter_parts(parts, filter))
        out.push_back(parts[i].title.utf8_string());
    return out;
}

using word_list = std::vector<std::string>;

// Builds the wxArrayString lists that the drill-down fields take.
wxArrayString strings(std::initializer_list<const char*> items)
{
    wxArrayString out;
    for (const char* item : items)
        out.push_back(item);
    return out;
}

// A small catalogue with every case of the rules.
std::vector<part> catalogue()
{
    // Default listing: Caliper Left and Caliper Right in Brakes are variations of Front Brake
    // Caliper in the same group, so they drop. That leaves 7 of the 9. The Wheels Caliper Right
    // stays because its group differs from the parent's.
    return {
        make_part("Front Bumper", "Body", "bumper front"),
        make_part("Rear Bumper", "Body", "bumper rear"),
        make_part("Door Handle", "Door Handles", "handle"),
        make_part("Riding Jacket", "*", "jacket apparel"),
        make_part("Front Brake Caliper", "Brakes", "caliper", "Caliper Left,Caliper Right"),
        make_part("Caliper Left", "Brakes", "caliper left"),
        make_part("Caliper Right", "Brakes", "caliper right"),
        make_part("Caliper Right", "Wheels", "caliper right wheel"),   // same title, other group
        make_part("Loose Part", "", "misc"),
    };
}

}

// Bit 0x01 admits built-in parts, 0x02 custom ones and 0x04 hidden ones. A hidden part needs only
// 0x04, whatever its class. Example: 219 is 0xDB, which lacks 0x04, so both hidden rows under 219
// are not shown.
TEST(PartFilter, ShowMaskByClass)
{
    struct { bool builtin; bool hidden; int show; bool shown; } cases[] = {
        {true, false, 219, true},      // default: built-in and custom, no hidden
        {false, false, 219, true},
        {true, true, 219, false},
        {false, true, 219, false},
        {true, true, 0x04, true},      // hidden needs only the hidden bit
        {false, true, 0x04, true},
        {true, false, 0x02, false},
        {false, false, 0x01, false},
        {false, false, 0x02, true},
        {true, false, 0x01, true},
    };
    for (const auto& c : cases) {
        part p;
        p.builtin = c.builtin;
        p.hidden = c.hidden;
        // On failure, the message names the case by its built-in and hidden flags and its mask.
        EXPECT_EQ(shown_by_mask(p, c.show), c.shown) << c.builtin << c.hidden << " show " << c.show;
    }
}

// Each row runs on a fresh catalogue and lists the expected titles in order, with duplicates where
// two parts share a title.
TEST(PartFilter, RulesTable)
{
    struct row {
        const char* what;
        part_filter filter;
        word_list listed;
    };
    // Starts from a default part_filter and applies only the row's change, so each row states just
    // what differs from the defaults.
    auto with = [](auto change) {
        part_filter f;
        change(f);
        return f;
    };
    const std::vector<row> rows = {
        {"nothing chosen: variations stay under their parent (same group only)", part_filter{},
         {"Front Bumper", "Rear Bumper", "Door Handle", "Riding Jacket", "Front Brake Caliper", "Caliper Right",
          "Loose Part"}},
        {"Show bit 0x200 lists variations as parts of their own", with([](part_filter& f) { f.show = 219 | 0x200; }),
         {"Front Bumper", "Rear Bumper", "Door Handle", "Riding Jacket", "Front Brake Caliper", "Caliper Left",
          "Caliper Right", "Caliper Right", "Loose Part"}},
        {"\"*\" is under every group", with([](part_filter& f) { f.part_group = "Body"; }),
         {"Front Bumper", "Rear Bumper", "Riding Jacket"}},
        {"\"*\" under a group no template has", with([](part_filter& f) { f.part_group = "Sportbike"; }),
         {"Riding Jacket"}},
        {"group: substring ignoring case", with([](part_filter& f) { f.part_group = "door"; }),
         {"Door Handle", "Riding Jacket"}},
        {"search words begin words of title or keywords", with([](part_filter& f) { f.search = "fro bump"; }),
         {"Front Bumper"}},
        {"search ignores case and extra blanks", with([](part_filter& f) { f.search = "  BUMP   Rea "; }),
         {"Rear Bumper"}},
        {"a word inside a word does not match", with([](part_filter& f) { f.search = "umper"; }), {}},
        {"searching shows variations too", with([](part_filter& f) { f.search = "caliper"; }),
         {"Front Brake Caliper", "Caliper Left", "Caliper Right", "Caliper Right"}},
        {"an MPN lists the parts it names (variations too)",
         with([](part_filter& f) { f.mpn_parts = {"Caliper Left", "Front Bumper"}; }),
         {"Front Bumper", "Caliper Left"}},
        {"MPN and search narrow together",
         with([](part_filter& f) {
             // The MPN set admits Front Bumper and Caliper Left. Then "cal" begins only the word
             // "caliper", which leaves Caliper Left.
             f.mpn_parts = {"Caliper Left", "Front Bumper"};
             f.search = "cal";
         }),
         {"Caliper Left"}},
        {"drill-down: only the variations in the parent's groups",
         with([](part_filter& f) {
             // Drill-down lists the named variations only in the listed groups. The Wheels Caliper
             // Right is left out because Wheels is not listed.
             f.variation_titles = strings({"Caliper Left", "Caliper Right"});
             f.variation_groups = strings({"Brakes"});
         }),
         {"Caliper Left", "Caliper Right"}},
        {"drill-down and a group that excludes them",
         with([](part_filter& f) {
             f.variation_titles = strings({"Caliper Left", "Caliper Right"});
             f.variation_groups = strings({"Brakes"});
             // The group filter still applies on top of drill-down. Neither Brakes variation is in
             // Body, and none has group "*", so nothing is listed.
             f.part_group = "Body";
         }),
         {}},
        {"drill-down and search", with([](part_filter& f) {
             f.variation_titles = strings({"Caliper Left", "Caliper Right"});
             // Both groups are listed, so both Caliper Right parts qualify. "righ" begins their
             // keyword "right", while Caliper Left has no such word.
             f.variation_groups = strings({"Brakes", "Wheels"});
             f.search = "righ";
         }),
         {"Caliper Right", "Caliper Right"}},
    };
    for (const auto& r : rows) {
        // A new catalogue per row, so no row sees parts whose words an earlier row filled.
        std::vector<part> parts = catalogue();
        EXPECT_EQ(titles(parts, r.filter), r.listed) << r.what;
    }
}

// An empty MPN set lists the same parts as no MPN at all, rather than listing nothing.
TEST(PartFilter, EmptyMpnSetListsAsWithoutMpn)
{
    std::vector<part> parts = catalogue();
    part_filter none;
    part_filter empty_set;
    empty_set.mpn_parts = {};
    EXPECT_EQ(titles(parts, none), titles(parts, empty_set));
    // 7 is the 9 catalogue parts less the two Brakes variations folded under their parent.
    EXPECT_EQ(titles(parts, none).size(), 7u);
}

TEST(PartFilter, SearchWords)
{
    // Words come back lower-cased, without repeats, in ascending order. A backslash before a blank
    // keeps the blank inside the word, and blank-only text gives no words.
    struct { const char* text; word_list words; } cases[] = {
        {"", {}},
        {"   ", {}},
        {"Fro BUMP", {"bump", "fro"}},
        {"a  a b", {"a", "b"}},
        {"front\\ bumper rear", {"front bumper", "rear"}},   // an escaped blank stays in the word
    };
    for (const auto& c : cases) {
        word_list got;
        for (const wxString& w : search_words(wxString::FromUTF8(c.text)))
            got.push_back(w.utf8_string());
        EXPECT_EQ(got, c.words) << c.text;
    }

    // The template's words are filled once, from title and keywords.
    part p = make_part("Front Bumper", "Body", "Chrome  bar");
    // The words set starts empty and is filled by the first matches_search call.
    EXPECT_TRUE(p.words.empty());
    // Both search words must begin some word: "chr" begins "chrome" and "fro" begins "front".
    EXPECT_TRUE(matches_search(p, search_words("CHR fro")));
    // The words come from title and keywords, lower-cased. The double blank in "Chrome  bar"
    // yields no empty word.
    EXPECT_EQ(p.words, (std::set<wxString>{"bar", "bumper", "chrome", "front"}));
    // "rear" begins no word of the part, and a single failing word is enough to fail the match.
    EXPECT_FALSE(matches_search(p, search_words("fro rear")));
    // An empty word list matches every part.
    EXPECT_TRUE(matches_search(p, {}));
}

// Group fields are split on unescaped commas and trimmed. "*" and empty fields give no button, and
// "A\,B" becomes "A,B". Names compare case-sensitively, so "Body" and "body" both stay, and
// uppercase sorts before lowercase.
TEST(PartFilter, GroupButtonsSortedWithoutRepeatsOrStar)
{
    std::vector<part> parts = {
        make_part("a", "Wheels"), make_part("b", "*"),         make_part("c", ""),
        make_part("d", "Body, Brakes"), make_part("e", "Brakes"), make_part("f", "body"),
        make_part("g", "A\\,B"),
    };
    word_list got;
    for (const wxString& g : group_names(parts))
        got.push_back(g.utf8_string());
    EXPECT_EQ(got, (word_list{"A,B", "Body", "Brakes", "Wheels", "body"}));
}

TEST(PartFilter, GroupRowLightsTheChosenGroup)
{
    const std::vector<part> parts = {make_part("a", "Wheels"), make_part("b", "*"), make_part("c", "Body, Brakes")};
    // Encodes each button as its label, "*" if chosen, "!" if its group comes from no template,
    // then "=" and its group. ALL has an empty group.
    auto row_of = [](const std::vector<group_button_spec>& row) {
        std::vector<std::string> out;
        for (const auto& b : row)
            out.push_back(b.label.utf8_string() + (b.chosen ? "*" : "") + (b.of_templates ? "" : "!") + "=" +
                          b.group.utf8_string());
        return out;
    };
    struct { const char* chosen; word_list row; } cases[] = {
        {"", {"ALL*!=", "Body=Body", "Brakes=Brakes", "Wheels=Wheels"}},
        {"brakes", {"ALL!=", "Body=Body", "Brakes*=Brakes", "Wheels=Wheels"}},
        // A vehicle type no template has as a group gets a lit button of its own.
        {"Sportbike", {"ALL!=", "Body=Body", "Brakes=Brakes", "Sportbike*!=Sportbike", "Wheels=Wheels"}},
        // The group filter matches parts of names, the buttons whole names.
        {"Brake", {"ALL!=", "Body=Body", "Brake*!=Brake", "Brakes=Brakes", "Wheels=Wheels"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(row_of(group_row(parts, c.chosen)), c.row) << c.chosen;

    // Templates without groups: no row, unless a chosen group narrows the list.
    const std::vector<part> ungrouped = {make_part("a", "*"), make_part("b", "")};
    // With no template groups and nothing chosen, the row is empty.
    EXPECT_TRUE(group_row(ungrouped, "").empty());
    // A chosen group still gets ALL plus its own lit button, even with no template groups.
    EXPECT_EQ(row_of(group_row(ungrouped, "Apparel")), (word_list{"ALL!=", "Apparel*!=Apparel"}));
}

TEST(PartFilter, GroupMembershipAndRemoval)
{
    // Membership compares whole trimmed names. "Brake" is not "Brakes", and "*" is not a member of
    // any named group here.
    EXPECT_TRUE(has_group("Body, Brakes", "Brakes"));
    EXPECT_TRUE(has_group("Body,Brakes", "Body"));
    EXPECT_FALSE(has_group("Body,Brakes", "Brake"));
    EXPECT_FALSE(has_group("*", "Body"));
    EXPECT_TRUE(has_group("A\\,B,C", "A,B"));

    // The names left are joined with "," and no blank. Escaped commas stay escaped, and removing
    // an absent name leaves the field as it was.
    struct { const char* field; const char* name; const char* left; } cases[] = {
        {"Body,Brakes", "Body", "Brakes"},
        {"Body, Brakes, Wheels", "Brakes", "Body,Wheels"},
        {"Body", "Body", ""},
        {"A\\,B,C", "C", "A\\,B"},      // a comma in a name stays escaped
        {"A\\,B,C", "A,B", "C"},
        {"Body", "Wheels", "Body"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(without_group(c.field, c.name).utf8_string(), c.left) << c.field << " - " << c.name;
}

TEST(PictureStatus, Sentences)
{
    // The shortfall is the larger of the two minimums less the pictures, and it is shown only when
    // positive. For example, 5 pictures against minimums 20 and 10 gives 20 − 5 = 15, and 1
    // against 0 and 3 gives 2. A count of 1 takes the singular.
    struct { int pictures, part_min, setting_min; const char* text; } cases[] = {
        {5, 20, 10, "5 pictures added. 15 pictures are required."},
        {5, 10, 20, "5 pictures added. 15 pictures are required."},
        {0, 0, 0, "0 pictures added."},
        {3, 3, 0, "3 pictures added."},
        {4, 3, 0, "4 pictures added."},
        {0, 2, 0, "0 pictures added. 2 pictures are required."},
        {1, 0, 2, "1 picture added. 1 picture is required."},
        {1, 0, 3, "1 picture added. 2 pictures are required."},
        {2, 3, 0, "2 pictures added. 1 picture is required."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(picture_status_text(c.pictures, c.part_min, c.setting_min).utf8_string(), c.text);
}

TEST(Thumbnails, MediaRequestPathEncodesEachPiece)
{
    // Each piece between slashes is percent-encoded with uppercase hex, and "-_.~" stay as they
    // are. Pieces of only dots are encoded in full as %2E, and UTF-8 is encoded byte by byte.
    struct { const char* image; const char* path; } cases[] = {
        {"abc.bmp", "/media/abc.bmp"},
        {"parts/fuel-tank_2~.bmp", "/media/parts/fuel-tank_2~.bmp"},
        {"a b#c?%.bmp", "/media/a%20b%23c%3F%25.bmp"},
        {"../x/.", "/media/%2E%2E/x/%2E"},
        {"\xc3\xa9.bmp", "/media/%C3%A9.bmp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(media_request_path(wxString::FromUTF8(c.image)), c.path) << c.image;
}

TEST(Thumbnails, FittedIntoTheSquareKeepingShape)
{
    wxImage wide(128, 32);
    wide.SetRGB(wxRect(0, 0, 128, 32), 200, 10, 10);
    // The 128×32 picture scales to 64×16 and is centred: (64 − 16) / 2 = 24, so rows 24 to 39 are
    // opaque and the rest transparent.
    const wxImage fitted = fit_thumbnail(wide);
    ASSERT_EQ(fitted.GetSize(), wxSize(thumbnail_size, thumbnail_size));
    ASSERT_TRUE(fitted.HasAlpha());
    // Scaled to 64 x 16, centred: rows 24 to 39 hold the picture.
    EXPECT_EQ(fitted.GetAlpha(32, 10), wxIMAGE_ALPHA_TRANSPARENT);
    EXPECT_EQ(fitted.GetAlpha(32, 30), wxIMAGE_ALPHA_OPAQUE);
    EXPECT_EQ(fitted.GetRed(32, 30), 200);

    wxImage small(10, 20);
    const wxImage padded = fit_thumbnail(small);
    EXPECT_EQ(padded.GetSize(), wxSize(thumbnail_size, thumbnail_size));
    // The small picture is also padded to the square, and corner (0, 0) is transparent.
    EXPECT_EQ(padded.GetAlpha(0, 0), wxIMAGE_ALPHA_TRANSPARENT);

    // A picture of the right size is copied, not shared.
    wxImage square(thumbnail_size, thumbnail_size);
    const wxImage same = fit_thumbnail(square);
    EXPECT_EQ(same.GetSize(), square.GetSize());
    // Different data pointers show the result owns its own pixel buffer.
    EXPECT_NE(same.GetData(), square.GetData());
}
