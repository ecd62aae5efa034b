/*
 * Runs the one-time move of the older catalogue. The installed prompt lives in a locked store;
 * current_prompt copies it and fills any empty member with a default, so the move never calls an
 * empty function. move_older_catalogue exports a backup, asks the question, and then either keeps
 * the older models cached or uploads them (on Yes), deletes the three older keys, resets the
 * caches and caches the server's models instead.
 */
#include "core/cataloguemove.h"

#include "core/cataloguereset.h"
#include "core/cataloguestores.h"
#include "core/modelstore.h"
#include "core/partstore.h"
#include "core/settingkeys.h"
#include "core/taglists.h"
#include "platform/guarded.h"
#include "platform/knownfolders.h"
#include "platform/settingsstore.h"


#include <memory>
#include <utility>

namespace {

// One step for each of the five saves in upload_older_catalogue, so progress runs 0 to 5.
const int upload_steps = 5;

// Never destroyed: an upload may still ask while the process ends.
guarded<catalogue_move_prompt>& installed_prompt()
{
    static auto* p = new guarded<catalogue_move_prompt>;
    return *p;
}

catalogue_move_prompt current_prompt()
{
    // Copied so that the lock is not held while the user is asked or the upload runs.
    catalogue_move_prompt p = installed_prompt().copy();
    if (!p.ask)
        p.ask = [](const wxString&, const wxString&) { return catalogue_move_answer::later; };
    if (!p.progress)
        p.progress = [](int, int) {};
    return p;
}

// Closes the progress display however the upload ends.
struct progress_window {
    const catalogue_move_prompt& prompt;
    explicit progress_window(const catalogue_move_prompt& p) : prompt(p) { prompt.progress(0, upload_steps); }
    // Runs on every exit, including when a save throws, so the display always gets -1.
    ~progress_window() { prompt.progress(-1, upload_steps); }
    void step(int value) { prompt.progress(value, upload_steps); }
};

void upload_older_catalogue(const std::vector<model>& older, const catalogue_move_prompt& prompt)
{
    progress_window progress(prompt);
    save_models(older, false);
    progress.step(1);
    upload_older_parts();
    progress.step(2);
    save_conditions(get_conditions());
    progress.step(3);
    save_damages(get_damages());
    progress.step(4);
    save_tags(get_tags());
    progress.step(5);
}

}

catalogue_move_answer catalogue_move_answer_of(int code)
{
    switch (code) {
    case wxID_YES:
        return catalogue_move_answer::yes;
    case wxID_NO:
        return catalogue_move_answer::no;
    default:
        return catalogue_move_answer::later;
    }
}

catalogue_move_prompt set_catalogue_move_prompt(catalogue_move_prompt prompt)
{
    // After the swap the store holds the new prompt and the parameter holds the previous one,
    // which is returned.
    std::swap(prompt, *installed_prompt().locked());
    return prompt;
}

wxString catalogue_move_question()
{
    return "Welcome to Partwright 3.0\n\nDo you want to import the changes you may have made to vehicles, parts, "
           "and conditions into Partwright 3.0 ? If you have Partwright installed on more than one computer, "
           "select yes only on one computer. This may take a few minutes.";
}

std::string catalogue_backup_path()
{
    const std::string desktop = platform::desktop_folder();
    // Creates the Desktop folder if it is missing, so the export has somewhere to write.
    platform::create_folders(desktop);
    return platform::join_path(desktop, "Final PW Backup - Save this file.reg");
}

int export_registry(const std::string& path)
{
    try {
        platform::reg_export(path);
        return 0;
    } catch (const std::exception&) {
        return 1;
    }
}

std::vector<model> move_older_catalogue(std::vector<model> older)
{
    // The export's result is not checked: the question is asked either way.
    export_registry(catalogue_backup_path());
    const catalogue_move_prompt prompt = current_prompt();
    const catalogue_move_answer answer = prompt.ask("Partwright", catalogue_move_question());
    // The older models are stored as read, so later loads use them; the older keys stay for the
    // next start.
    if (answer == catalogue_move_answer::later) {
        auto models = model_store().locked();
        *models = {std::move(older), true};
        return models->list;
    }
    if (answer == catalogue_move_answer::yes)
        upload_older_catalogue(older, prompt);
    // Reached on both Yes and No.
    platform::reg_delete_key(setting::old_models_key);
    platform::reg_delete_key(setting::old_parts_key);
    platform::reg_delete_key(setting::old_tags_key);
    // Empties the caches and bumps the reset count before the server's models are downloaded.
    reset_database();
    std::vector<model> downloaded = download_models();
    // The lock is taken only after the download has returned.
    auto models = model_store().locked();
    *models = {std::move(downloaded), true};
    return models->list;
}
