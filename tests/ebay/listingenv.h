#pragma once
// A test environment for the eBay listing calls: temporary settings with
// "eBay URL" pointing at the stand-in, and a recorder of the notices.
#include "core/settings.h"
#include "support/ebayreplies.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <string>

namespace listing_test {

struct ebay_env {
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    testing_support::notice_recorder notices;

    ebay_env() { write_registry_string(wxString::FromUTF8(standin.base_url()), "eBay URL"); }

    standin::server& server() { return standin.server(); }
    std::string fixture(const std::string& relative) const
    {
        return testing_support::ebay_reply(relative);
    }
    std::string cwd_file(const std::string& name) const { return testing_support::read_file(home.path() + "/cwd/" + name); }
    std::string write_temp(const std::string& name, const std::string& content) const
    {
        std::string path = home.path() + "/" + name;
        testing_support::write_file(path, content);
        return path;
    }
};

}
