#pragma once
// What the lower layers reach through replaceable sinks, installed once at
// start: notices become message boxes (guinotices.h), the catalogue move
// asks and shows its progress in dialogs, the access token is renewed
// through eBay when it has expired, and a template save looks up the eBay
// store categories; a request started on the GUI thread is refused and
// logged (guithreadrefusal.h). GUI thread, before the first window.
void install_program_sinks();
