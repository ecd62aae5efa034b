/*
 * Turns the research boxes into a request, runs the active and sold searches and the price
 * proposal, and words the outcome for the seller. research_runner numbers each start() with a
 * generation kept in state shared with its worker and GUI-thread closures; a newer start() or
 * give_up() makes every older run drop its outcome. A sold search that needs a verification page
 * asks for it on the GUI thread through post while the worker polls for the answer.
 */
#include "listing/researchrun.h"

#include "core/settings.h"
#include "listing/researchlists.h"
#include "platform/notices.h"
#include "platform/offthread.h"
#include "platform/outages.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

prepared_research prepare_research(const research_boxes& boxes, std::string_view condition_text, std::string equation,
                                   int month, unsigned active_order, unsigned sold_order)
{
    prepared_research p;
    const money_box_reading min = read_bound(boxes.min, "\"$ min\"");
    const money_box_reading max = read_bound(boxes.max, "\"$ max\"");
    // The refusal shown is min's when min could not be read, else max's, which is empty when max
    // read well.
    p.refusal = min.amount ? max.refusal : min.refusal;
    p.request.min = min.amount.value_or(money());
    p.request.max = max.amount.value_or(money());
    trimmed_search t = trim_search_text(boxes.search);
    p.request.search_text = std::move(t.text);
    // The search box is rewritten only when trimming changed its text.
    p.rewrite_search_box = t.changed;
    p.request.used = wants_used(condition_text);
    p.request.or_text = boxes.or_text;
    p.request.equation = std::move(equation);
    p.request.month = month;
    p.request.active_order = active_order;
    p.request.sold_order = sold_order;
    return p;
}

bool more_results_changes(std::string_view search_box, std::string_view words)
{
    return search_box != words;
}

research_services ebay_research_services()
{
    research_services s;
    // Token and postal code are read at each call, so a search uses the settings as they stand
    // when it runs.
    s.active_search = [](const std::string& text, money min, money max, bool used) {
        const std::string token = get_ebay_access_token().utf8_string();
        const std::string postal_code = get_my_postal_code().utf8_string();
        return ebay::search_cached(token, text.c_str(), postal_code, min, max, used);
    };
    s.sold.fetch = fetch_ebay_page;
    return s;
}

std::string research_words(const research_outcome& outcome)
{
    // The outage comes first and the failures follow after a blank line; when either is empty the
    // other stands alone.
    std::string words = outcome.outage;
    const std::string failed = research_failure_message(outcome.failures);
    if (!failed.empty())
        words += (words.empty() ? "" : "\n\n") + failed;
    return words;
}

platform::notice research_word(const research_outcome& outcome)
{
    platform::notice word;
    word.text = research_words(outcome);
    word.caption = "Partwright";
    if (!outcome.price_error.empty()) {
        // The price step's failure joins what the searches tell.
        if (word.text.empty())
            word.caption = "Exception";
        word.text += (word.text.empty() ? "" : "\n\n") + outcome.price_error;
        return word;
    }
    // Only an outage told as a line, with no search failure beside it, becomes a notification;
    // otherwise the notice keeps its default kind.
    if (outcome.outage_is_line && outcome.failures.empty())
        word.kind = platform::notice_kind::notification;
    return word;
}

std::string research_failure_message(const std::vector<std::string>& failures)
{
    std::string message;
    std::vector<std::string_view> said;
    // Each distinct failure is told once, in first-seen order: {"a","b","a"} gives "Search failed:
    // a\nb".
    for (const std::string& failure : failures) {
        if (std::find(said.begin(), said.end(), failure) != said.end())
            continue;
        message += message.empty() ? "Search failed: " : "\n";
        message += failure;
        said.push_back(failure);
    }
    return message;
}

research_outcome run_research(const research_request& request, const research_services& services,
                              std::vector<searchresult> previous_active)
{
    research_outcome out;
    // If the search text's search throws, the previous results stay; if only the OR search throws,
    // the search text's results stay without the OR ones.
    out.active = std::move(previous_active);
    // Current offers: the search text's replace the previous results, the OR
    // text's are added after them; a failure keeps what stood before it.
    try {
        std::vector<searchresult> active;
        // An empty search text yields an empty list, which still replaces the previous results.
        if (!request.search_text.empty())
            active = services.active_search(request.search_text, request.min, request.max, request.used);
        out.active = std::move(active);
        if (!request.or_text.empty()) {
            std::vector<searchresult> more = services.active_search(request.or_text, request.min, request.max, request.used);
            out.active.insert(out.active.end(), more.begin(), more.end());
        }
    } catch (const research_cancelled&) {
        // Cancellation leaves run_research so that the runner's worker drops the whole run.
        throw;
    } catch (const platform::unreachable_error& e) {
        // told by the run's one word
        out.unreached.emplace(e);
    } catch (const std::exception& e) {
        out.failures.push_back(e.what());
    }
    // Sold listings: a failure ends the search for both texts.
    try {
        search_sold({request.search_text, request.or_text}, request.min, request.max, request.used, services.sold,
                    out.sold);
    } catch (const research_cancelled&) {
        throw;
    } catch (const sold_page_unreadable& e) {
        out.failures.push_back(e.what());
        out.sold_unreadable = true;
    } catch (const platform::unreachable_error& e) {
        // told by the run's one word
        if (!out.unreached)
            out.unreached.emplace(e);
    } catch (const std::exception& e) {
        out.failures.push_back(e.what());
    }
    // Sorting follows both searches, so results are sorted even when a search failed.
    sort_results(out.active, request.active_order);
    sort_results(out.sold, request.sold_order);
    try {
        // Prices are proposed from the active results only.
        out.prices = propose_prices(out.active, request.min, request.max, request.equation, request.month);
    } catch (const std::exception& e) {
        out.price_error = e.what();
    }
    return out;
}

