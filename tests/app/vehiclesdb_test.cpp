// The vehicles-database road walked over a small database, without a display.
#include "app/vehiclesdb.h"

#include <gtest/gtest.h>

namespace {

using json = nlohmann::json;

json vehicle(const char* title, const char* keywords)
{
    return {{"title", title}, {"keywords", keywords}};
}

// "CR" serves Cruisers and Choppers; "S" Sportbikes. Odd levels are mixed in.
json db_fixture()
{
    json db;
    db["CR"]["2020"]["Harley-Davidson"]["Sportster"]["Custom"] = vehicle("HD Sportster Custom", "xl custom");
    db["CR"]["2020"]["Harley-Davidson"]["Sportster"]["Roadster"] = vehicle("HD Sportster Roadster", "xl roadster");
    db["CR"]["2021"]["Honda"]["Shadow"][""] = vehicle("Honda Shadow", "shadow");
    db["R"]["2021"]["Custom Chopper Co"]["Bobber"]["--"] = vehicle("Bobber", "bobber");
    db["S"]["2021"]["Honda"]["CBR600RR"][""] = vehicle("Honda CBR600RR", "cbr");
    db["S"]["2021"]["Honda"]["CBR600RR"]["ABS"] = vehicle("Honda CBR600RR ABS", "cbr abs");
    db["S"]["2021"]["Honda"]["CB1000R"] = json::object();   // a model without submodel entries
    db["S"]["2021"]["Honda"]["Grom"][""] = vehicle("Honda Grom", "grom");
    db["S"]["2021"]["Yamaha"] = "not an object";
    db["S"]["2020"]["Suzuki"]["GSX-R750"]["--"] = {{"title", 7}};
    db["S"]["2020"]["Suzuki"]["SV650"]["X"] = json::object();   // title and keywords missing
    db["S"]["1999"] = json::array();
    db["X"] = 12;
    return db;
}

std::set<wxString> db_names(std::initializer_list<const char*> list)
{
    std::set<wxString> out;
    for (const char* n : list)
        out.insert(wxString::FromUTF8(n));
    return out;
}

}

TEST(VehiclesDatabase, KeysMatchWhenTheyContainTheCode)
{
    EXPECT_TRUE(vehicles_key_matches("CR", 'C'));
    EXPECT_TRUE(vehicles_key_matches("CR", 'R'));   // the second letter counts as well as the first
    EXPECT_TRUE(vehicles_key_matches("S", 'S'));
    EXPECT_FALSE(vehicles_key_matches("CR", 'S'));
    EXPECT_FALSE(vehicles_key_matches("", 'S'));
    EXPECT_FALSE(vehicles_key_matches("S", 0));   // a type without code matches nothing
}

TEST(VehiclesDatabase, YearsMakesAndModelsPerType)
{
    const json db = db_fixture();
    EXPECT_EQ(database_years(db, 'C'), db_names({"2020", "2021"}));
    EXPECT_EQ(database_years(db, 'R'), db_names({"2020", "2021"}));   // "CR" and "R"
    EXPECT_EQ(database_years(db, 'S'), db_names({"1999", "2020", "2021"}));
    EXPECT_TRUE(database_years(db, 'A').empty());
    EXPECT_TRUE(database_years(db, 0).empty());

    EXPECT_EQ(database_makes(db, 'R', 2021), db_names({"Custom Chopper Co", "Honda"}));
    EXPECT_EQ(database_makes(db, 'C', 2021), db_names({"Honda"}));
    EXPECT_EQ(database_makes(db, 'S', 2021), db_names({"Honda", "Yamaha"}));
    EXPECT_TRUE(database_makes(db, 'S', 1999).empty());   // a year that is no object
    EXPECT_TRUE(database_makes(db, 'S', 2005).empty());

    EXPECT_EQ(database_models(db, 'S', 2021, "Honda"), db_names({"CB1000R", "CBR600RR", "Grom"}));
    EXPECT_TRUE(database_models(db, 'S', 2021, "Yamaha").empty());   // a make that is no object
    EXPECT_TRUE(database_models(db, 'S', 2021, "Ducati").empty());
    EXPECT_TRUE(database_years(json(nullptr), 'S').empty());
}

