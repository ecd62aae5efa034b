#include "listing/listingrequests.h"

#include "core/settings.h"
#include "listing/mpnimagepost.h"
#include "listing/uploadthread.h"
#include "pictures/photopanel.h"
#include "platform/guarded.h"
#include "platform/guithread.h"
#include "platform/notices.h"
#include "platform/outages.h"
#include "platform/programname.h"

#include <atomic>
#include <utility>

namespace {

// Generations are unique over the pages, so that no page takes another's.
std::atomic<std::uint64_t> generations{0};

}

struct listing_requests::ticket::state {
    platform::window_link page;
    std::atomic<std::uint64_t> generation{0};
};

bool listing_requests::ticket::wanted() const
{
    if (!state_ || !state_->page.alive())
        return false;
    if (asked_at_ && *asked_at_ != state_->generation.load())
        return false;
    return !also_ || also_();
}

std::function<bool()> listing_requests::ticket::check() const
{
    return [t = *this] { return t.wanted(); };
}

// Whether Back or Home may still abandon the assembly: the assembly asks
// once before it writes anything (proceed), the page before it goes.
struct listing_requests::assembly_gate {
    struct state {
        bool left = false;        // the seller left the page: the assembly stops
        bool committed = false;   // the assembly writes and tells the server
    };
    guarded<state> now;

    bool proceed()
    {
        auto s = now.locked();
        if (s->left)
            return false;
        s->committed = true;
        return true;
    }
    bool abandoned() { return now.locked()->left; }
    // A stop of the assembly is said, unless the seller left the page before
    // it wrote anything; true when the outcome is a stop.
    bool told_stop(const listing_result& result)
    {
        const auto* stop = std::get_if<listing_stop>(&result);
        if (!stop)
            return false;
        if (!stop->message.empty() && !abandoned())
            platform::show_message(stop->message.utf8_string(),
                                   (stop->caption.empty() ? wxString::FromUTF8(programname) : stop->caption).utf8_string());
        return true;
    }
};

// What an upload needs from the page, copied at Next so that a listing
// assembled after the page is gone still reaches its upload.
struct listing_requests::upload_start {
    listing_session session;   // with the pictures that were checked
    std::function<void(const listing& item, const std::string& description, const listing_session& session)> hook;

    bool start(const listing& item, const std::string& description) const
    {
        const int year = setting::year.get();
        if (hook) {
            hook(item, description, session);
            return true;
        }
        const upload_donor donor{.year = year,
                                 .purchase_price = session.donor_purchase_price,
                                 .speedo_mileage = session.donor_speedo_mileage};
        // The first picture is offered to the maker's collection beside the
        // upload, as a piece of its press.
        auto* thread = new UploadThread(item, description, session.vehicle, *session.chosen_part, donor,
                                        mpn_image_post(*session.chosen_part, session.vehicle, year, session.pictures));
        if (thread->Run() != wxTHREAD_NO_ERROR) {
            delete thread;
            platform::show_message("The listing could not be started.", std::string(programname));
            return false;
        }
        return true;
    }
};

listing_requests::listing_requests(wxWindow* page_window, const listing_page_services& services, page_hooks page_hooks)
    : page(page_window),
      state(std::make_shared<ticket::state>()),
      assembly_services(services.assembly),
      mpn_entries(services.mpn_entries),
      start_upload(services.start_upload),
      hooks(std::move(page_hooks)),
      runner([](std::function<void()> fn) { platform::post_to_gui_thread(std::move(fn)); })
{
    state->page = platform::window_link(page);
    state->generation = ++generations;
}

listing_requests::~listing_requests() = default;

std::uint64_t listing_requests::generation() const
{
    return state->generation.load();
}

listing_requests::ticket listing_requests::while_page_lives(std::function<bool()> also) const
{
    ticket t;
    t.state_ = state;
    t.also_ = std::move(also);
    return t;
}

listing_requests::ticket listing_requests::until_next(std::uint64_t asked_at) const
{
    ticket t;
    t.state_ = state;
    t.asked_at_ = asked_at;
    return t;
}

const platform::window_link& listing_requests::link() const
{
    return state->page;
}

bool listing_requests::research(research_request request, research_services services,
                                research_runner::verify_fn verify, std::vector<searchresult> previous_active,
                                std::function<void(research_outcome, ticket)> done)
{
    auto generation = std::make_shared<std::uint64_t>(0);
    *generation = runner.start(std::move(request), std::move(services), std::move(verify), std::move(previous_active),
                               while_page_lives().check(), [this, generation, done](research_outcome outcome) {
                                   done(std::move(outcome), while_page_lives(runner.still_current(*generation)));
                               });
    return *generation != 0;
}

