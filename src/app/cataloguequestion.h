#pragma once
// The older-catalogue question as the running program asks it: on the GUI
// thread as a message box, from any other thread through a worker request to
// the main window (no window, or the window gone: "Ask me later").
#include "core/cataloguemove.h"

catalogue_move_answer ask_catalogue_move(const wxString& caption, const wxString& text);

// Installs ask_catalogue_move as the catalogue move's question.
void install_catalogue_move_question();
