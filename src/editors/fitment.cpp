/*
 * Looks up which vehicles a set of manufacturer part numbers fits, and shows the answer in three
 * ways: a blocking lookup, an off-thread form that calls back on the GUI thread, and, built on
 * that form, the "Fits:" count on a button and the Fitment list dialog. Every path first checks a
 * process-wide cache keyed by the exact set of numbers. The cache sits behind a lock because
 * lookups run on worker threads. A lookup builds a "/lookup-mpn/" query, sends it, reads the JSON
 * array into sorted rows, each once, and caches them only after reading succeeded. The button
 * count intersects the rows of several sets, and a ticket on each button lets a newer call drop
 * the answers of older ones.
 */
#include "editors/fitment.h"

#include "core/jsonread.h"
#include "core/model.h"
#include "core/serverrequest.h"
#include "core/textutil.h"
#include "platform/guarded.h"
#include "platform/httprequest.h"
#include "platform/noanswerwords.h"
#include "platform/notices.h"
#include "platform/offthread.h"
#include "platform/outages.h"

#include <nlohmann/json.hpp>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <wx/clntdata.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <iterator>
#include <map>

namespace {

// The rows of every set answered so far. Only whole row sets enter it.
using fitment_cache = guarded<std::map<std::set<wxString>, std::set<fitmentrow>>>;

// A function-local static, so the cache is built on first use and shared by every thread that runs
// a lookup.
fitment_cache& cache()
{
    static fitment_cache c;
    return c;
}

void show_failure(const std::string& text, const char* caption)
{
    platform::notice n;
    n.text = text;
    n.caption = caption;
    // Only the caption tells the two kinds apart: a refused request passes "Message" and gets a
    // plain notice, while an exception passes "Exception" and gets the error icon.
    n.error_icon = caption != std::string("Message");
    platform::show_notice(std::move(n));
}

}

std::string fitment_query(const std::set<wxString>& mpns)
{
    std::string query;
    for (const wxString& mpn : mpns) {
        // The first number opens the query with "?" and every later one joins with "&", so the set
        // {A, B} gives "?mpn=A&mpn=B".
        query += query.empty() ? "?" : "&";
        query += "mpn=" + url_encode(mpn.utf8_string());
    }
    return query;
}

std::set<fitmentrow> read_fitment_rows(const nlohmann::json& reply)
{
    std::set<fitmentrow> rows;
    for (const nlohmann::json& element : jsonread::array(reply, "The vehicles of the part numbers")) {
        const nlohmann::json& o = jsonread::object(element, "the vehicles of the part numbers");
        fitmentrow row;
        row.type = jsonread::text(o, "type").utf8_string();
        const nlohmann::json& year = jsonread::member(o, "year");
        // A year that is not a JSON integer becomes -1 here, so a string, a fraction or null fails
        // the range check below just as a negative year does.
        const std::int64_t number = year.is_number_integer() ? year.get<std::int64_t>() : -1;
        if (number < 0 || number > last_model_year || !is_model_year(static_cast<int>(number)))
            throw std::runtime_error("A fitment row holds a year out of range: " + year.dump());
        row.year = static_cast<unsigned>(number);
        row.submodel = jsonread::text(o, "submodel").utf8_string();
        row.model = jsonread::text(o, "model").utf8_string();
        row.make = jsonread::text(o, "make").utf8_string();
        // The set orders rows by make, model, submodel, year and type, so a vehicle repeated in
        // the reply is kept once.
        rows.insert(std::move(row));
    }
    return rows;
}

std::optional<std::set<fitmentrow>> cached_fitment(const std::set<wxString>& mpns)
{
    // An empty set needs neither the server nor the lock: it fits nothing.
    if (mpns.empty())
        return std::set<fitmentrow>{};
    // The lock is held only while the map is searched; the found rows are copied into the result
    // before it is released.
    auto rows = cache().locked();
    if (auto it = rows->find(mpns); it != rows->end())
        return it->second;
    return std::nullopt;
}

