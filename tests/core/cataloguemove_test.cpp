/*
 * Tests moving an older catalogue, held under the Models, Parts and Tags settings keys, onto the
 * server. seed_older_catalogue writes that layout, and scripted_prompt replaces the move prompt
 * with a fixed answer while recording the question, the progress values and whether the backup
 * file existed when the question was asked. get_models starts the move: it writes the backup and
 * asks, then acts on the answer. On yes it posts the models, the parts and the three lists,
 * removes the keys and loads from the server. On no it removes the keys without posting, and on
 * later it keeps the keys and serves the older models.
 */
#include "catalogue_env.h"

#include "core/cataloguestores.h"
#include "core/modeljson.h"
#include "core/modelstore.h"
#include "core/oldmodels.h"
#include "core/oldparts.h"
#include "core/partjson.h"
#include "core/partstore.h"
#include "core/tagjson.h"
#include "core/taglists.h"
#include "platform/settingsstore.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

void text(const char* key, const char* name, const char* value)
{
    // The argument order differs from write_registry_string's: key and value name come first here,
    // and the value is passed second there.
    write_registry_string(key, wxString::FromUTF8(value), name);
}

// An older catalogue as earlier versions left it: two models, a part
// template and a list of each kind.
void seed_older_catalogue()
{
    // "0 Model" is model 0's first range and "01 Model" its range 1. Builtin and Hidden are
    // dwords. Tags use the prefixes C (conditions), T (tags) and D (damages).
    text("Models", "0 Make", "Honda");
    text("Models", "0 Search", "cbr");
    text("Models", "0 Title", "Honda CBR");
    text("Models", "0 Model", "CBR600RR");
    text("Models", "0 Years", "05-09");
    text("Models", "01 Model", "CBR1000RR");
    text("Models", "01 Submodel", "SP");
    text("Models", "01 Years", "2008");
    text("Models", "1 Make", "Yamaha");
    text("Models", "1 Title", "Yamaha R6");
    write_registry_dword("Models", "1 Builtin", 0);
    write_registry_dword("Models", "1 Hidden", 1);
    text("Models", "1 Model", "YZF-R6");
    text("Models", "1 Years", "98-02");
    text("Parts", "0:Title", "Fuel Tank");
    text("Tags", "C0:Title", "Good");
    text("Tags", "C1:Title", "Fair");
    text("Tags", "T0:Title", "OEM");
    text("Tags", "D0:Title", "Scratched");
}

// The question callback records the caption and text, and snapshots the backup file at the moment
// of asking; that snapshot is how the tests prove the backup is written before the question.
struct scripted_prompt {
    explicit scripted_prompt(catalogue_move_answer a) : answer(a) {}
    catalogue_move_answer answer;
    std::vector<int> progress;
    int questions = 0;
    bool backup_existed = false;
    std::string backup_text;
    wxString caption;
    wxString question;

    void install()
    {
        // Both callbacks capture this, so the prompt object must stay alive for as long as
        // get_models can run the move.
        set_catalogue_move_prompt({[this](const wxString& c, const wxString& q) {
                                       ++questions;
                                       caption = c;
                                       question = q;
                                       backup_existed = std::filesystem::exists(catalogue_backup_path());
                                       backup_text = testing_support::read_file(catalogue_backup_path());
                                       return answer;
                                   },
                                   [this](int value, int range) {
                                       // Every progress report must use a range of 5; the values
                                       // are kept in order for comparison.
                                       EXPECT_EQ(range, 5);
                                       progress.push_back(value);
                                   }});
    }
};

bool older_keys_present()
{
    return platform::reg_key_exists("Models") || platform::reg_key_exists("Parts") || platform::reg_key_exists("Tags");
}

}

