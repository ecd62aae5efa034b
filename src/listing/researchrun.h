#pragma once
// One price research run and the runner that keeps it off the GUI thread.
//
// A run searches eBay's current offers (item search) and its sold listings
// (search page) for the search text and then the OR text, sorts both result
// lists and proposes the Price and Buy It Now texts from the offers. It runs
// on a thread of its own; its outcome comes back to the GUI thread only while
// it is the newest run and the page that started it is alive. Each start
// makes a new generation: whatever an older run still delivers (its outcome,
// a verification request, a late thumbnail) is recognised by its generation
// and dropped.
//
//   research_runner runner(post_to_gui);
//   prepared_research p = prepare_research(boxes, condition, equation, local_month(), orders...);
//   if (p.rewrite_search_box) search_box->ChangeValue(p.request.search_text);
//   runner.start(p.request, ebay_research_services(), show_verification_page,
//                active_results, page_alive, [page](research_outcome o) { page->show(o); });
#include "listing/priceequation.h"
#include "listing/soldsearch.h"
#include "platform/notices.h"
#include "platform/outages.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a run needs, read from the research panel on the GUI thread.
struct research_request {
    std::string search_text;   // trimmed
    std::string or_text;
    money min;                 // the bounds as read
    money max;
    bool used = false;
    std::string equation;      // the part template's price equation
    int month = 0;             // local month, 0 January
    unsigned active_order = 0; // "Price Order Active"
    unsigned sold_order = 1;   // "Price Order Sold"
    // The seller asked for the run (a search, an order changed); false for
    // the run the page starts as it shows, to which an outage told before
    // adds no line.
    bool asked = true;
};

// The research panel's boxes as they read.
struct research_boxes {
    std::string search;
    std::string or_text;
    std::string min;
    std::string max;
};

struct prepared_research {
    research_request request;
    bool rewrite_search_box = false;   // words were dropped: request.search_text goes into the box
    // A bound box holds no amount: the message to show; no run starts.
    std::string refusal;
};

// Reads the boxes: bounds (read_bound), trimmed search text, the used flag of
// the condition's text. The orders come from research_order() in the program.
prepared_research prepare_research(const research_boxes& boxes, std::string_view condition_text, std::string equation,
                                   int month, unsigned active_order, unsigned sold_order);

// True when "More Results" has something to do: the search box does not hold
// the research words (exact, case-sensitive). It then empties the bound
// boxes, puts the words into the search box and starts a run.
bool more_results_changes(std::string_view search_box, std::string_view words);

// eBay behind a run. Both may throw std::exception (shown as "Search
// failed: " and the text) or research_cancelled (the run is given up).
struct research_services {
    std::function<std::vector<searchresult>(const std::string& text, money min, money max, bool used)> active_search;
    sold_search_io sold;
};

// The real ones: the item search with the user's token and postal code
// (answered from the memo when asked before), eBay's web pages through the
// HTTP client with the shared cookie store. sold.verify is left empty: the
// runner fills it with the hand-over to the GUI thread.
research_services ebay_research_services();

struct research_outcome {
    std::vector<searchresult> active;   // sorted; the previous results when the first active search failed
    std::vector<searchresult> sold;     // sorted; what was read before a failure
    // The error's text of each failed search, in this order; shown together
    // in one message (research_failure_message, caption "Partwright").
    std::vector<std::string> failures;
    // A sold-listings page could not be read: the Sold list does not know
    // what sold (its header says so).
    bool sold_unreadable = false;
    // The price step: texts for the Price and Buy It Now fields, or, when the
    // equation failed, its error (then the fields and the lists stay as they
    // were and the error is told in the run's one word, research_word).
    price_texts prices;
    std::string price_error;
    // The first failure to reach eBay (its searches go on without it).
    std::optional<platform::unreachable_error> unreached;
    // Its word (platform::press_word), which the run's one word tells with
    // the failures (research_word): the outage's notice when the run began
    // the outage; its line when a press before told it (outage_is_line),
    // nothing then for a run the seller did not ask for.
    std::string outage;
    bool outage_is_line = false;
};

// The one message of a run's outage and failures: the outage's word, then
// research_failure_message. "" when there is neither.
std::string research_words(const research_outcome& outcome);

// The run's one word: the line of an outage told before alone (a
// notification), else research_words and then the price step's error in a
// message with the caption "Partwright" ("Exception" for the price step's
// error alone); its text is empty when there is nothing to tell.
platform::notice research_word(const research_outcome& outcome);

// The one message for a run's failures: "Search failed: " and their texts,
// one a line, each text once. "" when there are none.
std::string research_failure_message(const std::vector<std::string>& failures);

// One run on the calling thread. Throws research_cancelled when a service
// reports that the run was given up.
research_outcome run_research(const research_request& request, const research_services& services,
                              std::vector<searchresult> previous_active);

class research_runner {
public:
    // Runs a call on the GUI thread later; callable from any thread (the
    // program queues it on the application with CallAfter).
    using post_fn = std::function<void(std::function<void()>)>;
    // Shows eBay's verification page for a path of its web site and returns
    // the page it then holds. Called on the GUI thread.
    using verify_fn = std::function<std::string(const std::string& path)>;

    explicit research_runner(post_fn post);
    ~research_runner();   // gives up the running run
    research_runner(const research_runner&) = delete;
    research_runner& operator=(const research_runner&) = delete;

    // GUI thread. Starts a run on a thread of its own and returns its
    // generation, or 0 when it is refused because a verification page is
    // open (a second research never starts inside the first). A running
    // older run is given up. `alive` (the page's window link) and `done` are
    // called on the GUI thread; done gets the outcome only while the run is
    // the newest and alive() is true. The verification page is asked for on
    // the GUI thread under the same two conditions.
    std::uint64_t start(research_request request, research_services services, verify_fn verify,
                        std::vector<searchresult> previous_active, std::function<bool()> alive,
                        std::function<void(research_outcome)> done);

    // Nothing of the running run arrives any more (the page goes).
    void give_up();

    // Whether a generation is still the newest one. Any thread.
    bool current(std::uint64_t generation) const;
    // The same as a callable that outlives the runner: for completions that
    // may arrive after the page is gone (thumbnails of the run's rows).
    std::function<bool()> still_current(std::uint64_t generation) const;

    bool running() const;     // a started run has not yet delivered or been given up
    bool verifying() const;   // its verification page is open

    struct state;

private:
    std::shared_ptr<state> state_;
    post_fn post_;
};