std::set<fitmentrow> lookup_fitment(const std::set<wxString>& mpns)
{
    if (auto kept = cached_fitment(mpns))
        return *kept;
    ServerRequest request("/lookup-mpn/" + fitment_query(mpns), true);
    expect_json(request);
    request.not_done = "the vehicles that fit the part numbers were not looked up";
    std::string reply;
    // A nonzero result is the refusal's code: the failure goes out as a notice and an empty set is
    // returned, and nothing is cached, so the next call asks again.
    if (const unsigned refused = send_unless_refused(request, reply)) {
        show_failure("Failed to lookup MPN: " + platform::said_of("the maker's server", platform::no_answer_words(refused)) +
                         ".",
                     "Message");
        return {};
    }
    // The reply is read before anything is cached, so a reply that cannot be read throws out of
    // here and leaves the cache untouched.
    std::set<fitmentrow> rows = read_fitment_rows(jsonread::parse(reply));
    // emplace leaves an entry that another thread already stored for the same set in place.
    cache().locked()->emplace(mpns, rows);
    return rows;
}

void lookup_fitment_later(const std::set<wxString>& mpns, wxWindow* owner,
                          std::function<void(const std::optional<std::set<fitmentrow>>&)> done,
                          std::function<void(const std::string& failure)> failed)
{
    // A cached set answers synchronously, so the caller sees done run before this call returns.
    if (auto kept = cached_fitment(mpns)) {
        done(*kept);
        return;
    }
    // The worker runs the blocking lookup. Its rows go to done, and an exception's text goes to
    // the failure handler; both handlers run on the GUI thread, tied to the owner window.
    platform::run_off_gui_thread<std::set<fitmentrow>>(
        owner, [mpns] { return lookup_fitment(mpns); },
        [done](std::set<fitmentrow>& rows) { done(rows); },
        [done, failed](const std::string& error) {
            // done learns of the failure first, so a dialog can set its status line before failed
            // adds to it.
            done(std::nullopt);
            if (failed)
                failed(error);
            else
                show_failure(error, "Exception");
        });
}

namespace {

// Which call of show_fits_count a button shows the answer of.
struct fits_ticket : wxClientData {
    // Raised by every show_fits_count call on the button; an answer whose number no longer matches
    // belongs to an older call and is dropped.
    unsigned number = 0;
};

}

wxString fits_label(std::optional<std::size_t> count)
{
    return count ? wxString::Format("Fits: %zu", *count) : wxString("Fits: ?");
}

void show_fits_count(wxButton* button, const std::vector<std::set<wxString>>& each, bool hide_when_none)
{
    // The ticket lives as the button's client object, so it survives between calls and goes away
    // with the button.
    auto* ticket = dynamic_cast<fits_ticket*>(button->GetClientObject());
    if (!ticket) {
        ticket = new fits_ticket;
        button->SetClientObject(ticket);
    }
    const unsigned number = ++ticket->number;
    struct count {
        wxWeakRef<wxButton> button;
        unsigned number;
        size_t waiting;
        std::optional<std::set<fitmentrow>> common;
        bool failed = false;   // a lookup failed: the count is not known
    };
    // One shared state per call gathers the answers of all its sets: waiting starts at the number
    // of sets, and show runs when it reaches zero.
    auto state = std::make_shared<count>(count{button, number, each.size(), std::nullopt, false});
    auto show = [state, hide_when_none] {
        // The weak reference is null once the button is destroyed, and show then does nothing.
        wxButton* b = state->button.get();
        auto* t = b ? dynamic_cast<fits_ticket*>(b->GetClientObject()) : nullptr;
        if (!t || t->number != state->number)
            return;
        // With no rows at all (no sets) the count is 0; a failed lookup makes the count unknown
        // whatever the other sets answered.
        const size_t n = state->common ? state->common->size() : 0;
        b->SetLabel(fits_label(state->failed ? std::nullopt : std::optional<std::size_t>(n)));
        const bool shown = state->failed || n > 0;
        if (hide_when_none && b->IsShown() != shown) {
            b->Show(shown);
            b->GetParent()->Layout();
        }
    };
    button->SetLabel("Fits: ...");
    if (hide_when_none)
        button->Hide();
    // Without sets no lookup will call show, so it runs here at once and the button reads "Fits:
    // 0".
    if (each.empty())
        show();
    // The button owns the lookups: nothing comes back once it is gone.
    for (const std::set<wxString>& numbers : each)
        lookup_fitment_later(numbers, button, [state, show](const std::optional<std::set<fitmentrow>>& found) {
            // The first answer starts the common set and each later one narrows it: {r1,r2,r3} and
            // then {r2,r3,r4} leave {r2,r3}, so the button reads "Fits: 2".
            if (!found) {
                state->failed = true;
            } else if (!state->common) {
                state->common = *found;
            } else {
                const std::set<fitmentrow>& rows = *found;
                std::set<fitmentrow> both;
                std::set_intersection(state->common->begin(), state->common->end(), rows.begin(), rows.end(),
                                      std::inserter(both, both.end()));
                state->common = std::move(both);
            }
            // A failed lookup still counts down, so the label is settled once every set has
            // answered or failed.
            if (--state->waiting == 0)
                show();
        });
}