TEST(OlderCatalogue, YearsAreDecimal)
{
    const struct {
        const char* text;
        int first;
        int last;
    } rows[] = {
        {"5-9", 2005, 2009},   {"05-09", 2005, 2009}, {"08-09", 2008, 2009}, {"98", 1998, 1998},
        {"2003", 2003, 2003},  {"", 2000, 2000},      {"98-02", 1998, 2002}, {"1999-2004", 1999, 2004},
        {" 69- 70", 2069, 1970}, {"70-0", 1970, 1970}, {"abc", 2000, 2000},   {"2005 - 2009", 2005, 2005},
        {"99999999999-3", 2000, 2000},
    };
    // Two-digit years in these rows split at 70: "69" becomes 2069 and "70" becomes 1970, while
    // "08" is decimal 2008. Empty, unreadable or overflowing text gives 2000-2000. A last year of
    // 0, or the spaced "2005 - 2009", reads as the first year only. First after last (2069, 1970)
    // is kept as read.
    for (const auto& r : rows)
        EXPECT_EQ(read_old_years(r.text), std::make_pair(r.first, r.last)) << '"' << r.text << '"';
}

TEST(OlderCatalogue, ReadsModelsWithTheirRanges)
{
    testing_support::temp_home home;
    seed_older_catalogue();
    // Texts round-trip exactly, a literal backslash-n included.
    text("Models", "0 Store Category", "Dirt\\nBikes\nand more");
    // Model 2 has a Make and Years but no Model, so it still counts as a model but has no ranges
    // (3 models, the last one empty).
    text("Models", "2 Make", "KTM");
    text("Models", "2 Years", "ignored without a model");
    auto models = read_registry_models();
    ASSERT_EQ(models.size(), 3u);
    const model& honda = models[0];
    EXPECT_EQ(honda.make, "Honda");
    EXPECT_EQ(honda.keywords, "cbr");
    EXPECT_EQ(honda.title, "Honda CBR");
    EXPECT_EQ(honda.store_category, "Dirt\\nBikes\nand more");
    EXPECT_TRUE(honda.builtin);   // absent = builtin
    EXPECT_FALSE(honda.hidden);
    ASSERT_EQ(honda.ranges.size(), 2u);
    EXPECT_EQ(honda.ranges[0].name, "CBR600RR");
    EXPECT_EQ(honda.ranges[0].submodel, "");
    // years_text joins the ranges with "/" and writes a one-year range as that single year:
    // "2005-2009/2008".
    EXPECT_EQ(honda.years_text(), "2005-2009/2008");
    EXPECT_EQ(honda.ranges[1].submodel, "SP");
    const model& yamaha = models[1];
    EXPECT_FALSE(yamaha.builtin);
    EXPECT_TRUE(yamaha.hidden);
    EXPECT_EQ(yamaha.years_text(), "1998-2002");
    EXPECT_TRUE(models[2].ranges.empty());
}

TEST(OlderCatalogue, AskMeLaterKeepsTheKeysAndServesTheOlderModels)
{
    catalogue_env env;
    seed_older_catalogue();
    scripted_prompt prompt{catalogue_move_answer::later};
    prompt.install();

    // The first call writes the backup, asks once and serves the two models from the keys. It
    // sends nothing to the server and shows no progress.
    auto models = get_models();
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(models[0].make, "Honda");
    EXPECT_EQ(prompt.questions, 1);
    EXPECT_EQ(prompt.caption, "Partwright");
    EXPECT_TRUE(prompt.question.StartsWith("Welcome to Partwright 3.0"));
    // The backup was written before the question, with the older catalogue in it.
    EXPECT_TRUE(prompt.backup_existed);
    // rfind with position 0 matches only at the start, so this checks that the backup begins with
    // the registry-export header.
    EXPECT_EQ(prompt.backup_text.rfind("Windows Registry Editor Version 5.00", 0), 0u);
    EXPECT_NE(prompt.backup_text.find("\"0 Make\"=\"Honda\""), std::string::npos);
    EXPECT_EQ(std::filesystem::status(catalogue_backup_path()).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::none);
    EXPECT_TRUE(platform::reg_key_exists("Models"));
    EXPECT_TRUE(platform::reg_key_exists("Parts"));
    EXPECT_TRUE(platform::reg_key_exists("Tags"));
    EXPECT_TRUE(prompt.progress.empty());
    EXPECT_TRUE(env.standin.server().received().empty());

    // Cached for this run; the next start (an emptied cache) asks again.
    get_models();
    EXPECT_EQ(prompt.questions, 1);
    // reset_database acts as the next start. The backup is removed so that backup_existed on the
    // second question proves it was written again.
    reset_database();
    std::filesystem::remove(catalogue_backup_path());
    EXPECT_EQ(get_models().size(), 2u);
    EXPECT_EQ(prompt.questions, 2);
    EXPECT_TRUE(prompt.backup_existed);
    EXPECT_TRUE(env.standin.server().received().empty());
}

