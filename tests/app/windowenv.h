#pragma once
// What a test that opens the main window needs: a settings folder of its own
// and the stand-in as the maker's server (the window starts its downloads).
#include "core/partstore.h"
#include "core/settings.h"
#include "core/users.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

struct window_env {
    testing_support::temp_home home;
    testing_support::standin_fixture standin;

    window_env() { write_registry_string(wxString::FromUTF8(standin.base_url()), "Server URL"); }
    // The downloads the window started end before the stand-in stops.
    ~window_env()
    {
        reset_users_for_tests();
        reset_parts_for_tests();
    }
};
