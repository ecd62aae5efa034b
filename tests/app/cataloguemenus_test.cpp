// The catalogue lists' context menus without a window: which entries a
// selection gets, the duplicate checks and the picture of a duplicated
// template.
#include "app/modelmenu.h"
#include "app/partsmenu.h"
#include "app/taglistmenu.h"
#include "core/resources.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>
#include <wx/image.h>


namespace {

// Builds a part with only the title and the two flags set; every other field keeps its default.
part template_of(const char* title, bool builtin, bool hidden)
{
    part p;
    p.title = title;
    p.builtin = builtin;
    p.hidden = hidden;
    return p;
}

// Maps each menu entry to its label so whole menus compare as lists of strings.
std::vector<wxString> labels(const std::vector<parts_entry>& entries)
{
    std::vector<wxString> out;
    for (parts_entry e : entries)
        out.push_back(parts_entry_label(e));
    return out;
}

std::vector<wxString> labels(const std::vector<tag_entry>& entries)
{
    std::vector<wxString> out;
    for (tag_entry e : entries)
        out.push_back(tag_entry_label(e));
    return out;
}

tag entry_of(const char* title, const char* group, bool builtin, bool hidden = false)
{
    tag t;
    t.title = title;
    t.group = group;
    t.builtin = builtin;
    t.hidden = hidden;
    return t;
}

}