TEST(OlderCatalogue, YesUploadsThenRemovesTheKeys)
{
    catalogue_env env;
    env.seed_token();
    seed_older_catalogue();
    const auto older = read_registry_models();
    const auto conditions = read_registry_tags("C");
    const auto older_parts = read_registry_parts();
    scripted_prompt prompt{catalogue_move_answer::yes};
    prompt.install();

    auto models = get_models();
    EXPECT_TRUE(prompt.backup_existed);
    // One value before the first upload, one after each of the five uploads (0..5), then -1 to
    // close the window.
    EXPECT_EQ(prompt.progress, (std::vector<int>{0, 1, 2, 3, 4, 5, -1}));
    EXPECT_FALSE(older_keys_present());

    // Models first, then the part templates, then the three lists, then the
    // models are loaded from the server.
    auto all = env.standin.server().received();
    std::vector<std::string> order;
    for (const auto& r : all)
        order.push_back(r.method + " " + r.path);
    EXPECT_EQ(order, (std::vector<std::string>{"POST /models.json", "POST /parts.json", "POST /conditions.json",
                                               "POST /damages.json", "POST /tags.json", "GET /models.json"}));
    // Each upload body is compared with the writer's output for values read from the keys before
    // the move. The token comes from seed_token.
    EXPECT_EQ(all[0].files.at("models"), write_models_json(older));
    EXPECT_EQ(all[0].files.at("token"), "seller-token");
    EXPECT_EQ(all[1].files.at("part"), write_part_json(older_parts[0], 0));
    EXPECT_EQ(all[2].files.at("conditions"), write_tag_list_json(conditions));
    EXPECT_EQ(read_tag_list_json(all[4].files.at("tags"))[0].title, "OEM");
    // The server now holds the moved models.
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(models[1].make, "Yamaha");
    EXPECT_EQ(models[1].years_text(), "1998-2002");
    EXPECT_EQ(get_conditions().size(), 2u);
    EXPECT_EQ(get_conditions()[0].title, "Fair");
    auto parts = get_parts(false);
    EXPECT_NE(find_part(*parts, older_parts[0].hash()), nullptr);
}

TEST(OlderCatalogue, NoRemovesTheKeysWithoutUploading)
{
    catalogue_env env;
    seed_older_catalogue();
    scripted_prompt prompt{catalogue_move_answer::no};
    prompt.install();
    auto models = get_models();
    EXPECT_TRUE(prompt.backup_existed);
    EXPECT_FALSE(older_keys_present());
    EXPECT_TRUE(prompt.progress.empty());
    auto all = env.standin.server().received();
    // On no, the only request is the model load; 10 or more models can only have come from the
    // server's own catalogue.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].method + " " + all[0].path, "GET /models.json");
    EXPECT_GE(models.size(), 10u);   // the server's catalogue
    EXPECT_EQ(prompt.questions, 1);
    EXPECT_EQ(get_models().size(), models.size());
    EXPECT_EQ(prompt.questions, 1);
}

TEST(OlderCatalogue, RefusedListUploadStopsBeforeTheKeysGo)
{
    catalogue_env env;
    seed_older_catalogue();
    scripted_prompt prompt{catalogue_move_answer::yes};
    prompt.install();
    // The damages upload returns status 200 with body "denied". The move treats it as a failure,
    // and the body ends the error text.
    env.standin.server().script("POST", "/damages.json", {200, "denied", "text/plain", {}, 1});
    try {
        get_models();
        FAIL() << "the refused upload must reach the caller";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Failed to save damages: denied");
    }
    // The progress window closed; the keys (the refused list included) and the
    // backup stay for the next try.
    EXPECT_EQ(prompt.progress, (std::vector<int>{0, 1, 2, 3, -1}));
    EXPECT_TRUE(platform::reg_key_exists("Models"));
    EXPECT_TRUE(platform::reg_key_exists("Parts"));
    EXPECT_FALSE(read_registry_tags("D").empty());
    EXPECT_TRUE(std::filesystem::exists(catalogue_backup_path()));
}