void reset_fitment_for_tests()
{
    // Clears under the same lock the lookups use.
    cache().locked()->clear();
}

fitment::fitment(wxWindow* parent, const std::set<wxString>& mpns, const model* current_)
    : wxDialog(parent, wxID_ANY, "Fitment", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER, "dialog"),
      current(current_)
{
    auto* box = new wxBoxSizer(wxVERTICAL);
    list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT, wxDefaultValidator,
                          "listCtrl");
    for (const char* title : {"Year", "Make", "Model", "Submodel"})
        list->AppendColumn(title, wxLIST_FORMAT_LEFT);
    box->Add(list, 1, wxEXPAND);
    // Shown until the rows arrive; show_rows then hides it, or rewrites it with the reason the
    // lookup failed.
    status_ = new wxStaticText(this, wxID_ANY, "Looking up the vehicles...");
    box->Add(status_, 0, wxALL, 4);
    box->Add(CreateStdDialogButtonSizer(wxOK), 0);
    SetSizerAndFit(box);

    // Passing a failure handler keeps the error text in this dialog's status line instead of a
    // separate notice.
    lookup_fitment_later(
        mpns, this, [this](const std::optional<std::set<fitmentrow>>& rows) { show_rows(rows); },
        [this](const std::string& failure) { show_failure_here(failure); });
}

void fitment::show_failure_here(const std::string& failure)
{
    // Any other failure is told in the same line, in its own words.
    if (told_outage_ || failure.empty())
        return;
    status_->SetLabel(wxString::FromUTF8(failure));
    Layout();
}

void fitment::show_rows(const std::optional<std::set<fitmentrow>>& rows)
{
    waiting_ = false;
    if (!rows) {
        // An outage is told here, in the dialog the seller looks at, not in
        // a box beside it.
        const std::string word = platform::take_press_word();
        // An empty word means no outage was noted: the general sentence is shown instead, and
        // told_outage_ stays false so the failure's own words can replace it.
        told_outage_ = !word.empty();
        status_->SetLabel(word.empty() ? wxString("The vehicles that fit were not looked up.")
                                       : wxString::FromUTF8(word));
        Layout();
        return;
    }
    for (const fitmentrow& row : *rows) {
        // The rows arrive sorted by make, model, submodel, year and type, and each is appended at
        // the end, so the list keeps that order; the year fills the first column.
        const long n = list->InsertItem(list->GetItemCount(), wxString::Format("%u", row.year));
        list->SetItem(n, 1, wxString::FromUTF8(row.make));
        list->SetItem(n, 2, wxString::FromUTF8(row.model));
        list->SetItem(n, 3, wxString::FromUTF8(row.submodel));
    }
    // Hidden only on success, so a failure's sentence stays visible.
    status_->Hide();
    Layout();
}
