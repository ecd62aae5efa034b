#pragma once
// "Change lister" of the companion-service mode: another lister signs in
// without a restart. The credentials stay in memory only.
#include <functional>

// Runs sign_in, which asks for and checks new credentials and stores them in
// memory. When sign_in gives up (a cancelled or empty prompt), the lister
// signed in before is put back and close is called, a normal close of the
// main window (with its questions) that ends the program; the credentials,
// held in memory only, end with it. When sign_in throws (its check request
// could not be made), the lister signed in before is put back and the
// exception goes on to the caller. Returns what sign_in returned. Any thread but the GUI thread when
// sign_in sends its check request from the calling thread.
bool change_lister(const std::function<bool()>& sign_in, const std::function<void()>& close);