TEST(VehiclesDatabase, SubmodelsNameTheEmptyKeyDashes)
{
    const json db = db_fixture();
    EXPECT_EQ(database_submodels(db, 'S', 2021, "Honda", "CBR600RR"), db_names({"--", "ABS"}));
    EXPECT_EQ(database_submodels(db, 'S', 2021, "Honda", "Grom"), db_names({"--"}));
    EXPECT_TRUE(database_submodels(db, 'S', 2021, "Honda", "CB1000R").empty());
    EXPECT_EQ(database_submodels(db, 'C', 2020, "Harley-Davidson", "Sportster"), db_names({"Custom", "Roadster"}));
}

TEST(VehiclesDatabase, TheChosenSubmodelGivesTitleKeywordsAndSubmodel)
{
    const json db = db_fixture();
    struct row {
        char code;
        int year;
        const char* make;
        const char* model;
        const char* value;
        const char* title;
        const char* keywords;
        const char* submodel;
    };
    const row rows[] = {
        {'S', 2021, "Honda", "CBR600RR", "ABS", "Honda CBR600RR ABS", "cbr abs", "ABS"},
        // "--" is the empty key: its title, and no submodel.
        {'S', 2021, "Honda", "CBR600RR", "--", "Honda CBR600RR", "cbr", ""},
        {'S', 2021, "Honda", "Grom", "--", "Honda Grom", "grom", ""},
        // A database that spells the empty submodel "--" itself.
        {'R', 2021, "Custom Chopper Co", "Bobber", "--", "Bobber", "bobber", ""},
        // "All Submodels": the first submodel entry's words, no submodel.
        {'C', 2020, "Harley-Davidson", "Sportster", "All Submodels", "HD Sportster Custom", "xl custom", ""},
        {'S', 2021, "Honda", "CB1000R", "All Submodels", "", "", ""},
        // Missing words are empty; an unknown submodel finds nothing.
        {'S', 2020, "Suzuki", "SV650", "X", "", "", "X"},
        {'S', 2021, "Honda", "CBR600RR", "SP", "", "", ""},
    };
    for (const auto& r : rows) {
        const auto v = find_database_vehicle(db, r.code, r.year, r.make, r.model, r.value);
        EXPECT_EQ(v.title, r.title) << r.model << " / " << r.value;
        EXPECT_EQ(v.keywords, r.keywords) << r.model << " / " << r.value;
        EXPECT_EQ(v.submodel, r.submodel) << r.model << " / " << r.value;
    }
    // A title of another kind than text is the reader's type error.
    EXPECT_THROW(find_database_vehicle(db, 'S', 2020, "Suzuki", "GSX-R750", "--"), json::type_error);
}

TEST(VehiclesDatabase, AllSubmodelsTakesTheLastMatchingEntry)
{
    json db;
    db["C"]["2020"]["Honda"]["Rebel"]["300"] = vehicle("Rebel 300 (C)", "c");
    db["CR"]["2020"]["Honda"]["Rebel"]["500"] = vehicle("Rebel 500 (CR)", "cr");
    const auto all = find_database_vehicle(db, 'C', 2020, "Honda", "Rebel", "All Submodels");
    EXPECT_EQ(all.title, "Rebel 500 (CR)");
    // A named submodel stops at the first entry that holds it.
    db["CR"]["2020"]["Honda"]["Rebel"]["300"] = vehicle("Rebel 300 (CR)", "cr");
    EXPECT_EQ(find_database_vehicle(db, 'C', 2020, "Honda", "Rebel", "300").title, "Rebel 300 (C)");
}
