/*
 * Records every call an upload makes to its GUI and services, so that tests can check what was
 * asked, chosen and printed. scripted_gui answers questions from a queue and keeps every question,
 * part request, category request and exit code under one mutex. upload_env makes a temporary home
 * and a local server, then points both the eBay and server address settings at that server. It
 * also stores an access token and a user name in those settings. services() hands out callbacks
 * that write into the env's own fields, so the env must outlive any upload built with them.
 */
#pragma once
// A listing upload against the stand-in: temporary settings pointing eBay and
// the maker's server at it, a valid eBay token, a scripted GUI that records
// what is asked and answers from a list, and recorded pauses and tags.
#include "core/runninguploads.h"
#include "core/settings.h"
#include "listing/listingupload.h"
#include "support/loopback.h"
#include "support/tempsettings.h"

#include <wx/defs.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace upload_test {

class scripted_gui : public upload_gui {
public:
    int ask(const upload_question& q) override
    {
        // The one mutex guards every recorded vector and the answer queue, and texts() takes it as
        // well.
        std::lock_guard lock(mutex);
        asked.push_back(q);
        // Each question is paired with the number of running uploads at that moment, one entry per
        // question.
        running_when_asked.push_back(running_uploads::count());
        // A question with only an OK button takes nothing from the answer queue.
        if (q.kind == upload_question::buttons::ok)
            return wxID_OK;
        // Once the scripted answers run out, a yes/no question gets No and any other question gets
        // Cancel.
        if (answers.empty())
            return q.kind == upload_question::buttons::yes_no ? wxID_NO : wxID_CANCEL;
        int a = answers.front();
        answers.pop_front();
        return a;
    }
    // Records nothing, so edits to a model are never seen by the test.
    bool edit_model(model&) override { return false; }
    std::optional<part> edit_part(std::uint64_t record) override
    {
        std::lock_guard lock(mutex);
        part_requests.push_back(record);
        // Every request for a part is refused after its record is noted.
        return std::nullopt;
    }
    std::optional<unsigned> choose_category(unsigned current, std::uint64_t) override
    {
        std::lock_guard lock(mutex);
        category_requests.push_back(current);
        // With category_answer left empty the choice is refused.
        return category_answer;
    }
    void end_process(int code) override
    {
        std::lock_guard lock(mutex);
        exits.push_back(code);
    }

    std::vector<std::string> texts() const
    {
        std::lock_guard lock(mutex);
        std::vector<std::string> out;
        for (const auto& q : asked)
            out.push_back(q.text);
        return out;
    }

    mutable std::mutex mutex;
    std::vector<upload_question> asked;
    // How many uploads were running as each question was asked.
    std::vector<std::size_t> running_when_asked;
    std::deque<int> answers;
    std::vector<int> exits;
    std::vector<std::uint64_t> part_requests;
    std::vector<unsigned> category_requests;
    std::optional<unsigned> category_answer;
};

struct upload_env {
    testing_support::temp_home home;
    testing_support::standin_fixture standin;
    testing_support::notice_recorder notices;
    // Shared so that the upload and the test hold the same recorder.
    std::shared_ptr<scripted_gui> gui = std::make_shared<scripted_gui>();
    std::vector<int> pauses;
    std::vector<inventory_tag> tags;
    std::vector<wxSize> tag_pictures;   // the size of each tag's picture (0 x 0: none)
    // The services' clock reads this field on each call, so a test can move time by assigning it.
    std::int64_t now = 1'800'000'000;

    upload_env()
    {
        write_registry_string(wxString::FromUTF8(standin.base_url()), "eBay URL");
        write_registry_string(wxString::FromUTF8(standin.base_url()), "Server URL");
        set_ebay_access_token("demo-token");
        write_registry_dword("eBay Access Token Expires At", 0x7fffffff);
        set_ebay_user("seller&co");
    }

    standin::server& server() { return standin.server(); }

    // Each lambda captures this, so copying or moving the env leaves them writing into the old
    // object.
    upload_services services()
    {
        upload_services s;
        s.pause = [this](int ms) { pauses.push_back(ms); };
        s.now = [this] { return now; };
        s.print_tag = [this](const inventory_tag& tag) {
            tags.push_back(tag);
            tag_pictures.push_back(tag.picture ? tag.picture->GetSize() : wxSize());
        };
        return s;
    }

    std::string write_picture(const std::string& name, const std::string& bytes) const
    {
        // Pictures are written straight into the temporary home, and the full path is returned for
        // the listing.
        std::string path = home.path() + "/" + name;
        testing_support::write_file(path, bytes);
        return path;
    }
};

}
