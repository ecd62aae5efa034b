/*
 * Sets up fakes for one test and restores the earlier ones when it goes out of scope. The
 * constructor copies the shipped layouts into a program folder under a temporary home, registers a
 * printing factory that builds fake_printing objects over a shared printing_state, and registers
 * prompt callbacks that append to a shared prompt_log. Tests change printing_state fields to steer
 * the next print, then read back jobs, connections, messages, alerts and opened pages. The
 * destructor puts back the saved prompts, factory and program folder.
 */
#pragma once
// A test environment for tag printing: temporary settings, a program folder
// holding the shipped label layouts, a recording printing system in place of
// CUPS and recording prompts in place of the message boxes.
#include "platform/labelprinters.h"
#include "platform/programfolder.h"
#include "settings/labelprompts.h"
#include "support/tempsettings.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace label_test {

// One recorded print: the document as printed and the chosen printer's name.
struct printed {
    label::document label;
    std::string printer;
};

// What the fake printing system knows and did.
struct printing_state {
    bool reachable = true;
    // A label printer and a default office printer; the last field marks the default, and tests
    // expect jobs to go to LabelWriter.
    std::vector<label::destination> destinations{{"LabelWriter", "DYMO LabelWriter 450", "", false},
                                                 {"Office", "HP LaserJet", "", true}};
    // Empty disables it; otherwise any object whose text equals it makes print throw.
    std::string fail_printing;   // a location or stock number whose print fails
    // Counts only factory calls that returned a printing system.
    int connections = 0;
    std::vector<printed> jobs;
};

class fake_printing : public label::printing_system {
public:
    explicit fake_printing(std::shared_ptr<printing_state> s) : state_(std::move(s)) {}
    std::vector<label::destination> label_printers() override
    {
        // Filtering goes through the real choose_label_printers, so tests exercise its choice.
        return label::choose_label_printers(state_->destinations);
    }
    void print(const label::document& tag, const label::destination& printer) override
    {
        // Every object is checked before the job is recorded, so a failing tag leaves no job.
        for (const label::object& o : tag.objects()) {
            if (!state_->fail_printing.empty() && o.text == state_->fail_printing)
                throw label::error("The printer is out of labels.", "Printer error");
        }
        state_->jobs.push_back({tag, printer.name});
    }

private:
    std::shared_ptr<printing_state> state_;
};

struct prompt_log {
    std::vector<std::pair<std::string, std::string>> messages;   // text, caption
    std::vector<std::pair<std::string, bool>> alerts;            // text, with "Do not show again"
    std::vector<std::string> opened;
    bool choose_do_not_show = false;
};

struct label_env {
    testing_support::temp_home home;
    std::string folder = home.path() + "/program";
    std::shared_ptr<printing_state> printing = std::make_shared<printing_state>();
    std::shared_ptr<prompt_log> prompts = std::make_shared<prompt_log>();
    label::printing_system_factory old_factory;
    label_prompts old_prompts;

    label_env()
    {
        std::filesystem::create_directories(folder);
        for (const auto& entry : std::filesystem::directory_iterator(PARTWRIGHT_LABELS_DIR))
            std::filesystem::copy_file(entry.path(), folder + "/" + entry.path().filename().string());
        platform::set_program_folder_for_tests(folder);
        // An unreachable state throws before counting; each successful call builds a new fake over
        // the same shared state.
        old_factory = label::set_printing_system_factory([s = printing]() -> std::unique_ptr<label::printing_system> {
            if (!s->reachable)
                throw label::unavailable("The printing system (CUPS) is not running on this computer.", "Printer error");
            ++s->connections;
            return std::make_unique<fake_printing>(s);
        });
        auto log = prompts;
        old_prompts = set_label_prompts(
            {[log](const wxString& text, const wxString& caption) {
                 log->messages.emplace_back(text.utf8_string(), caption.utf8_string());
             },
             [log](const wxString& text, bool do_not_show) {
                 log->alerts.emplace_back(text.utf8_string(), do_not_show);
                 // Returns true, the "Do not show again" answer, only when the box was offered and
                 // the test chose it.
                 return do_not_show && log->choose_do_not_show;
             },
             [log](const wxString& url) { log->opened.push_back(url.utf8_string()); }});
    }
    ~label_env()
    {
        set_label_prompts(old_prompts);
        label::set_printing_system_factory(old_factory);
        platform::set_program_folder_for_tests({});
    }

    // The text of the first object of that name in a printed label.
    static std::string text_of(const label::document& d, const std::string& name)
    {
        for (const label::object& o : d.objects()) {
            if (o.name == name)
                return o.text;
        }
        // A missing name gives this marker rather than "", so an empty expectation also proves the
        // object exists.
        return "(no such object)";
    }
    std::vector<std::string> message_texts() const
    {
        std::vector<std::string> out;
        for (const auto& m : prompts->messages)
            out.push_back(m.first);
        return out;
    }
};

}