bool listing_requests::when_pictures_settled(std::function<void()> then)
{
    next_waiting = false;
    if (settling) {
        after_settled = std::move(then);
        return true;
    }
    photo_panel& photos = hooks.photos();
    if (!photos.busy())
        return false;
    after_settled = std::move(then);
    settling = std::make_unique<platform::window_busy_cursor>(page);
    photos.when_settled([this] {
        next_waiting = false;
        settling.reset();
        const std::function<void()> go_on = std::exchange(after_settled, nullptr);
        if (go_on)
            go_on();
    });
    return true;
}

bool listing_requests::leave_assembly()
{
    // A Next still waiting for the pictures is dropped.
    if (next_waiting) {
        next_waiting = false;
        after_settled = nullptr;
    }
    if (!running || !gate)
        return true;
    auto s = gate->now.locked();
    if (s->committed)
        return false;
    s->left = true;
    return true;
}

bool listing_requests::can_leave_assembly() const
{
    if (!running || !gate)
        return true;
    return !gate->now.locked()->committed;
}

listing_services listing_requests::assembly_for(const std::shared_ptr<assembly_gate>& this_gate) const
{
    // The assembly's question is asked on the GUI thread while the assembly
    // waits, and only while the page is there to own it.
    const ticket page_there = while_page_lives();
    question_parent parent = [page_there, page = page]() -> wxWindow* { return page_there.wanted() ? page : nullptr; };
    listing_services assembly = assembly_services ? assembly_services(parent) : default_listing_services(parent);
    auto ask = assembly.confirm_free_international;
    assembly.confirm_free_international = [ask, page_there] {
        bool yes = false;
        call_on_gui_thread([&] { yes = page_there.wanted() && ask && ask(); });
        return yes;
    };
    assembly.proceed = [this_gate] { return this_gate->proceed(); };
    return assembly;
}

void listing_requests::assembly_ended(const std::shared_ptr<assembly_gate>& ended)
{
    if (gate == ended) {
        running = false;
        gate.reset();
        hooks.hold(false);
    }
    hooks.status(wxString());
}

void listing_requests::handed_back(const listing_result& result, const std::shared_ptr<assembly_gate>& this_gate,
                                   const upload_start& upload, const std::string& description,
                                   const std::function<void(const listing_session&)>& submitted)
{
    assembly_ended(this_gate);
    if (this_gate->told_stop(result))
        return;
    hooks.assembled(upload.session);
    if (!upload.start(std::get<listing>(result), description))
        return;
    hooks.handed_over();
    if (submitted)
        submitted(upload.session);
}

void listing_requests::list_item(std::function<void(const listing_session&)> submitted)
{
    if (running)
        return;
    // The listing carries the pictures as the seller's queued edits leave
    // them.
    if (when_pictures_settled([this, submitted] { list_item(submitted); })) {
        next_waiting = true;
        return;
    }
    // An answer asked for the form before this Next is stale.
    ++state->generation;

    // The assembly works on copies.
    listing_inputs in = hooks.inputs();
    auto this_gate = std::make_shared<assembly_gate>();
    gate = this_gate;
    listing_services assembly = assembly_for(this_gate);
    struct outcome {
        listing_result result;
        listing_session session;
    };
    const std::string description = in.form.field(listing_fields::description).utf8_string();
    auto session = std::make_shared<listing_session>(hooks.session());
    // The upload gets the pictures that were checked.
    upload_start upload;
    upload.hook = start_upload;
    session->pictures = in.pictures;
    running = true;
    // What is listed is what was checked: the pictures and the form take no
    // input until the listing is handed over or stopped.
    hooks.hold(true);
    hooks.status("Preparing the listing...");
    platform::off_thread_options busy;
    busy.busy_window = page;
    // The outcome is handled also after the page is gone: a listing that was
    // assembled goes to its upload, and a stop says why.
    const ticket page_there = while_page_lives();
    platform::run_off_gui_thread<std::shared_ptr<outcome>>(
        nullptr,
        [in = std::move(in), assembly = std::move(assembly), session, mpn_entries = mpn_entries]() mutable {
            // The entries may need the part's MPN data from the maker's server.
            if (mpn_entries)
                in.mpn_entries = mpn_entries();
            in.range = session->vehicle.range_at(session->range);
            auto out = std::make_shared<outcome>();
            out->result = assemble_listing(in, session->vehicle, *session->chosen_part, assembly);
            out->session = *session;
            return out;
        },
        [this, page_there, this_gate, submitted, description, upload](std::shared_ptr<outcome>& out) mutable {
            upload.session = out->session;
            if (page_there.wanted()) {
                handed_back(out->result, this_gate, upload, description, submitted);
                return;
            }
            if (!this_gate->told_stop(out->result))
                upload.start(std::get<listing>(out->result), description);
        },
        [this, page_there, this_gate](const std::string& error) {
            if (page_there.wanted())
                assembly_ended(this_gate);
            if (this_gate->abandoned())
                return;
            // An outage's one word says what became of the listing.
            platform::add_to_press_word("The listing was stopped and is kept on the page.");
            platform::show_message(error, "Exception");
        },
        busy);
}
