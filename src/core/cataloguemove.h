#pragma once
// The one-time move of the older catalogue (settings keys "Models", "Parts"
// and "Tags") to the maker's server.
//
// Each time the older models are found, the whole settings tree is first
// exported to "Final PW Backup - Save this file.reg" on the Desktop, then the
// user is asked: Yes uploads the older models, part templates and lists and
// removes the three keys, No removes them without uploading, Ask me later
// keeps them and the older models serve until the next start.
#include "core/model.h"

#include <wx/string.h>

#include <functional>
#include <string>
#include <vector>

enum class catalogue_move_answer { yes, no, later };

// The answer of the question's dialog code: wxID_YES, wxID_NO, anything else later.
catalogue_move_answer catalogue_move_answer_of(int code);

// How the move talks to the user. The application installs forms that show
// the question and the progress on the GUI thread; tests script them.
struct catalogue_move_prompt {
    // The three-button question ("&Yes", "&No", "Ask me &later").
    std::function<catalogue_move_answer(const wxString& caption, const wxString& text)> ask;
    // Progress of the upload: value 0 to range; -1 when the upload has ended
    // (also when it failed).
    std::function<void(int value, int range)> progress;
};

// Replaces the prompt; an empty member falls back to the default: the answer
// "Ask me later" and no progress (the application installs the dialogs, see
// app/programsinks.h). Returns the previous prompt.
catalogue_move_prompt set_catalogue_move_prompt(catalogue_move_prompt prompt);

// The question's text.
wxString catalogue_move_question();

// Where the backup export goes: the Desktop folder and
// "Final PW Backup - Save this file.reg".
std::string catalogue_backup_path();

// Writes the whole settings tree to path as registry export text; 0 on
// success, 1 when the file could not be written.
int export_registry(const std::string& path);

// Offers the move for the older models and returns the models that are now
// cached: the older ones while the user postpones, else the server's.
// Called by get_models, one load at a time (the models' lock is taken only to keep
// the list, never while the seller is asked or the server answers).
std::vector<model> move_older_catalogue(std::vector<model> older);