// ---- the runner ----------------------------------------------------------

struct research_runner::state {
    std::atomic<std::uint64_t> generation{0};
    // Each start() and give_up() raises generation; running holds the generation still waiting for
    // delivery.
    std::atomic<std::uint64_t> running{0};   // generation of the run not yet delivered, 0 when none
    std::atomic<bool> verifying{false};
};

research_runner::research_runner(post_fn post) : state_(std::make_shared<state>()), post_(std::move(post)) {}

research_runner::~research_runner()
{
    give_up();
}

void research_runner::give_up()
{
    // Raising the generation makes every closure of earlier runs see itself stale; running is
    // cleared at once.
    ++state_->generation;
    state_->running = 0;
}

bool research_runner::current(std::uint64_t generation) const
{
    // 0 is what start() returns when it refuses, so it is never current.
    return generation != 0 && state_->generation.load() == generation;
}

std::function<bool()> research_runner::still_current(std::uint64_t generation) const
{
    // The predicate holds the shared state, so it stays callable after the runner is gone.
    return [st = state_, generation] { return generation != 0 && st->generation.load() == generation; };
}

bool research_runner::running() const
{
    return state_->running.load() != 0;
}

bool research_runner::verifying() const
{
    return state_->verifying.load();
}

std::uint64_t research_runner::start(research_request request, research_services services, verify_fn verify,
                                     std::vector<searchresult> previous_active, std::function<bool()> alive,
                                     std::function<void(research_outcome)> done)
{
    // While a verification page is on screen start() refuses and returns 0.
    if (state_->verifying.load())
        return 0;
    const std::uint64_t gen = ++state_->generation;
    state_->running = gen;
    std::shared_ptr<state> st = state_;
    post_fn post = post_;
    // A run is wanted only while it is the newest and alive() holds.
    auto wanted = [st, gen, alive] { return st->generation.load() == gen && alive(); };

    // The verification page is shown on the GUI thread; the run waits for its
    // answer while it is still the newest run.
    if (verify) {
        services.sold.verify = [st, gen, post, verify, wanted](const std::string& path) {
            auto answer = std::make_shared<std::promise<std::string>>();
            std::future<std::string> page = answer->get_future();
            post([st, verify, wanted, answer, path] {
                // A run no longer wanted answers with research_cancelled, so the waiting worker
                // stops.
                if (!wanted()) {
                    answer->set_exception(std::make_exception_ptr(research_cancelled()));
                    return;
                }
                // verifying is set around the GUI call, which is what makes start() refuse
                // meanwhile.
                st->verifying = true;
                try {
                    answer->set_value(verify(path));
                } catch (...) {
                    answer->set_exception(std::current_exception());
                }
                st->verifying = false;
            });
            // Polls every 50 ms; a newer run or give_up() ends the wait with research_cancelled,
            // and the shared promise lets a late answer land harmlessly.
            while (page.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
                if (st->generation.load() != gen)
                    throw research_cancelled();
            return page.get();
        };
    }

    // The run's outcome goes back through post (the generation and alive()
    // decide on the GUI thread), not through the helper's continuation: it
    // catches every failure itself.
    platform::run_off_gui_thread<void>(
        nullptr,
        [st, gen, post, wanted, done = std::move(done), request = std::move(request),
         services = std::move(services), previous = std::move(previous_active)]() mutable {
            auto outcome = std::make_shared<research_outcome>();
            try {
                *outcome = run_research(request, services, std::move(previous));
            } catch (const research_cancelled&) {
                // A cancelled run delivers nothing and leaves running alone, since a newer start()
                // or give_up() has already set it.
                return;
            } catch (const std::exception& e) {
                // Other failures still reach done(), as a price error.
                outcome->price_error = e.what();
            } catch (...) {
                outcome->price_error = "The research failed.";
            }
            // A stale run returns before taking the held outage notices, leaving them to the
            // current run.
            if (st->generation.load() != gen)
                return;
            // An outage the run met is told with its failures, in one word:
            // its notice when the run began it, else its line.
            const std::string held = platform::take_held_outage_notices();
            outcome->outage = held;
            if (outcome->unreached) {
                const platform::notice word = platform::press_word(*outcome->unreached, held, {});
                outcome->outage_is_line = word.kind == platform::notice_kind::notification;
                // An outage that would be a line is dropped unless request.asked is set; any other
                // outage keeps its notice text.
                outcome->outage = outcome->outage_is_line && !request.asked ? std::string() : word.text;
            }
            post([st, gen, wanted, done, outcome] {
                // An undelivered outage is still shown on its own, with an error icon, while
                // done() is skipped and running is left as it is.
                if (!wanted()) {
                    if (!outcome->outage.empty()) {
                        platform::notice word;
                        word.text = outcome->outage;
                        word.error_icon = true;
                        if (outcome->outage_is_line)
                            word.kind = platform::notice_kind::notification;
                        platform::show_notice(std::move(word));
                    }
                    return;
                }
                // running is cleared before done() runs, so done() already sees no run under way.
                st->running = 0;
                done(std::move(*outcome));
            });
        },
        {});
    // The generation returned is what current() and still_current() compare against.
    return gen;
}
