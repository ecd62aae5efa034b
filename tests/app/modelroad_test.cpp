// The model-list road walked over a small model list, and the "Show" class
// rule, without a display.
#include "app/modelroad.h"
#include "app/recentbikes.h"
#include "app/showfilter.h"

#include <gtest/gtest.h>

namespace {

// Builds one model whose title is the make plus " title". Builtin and hidden default to false, so
// a call that passes neither gives a visible custom model.
model make_model(const char* make, const char* type, std::vector<modelrange> ranges, bool builtin = false,
                 bool hidden = false)
{
    model m;
    m.make = make;
    m.title = wxString(make) + " title";
    m.vehicle_type = type;
    m.ranges = std::move(ranges);
    m.builtin = builtin;
    m.hidden = hidden;
    return m;
}

// Six models: a built-in Honda Sportbike (2003-2006, then ABS for 2007-2012), a custom Honda
// Sportbike (2013-2016), a built-in Honda Dirtbike, a built-in Toyota whose second range has
// submodel "--", a hidden custom Ducati and a custom Ural with an empty type. The tests index
// models[0], [1] and [3], so the order matters.
std::vector<model> fixture()
{
    return {
        make_model("Honda", "Sportbike", {{"CBR600RR", "", 2003, 2006}, {"CBR600RR", "ABS", 2007, 2012}}, true),
        make_model("Honda", "Sportbike", {{"CBR600RR", "", 2013, 2016}}),
        make_model("Honda", "Dirtbike", {{"CRF450R", "", 2009, 2012}}, true),
        make_model("Toyota", "Car", {{"Camry", "LE", 2007, 2011}, {"Camry", "--", 2012, 2014}}, true),
        make_model("Ducati", "Sportbike", {{"Monster 696", "", 2009, 2014}}, false, true),
        make_model("Ural", "", {{"Gear Up", "", 2015, 2015}}),
    };
}

// Turns UTF-8 literals into the set the road functions return. Duplicates collapse, and an empty
// list gives an empty set.
std::set<wxString> road_names(std::initializer_list<const char*> list)
{
    std::set<wxString> out;
    for (const char* n : list)
        out.insert(wxString::FromUTF8(n));
    return out;
}

}

TEST(ShowFilter, ClassBitsPerKind)
{
    // One case of class_shown: the show word, the kind, the entry's two flags and the expected
    // answer.
    struct row {
        int show;
        catalogue_kind kind;
        bool builtin;
        bool hidden;
        bool shown;
    };
    // Under default_show, visible parts and tags are shown and hidden ones are not, even built-in
    // ones. The 0x100 rows show a hidden custom model but not a visible built-in one. The 0x40
    // rows show built-in models and not custom ones. A zero word shows nothing.
    const row rows[] = {
        {default_show, catalogue_kind::parts, true, false, true},
        {default_show, catalogue_kind::parts, false, false, true},
        {default_show, catalogue_kind::parts, true, true, false},   // hidden wins over built-in
        {default_show, catalogue_kind::tags, false, false, true},
        {default_show, catalogue_kind::models, false, true, false},
        {0x100, catalogue_kind::models, false, true, true},
        {0x100, catalogue_kind::models, true, false, false},
        {0x40, catalogue_kind::models, true, false, true},
        {0x40, catalogue_kind::models, false, false, false},
        {0x80, catalogue_kind::models, false, false, true},
        {0x20, catalogue_kind::tags, true, true, true},
        {0x04, catalogue_kind::tags, true, true, false},
        {0, catalogue_kind::models, true, false, false},
    };
    // The message names every input, so a failing row can be told apart from the rest.
    for (const auto& r : rows)
        EXPECT_EQ(class_shown(r.show, r.kind, r.builtin, r.hidden), r.shown)
            << "show " << r.show << " kind " << int(r.kind) << " builtin " << r.builtin << " hidden " << r.hidden;
}