TEST(PartsMenu, EntriesFollowTheSelection)
{
    const part builtin = template_of("Tank", true, false);
    const part custom = template_of("Seat", false, false);
    const part hidden = template_of("Mirror", false, true);
    struct row {
        std::vector<part> selected;
        std::vector<wxString> expected;
    };
    // The rows show the rules: an empty selection gets only Add, any built-in template in the
    // selection removes Delete, and Show and Hide follow hidden and shown templates, both
    // appearing when the selection mixes them.
    const std::vector<row> table = {
        {{}, {"&Add"}},
        {{custom}, {"&Add", "&Edit...", "&MPN...", "&Duplicate", "&Hide", "&Delete"}},
        {{builtin, custom}, {"&Add", "&Edit...", "&MPN...", "&Duplicate", "&Hide"}},
        {{hidden}, {"&Add", "&Edit...", "&MPN...", "&Duplicate", "&Show", "&Delete"}},
        {{hidden, custom}, {"&Add", "&Edit...", "&MPN...", "&Duplicate", "&Show", "&Hide", "&Delete"}},
    };
    for (size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(labels(parts_menu_entries(table[i].selected)), table[i].expected) << "row " << i;
}

TEST(PartsMenu, ANewTemplateShipsByStandardService)
{
    const part p = new_part_template();
    ASSERT_EQ(p.domestic.options.size(), 1u);
    // A new template has exactly one domestic option, the standard service, no international ones,
    // and the equation avg.
    EXPECT_EQ(p.domestic.options[0].service, "ShippingMethodStandard");
    EXPECT_TRUE(p.international.options.empty());
    EXPECT_EQ(p.equation, "avg");
}

TEST(PartsMenu, TitleAndGroupOfAnotherCustomTemplateAreTaken)
{
    part a = template_of("Seat", false, false);
    a.group = "Body";
    a.listing_title = "Seat";
    part b = template_of("Saddle", false, false);
    b.group = "Body";
    part built_in = template_of("Tank", true, false);
    built_in.group = "Body";
    const std::vector<part> list = {a, b, built_in};

    // Renaming Saddle to Seat in group Body collides with the custom Seat; moving it to Frame
    // clears the collision.
    part edited = b;
    edited.title = "Seat";
    edited.listing_title = "Seat";   // equal listing titles do not matter either way
    EXPECT_TRUE(title_and_group_taken(list, edited, b.record));
    edited.group = "Frame";
    EXPECT_FALSE(title_and_group_taken(list, edited, b.record));
    // Its own former self (its record, whatever its title was) and built-in
    // templates do not count.
    EXPECT_FALSE(title_and_group_taken(list, a, a.record));
    part renamed_a = a;
    renamed_a.title = "Stool";
    // renamed_a is a copy of a and keeps its record, so a is compared against itself and does not
    // count.
    EXPECT_FALSE(title_and_group_taken(list, a, renamed_a.record));
    part like_builtin = b;
    like_builtin.title = "Tank";
    // Tank in Body matches only the built-in template, which is ignored.
    EXPECT_FALSE(title_and_group_taken(list, like_builtin, b.record));
}

TEST(PartsMenu, ACopyIsTheUsersOwnWithoutPictureAddress)
{
    part source = template_of("Tank", true, true);
    source.id = 42;
    source.image = "https://server/media/tank.jpg";
    const part copy = duplicate_of(source);
    EXPECT_EQ(copy.title, "Tank (Copy)");
    EXPECT_EQ(copy.id, 0);
    EXPECT_FALSE(copy.builtin);
    EXPECT_TRUE(copy.hidden);
    EXPECT_TRUE(copy.image.empty());
    // Two separate duplicates of one source hash alike.
    EXPECT_EQ(duplicate_of(source).hash(), copy.hash());   // two copies share their identity
}

TEST(PartsMenu, TheCopyOfABuiltInTemplateCarriesTheBadge)
{
    testing_support::temp_home home;
    ensure_png_handler();
    // The white source picture is saved as BMP, so that handler must be registered.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_BMP))
        wxImage::AddHandler(new wxBMPHandler);
    part source = template_of("Tank", true, false);
    wxImage white(64, 64);
    white.SetRGB(wxRect(0, 0, 64, 64), 255, 255, 255);
    ASSERT_TRUE(white.SaveFile(source.image_file(), wxBITMAP_TYPE_BMP));

    const wxImage badge = load_png_image(148);
    ASSERT_TRUE(badge.IsOk());
    const wxImage plain_badge_copy = duplicate_picture(source);
    ASSERT_TRUE(plain_badge_copy.IsOk());
    EXPECT_EQ(plain_badge_copy.GetSize(), white.GetSize());
    // Somewhere within the badge's corner the picture is no longer white.
    bool changed = false;
    // Only the region covered by both the badge and the 64 by 64 picture is searched; one pixel
    // whose red or blue is not 255 is enough.
    for (int x = 0; x < badge.GetWidth() && x < 64; ++x)
        for (int y = 0; y < badge.GetHeight() && y < 64; ++y)
            changed = changed || plain_badge_copy.GetRed(x, y) != 255 || plain_badge_copy.GetBlue(x, y) != 255;
    EXPECT_TRUE(changed);

    source.variations = "Left,Right";
    const wxImage variations_copy = duplicate_picture(source);
    // Setting variations must change the picture; 64 * 64 * 3 is the RGB byte count of the 64 by
    // 64 image.
    EXPECT_NE(std::vector<unsigned char>(variations_copy.GetData(), variations_copy.GetData() + 64 * 64 * 3),
              std::vector<unsigned char>(plain_badge_copy.GetData(), plain_badge_copy.GetData() + 64 * 64 * 3));

    // The user's own template's copy is the picture as it is; none without a file.
    part custom = template_of("Seat", false, false);
    ASSERT_TRUE(white.SaveFile(custom.image_file(), wxBITMAP_TYPE_BMP));
    const wxImage custom_copy = duplicate_picture(custom);
    ASSERT_TRUE(custom_copy.IsOk());
    EXPECT_EQ(custom_copy.GetRed(0, 0), 255);
    // A template whose picture file was never written gives an invalid image.
    EXPECT_FALSE(duplicate_picture(template_of("Nothing", false, false)).IsOk());
}

TEST(TagListMenu, EntriesFollowTheRow)
{
    const tag builtin = entry_of("Good", "", true);
    const tag builtin_hidden = entry_of("Fair", "", true, true);
    const tag custom = entry_of("Scratched", "Paint", false);
    // Built-in tags offer Hide or Unhide, the user's own offer Edit and Delete, and no row offers
    // only Add.
    EXPECT_EQ(labels(tag_menu_entries(nullptr)), (std::vector<wxString>{"&Add"}));
    EXPECT_EQ(labels(tag_menu_entries(&builtin)), (std::vector<wxString>{"&Add", "&Hide"}));
    EXPECT_EQ(labels(tag_menu_entries(&builtin_hidden)), (std::vector<wxString>{"&Add", "&Unhide"}));
    EXPECT_EQ(labels(tag_menu_entries(&custom)), (std::vector<wxString>{"&Add", "&Edit", "&Delete"}));

    // A header row carries 0 and matches no entry.
    const std::vector<tag> list = {builtin, custom};
    EXPECT_EQ(find_tag(list, 0), nullptr);
    // find_tag matches by hash and returns a pointer into the list itself.
    EXPECT_EQ(find_tag(list, custom.hash()), &list[1]);
}

TEST(TagListMenu, DuplicatesAreSameTitleGroupAndOrigin)
{
    std::vector<tag> list = {entry_of("Good", "Cond", true), entry_of("Scratched", "Paint", false)};
    EXPECT_FALSE(has_duplicate_tags(list));
    // Same title and group with a different builtin flag is not a duplicate.
    list.push_back(entry_of("Good", "Cond", false));   // like a built-in one: accepted
    EXPECT_FALSE(has_duplicate_tags(list));
    list.push_back(entry_of("Scratched", "Paint", false));
    EXPECT_TRUE(has_duplicate_tags(list));

    const wxArrayString groups = tag_group_names(
        {entry_of("a", "Paint", false), entry_of("b", "", false), entry_of("c", "Body", true), entry_of("d", "Paint", true)});
    // Each group name comes once, Body before Paint, and the empty group is left out.
    EXPECT_EQ(std::vector<wxString>(groups.begin(), groups.end()), (std::vector<wxString>{"Body", "Paint"}));
}

TEST(TagListMenu, ToggleAndRemoveFindTheEntryByIdentity)
{
    std::vector<tag> list = {entry_of("Good", "", true), entry_of("Scratched", "Paint", false)};
    EXPECT_TRUE(toggle_tag_hidden(list, list[0].hash()));
    EXPECT_TRUE(list[0].hidden);
    EXPECT_TRUE(remove_tag(list, list[1].hash()));
    EXPECT_EQ(list.size(), 1u);
    // An unknown hash and the header value 0 both report false.
    EXPECT_FALSE(remove_tag(list, 12345));
    EXPECT_FALSE(toggle_tag_hidden(list, 0));
}

TEST(ModelMenu, EntriesFollowTheModel)
{
    const auto names = [](const model* m) {
        std::vector<wxString> out;
        for (model_menu_entry e : model_menu_entries(m))
            out.push_back(model_menu_label(e));
        return out;
    };
    model m;
    m.make = "Honda";
    // A user's shown model gets Edit, Hide and Delete; a hidden built-in one gets Edit and Show;
    // no model gets no entries.
    EXPECT_EQ(names(&m), (std::vector<wxString>{"&Edit", "&Hide", "&Delete"}));
    m.hidden = true;
    m.builtin = true;
    EXPECT_EQ(names(&m), (std::vector<wxString>{"&Edit", "&Show"}));
    EXPECT_TRUE(names(nullptr).empty());
}
