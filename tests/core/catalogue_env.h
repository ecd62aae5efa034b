#pragma once
// A temporary settings folder with the stand-in as the maker's server, empty
// catalogue caches and recorded notices, for the catalogue store tests.
#include "core/cataloguemove.h"
#include "core/cataloguereset.h"
#include "core/settings.h"
#include "core/users.h"
#include "core/vehicles.h"
#include "support/loopback.h"
#include "support/threadhold.h"
#include "support/tempsettings.h"

#include <atomic>
#include <string>
#include <vector>

struct catalogue_env {
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    testing_support::notice_recorder notices;

    catalogue_env()
    {
        point_at(standin.base_url());
        clean();
    }
    ~catalogue_env() { clean(); }

    static void point_at(const std::string& url) { write_registry_string(wxString::FromUTF8(url), "Server URL"); }

    static void clean()
    {
        reset_database();
        reset_vehicles_for_tests();
        reset_users_for_tests();
        set_catalogue_move_prompt({});
    }

    // Requests the stand-in received for a path with a method.
    std::vector<standin::recorded_request> received(const std::string& method, const std::string& path)
    {
        std::vector<standin::recorded_request> out;
        for (auto& r : standin.server().received(path))
            if (r.method == method)
                out.push_back(std::move(r));
        return out;
    }

    void seed_token()
    {
        set_ebay_access_token("seller-token");
        write_registry_dword("eBay Access Token Expires At", 2000000000);
    }
};

// The access token as the saves read it, the first reading held until
// release: a save held in its token renewal. The usual source comes back at
// the end.
struct held_token_renewal {
    testing_support::thread_hold hold;
    std::atomic<int> asked{0};

    held_token_renewal()
    {
        set_access_token_source([this]() -> wxString {
            if (asked++ == 0)
                hold.wait();
            return "seller-token";
        });
    }
    ~held_token_renewal()
    {
        hold.release();
        set_access_token_source({});
    }
};