TEST(ModelRoad, TypesMakesAndModelTextsFollowTheFilter)
{
    const auto models = fixture();
    // Every type of the list (hidden models too), and the two without vehicles.
    EXPECT_EQ(model_list_types(models),
              road_names({"Apparel", "Car", "Dirtbike", "Sportbike", "Tires & Accessories"}));

    // The hidden Ducati drops out. Ural, whose type is empty, is still listed, so an empty type
    // string filters on no type at all.
    EXPECT_EQ(model_list_makes(models, "", default_show), road_names({"Honda", "Toyota", "Ural"}));
    // Only Honda has a visible Sportbike. Adding 0x100 in the next check brings the hidden Ducati
    // back.
    EXPECT_EQ(model_list_makes(models, "Sportbike", default_show), road_names({"Honda"}));
    EXPECT_EQ(model_list_makes(models, "Sportbike", default_show | 0x100), road_names({"Ducati", "Honda"}));
    EXPECT_EQ(model_list_makes(models, "sportbike", default_show), road_names({}));   // the type matches exactly
    EXPECT_TRUE(model_list_makes(models, "", 0).empty());                           // "Show" = 0: no makes
    // 0x80 alone keeps Honda, through its custom 2013-2016 entry, and Ural. It drops the
    // all-built-in Toyota.
    EXPECT_EQ(model_list_makes(models, "", 0x80), road_names({"Honda", "Ural"}));        // custom models only

    // A model's ranges are joined with "/", each written as its name plus the submodel when there
    // is one. So models[0] reads "CBR600RR/CBR600RR ABS", and models[1] stays a separate
    // "CBR600RR".
    EXPECT_EQ(model_texts(models, "Honda", "", default_show), road_names({"CBR600RR", "CBR600RR/CBR600RR ABS", "CRF450R"}));
    EXPECT_EQ(model_texts(models, "Honda", "Dirtbike", default_show), road_names({"CRF450R"}));
    // The "--" submodel adds nothing, so Toyota reads "Camry LE/Camry".
    EXPECT_EQ(model_texts(models, "Toyota", "", default_show), road_names({"Camry LE/Camry"}));
}

TEST(ModelRoad, ModelEntriesCarryYearsAndIdentity)
{
    const auto models = fixture();
    // The text "CBR600RR" matches only models[1], so the years come from its single range.
    auto entries = model_entries(models, "Honda", "CBR600RR", "", default_show);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].years, "2013-2016");
    // The entry's hash ties it back to its model, as find_model uses it.
    EXPECT_EQ(entries[0].hash, models[1].hash());
    EXPECT_FALSE(entries[0].builtin);
    entries = model_entries(models, "Honda", "CBR600RR/CBR600RR ABS", "", default_show);
    ASSERT_EQ(entries.size(), 1u);
    // Years are joined the same way as the model text, one first-last pair per range.
    EXPECT_EQ(entries[0].years, "2003-2006/2007-2012");
    EXPECT_TRUE(entries[0].builtin);

    // find_model returns a pointer into the given vector for a matching hash, and null for a hash
    // no model has.
    EXPECT_EQ(find_model(models, models[3].hash()), &models[3]);
    EXPECT_EQ(find_model(models, models[3].hash() + 1), nullptr);
}

TEST(ModelRoad, RangesSubmodelsAndYears)
{
    const auto models = fixture();
    const model& honda = models[0];
    EXPECT_EQ(range_names(honda), road_names({"CBR600RR"}));
    // Returns the index of the first range with exactly that name; a prefix such as "CBR" finds
    // nothing.
    EXPECT_EQ(first_range_named(honda, "CBR600RR"), range_index(0));
    EXPECT_EQ(first_range_named(honda, "CBR"), std::nullopt);
    // An empty submodel is offered as "All Submodels", sorted among the named ones.
    EXPECT_EQ(submodel_labels(honda, "CBR600RR"), road_names({"ABS", "All Submodels"}));
    EXPECT_EQ(find_submodel_range(honda, "CBR600RR", "ABS"), range_index(1));
    // "All Submodels" resolves to the range with the empty submodel, index 0 here.
    EXPECT_EQ(find_submodel_range(honda, "CBR600RR", "All Submodels"), range_index(0));
    EXPECT_EQ(find_submodel_range(honda, "CBR600RR", "SP"), std::nullopt);

    // "--" is no submodel either.
    const model& toyota = models[3];
    EXPECT_EQ(submodel_labels(toyota, "Camry"), road_names({"All Submodels", "LE"}));
    // For Toyota it resolves to index 1, the "--" range, so "--" counts as no submodel.
    EXPECT_EQ(find_submodel_range(toyota, "Camry", "All Submodels"), range_index(1));

    // Every year from first to last inclusive, as text: 2009-2012 gives four names.
    EXPECT_EQ(range_year_names({"X", "", 2009, 2012}), road_names({"2009", "2010", "2011", "2012"}));
    EXPECT_EQ(range_year_names({"X", "", 2015, 2015}), road_names({"2015"}));
    // A range whose last year comes before its first year gives no names.
    EXPECT_TRUE(range_year_names({"X", "", 2016, 2015}).empty());

    // leading_digits reads digits from the start and stops at the first other character, so
    // "2015-2016" gives 2015. Text with no leading digit gives 0, and a run beyond int's range
    // stops at 2147483647.
    const std::pair<const char*, int> numbers[] = {{"2015", 2015}, {"2015-2016", 2015}, {"", 0}, {"abc", 0},
                                                   {"07", 7},     {"99999999999", 2147483647}};
    for (const auto& [text, value] : numbers)
        EXPECT_EQ(leading_digits(text), value) << text;
}

TEST(ModelRoad, MakeTileMenuOffersShowAndHideAsTheModelsAre)
{
    auto models = fixture();
    using items = std::vector<wxString>;
    // Every Honda model is visible, so only Hide is offered. The hidden Ducati gets only Show.
    EXPECT_EQ(tile_menu_items(models, "Honda"), (items{"&Set Image", "&Delete Image", "&Hide"}));
    EXPECT_EQ(tile_menu_items(models, "Ducati"), (items{"&Set Image", "&Delete Image", "&Show"}));
    // Once one Honda model is hidden and others are not, both Show and Hide appear.
    models[1].hidden = true;
    EXPECT_EQ(tile_menu_items(models, "Honda"), (items{"&Set Image", "&Delete Image", "&Show", "&Hide"}));
    // A model text that is no make.
    EXPECT_EQ(tile_menu_items(models, "CBR600RR"), (items{"&Set Image", "&Delete Image"}));
}

TEST(ModelRoad, ADonorRecordFindsItsModelByMakeAndFirstRange)
{
    const auto models = fixture();
    recentbike bike;
    bike.vehicle.make = "Honda";
    bike.vehicle.ranges = {{"CBR600RR", "", 2003, 2006}};
    // A record matches on its make and the whole first range of its vehicle: name, submodel and
    // both years. models[0] starts with 2003-2006.
    EXPECT_EQ(find_recent_model(models, bike), &models[0]);
    // Only the first range counts, and every field of it.
    bike.vehicle.ranges = {{"CBR600RR", "ABS", 2007, 2012}};
    EXPECT_EQ(find_recent_model(models, bike), nullptr);
    bike.vehicle.ranges = {{"CBR600RR", "", 2003, 2007}};
    // A last year of 2007 instead of 2006 is enough to miss.
    EXPECT_EQ(find_recent_model(models, bike), nullptr);
    bike.vehicle.ranges = {{"CBR600RR", "", 2013, 2016}};
    EXPECT_EQ(find_recent_model(models, bike), &models[1]);
    bike.vehicle.make = "Yamaha";
    EXPECT_EQ(find_recent_model(models, bike), nullptr);
    // A vehicle with no ranges matches no model.
    bike.vehicle.ranges.clear();
    EXPECT_EQ(find_recent_model(models, bike), nullptr);
}
