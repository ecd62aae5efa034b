// Next on the conditions page: the ticked rows become the listing's session;
// the category's item aspects are asked off the GUI thread, the ticked tags
// give the listing's words and specifics, the title is composed off the GUI
// thread, and the listing page follows while the page is in view.
#include "app/conditionspage.h"

#include "app/sellerwork.h"
#include "app/wizarddialogs.h"
#include "app/wizardsteps.h"
#include "core/settings.h"
#include "core/taglists.h"
#include "core/textutil.h"
#include "ebay/accesstoken.h"
#include "ebay/aspects.h"
#include "listing/listingwords.h"
#include "listing/mpnvehicles.h"
#include "listing/title.h"
#include "platform/offthread.h"
#include "platform/outages.h"

#include <wx/frame.h>

#include <algorithm>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// The category's item aspects as asked at Next, or why they could not be had.
struct conditionspage::next_aspects {
    ebay::aspectmap aspects;
    std::exception_ptr failure;   // why the aspects were not read
    // The condition, damage and tag lists, read with the aspects off the GUI
    // thread (after a reset of the catalogue they are downloaded again).
    tag_catalogue catalogue;
};

namespace {

// Eases the OEM question: skipped for good once the seller said so.
bool keep_oem_brand()
{
    if (setting::skip_oem_brand.on())
        return true;
    const oem_answer answer = ask_keep_oem();
    if (!answer.keep)
        return false;
    if (answer.dont_show_again)
        setting::skip_oem_brand.set(1);
    return true;
}

tag_catalogue stored_tag_catalogue()
{
    tag_catalogue catalogue;
    catalogue.conditions = get_conditions();
    catalogue.damages = get_damages();
    catalogue.tags = get_tags();
    return catalogue;
}

// What the listing title is made of, copied from the session and the page.
struct title_job {
    std::vector<title_word> words;
    std::set<wxString> mpns;
    std::map<wxString, wxString> specifics;
    model vehicle;
    range_index range{};
    part item;
    int smart_titles = 0;
    int title_caps = 0;
    std::vector<mpnentry> member_entries;
};

title_job title_job_of(const listing_session& next, std::vector<title_word> words, std::set<wxString> mpns,
                       std::vector<mpnentry> member_entries)
{
    title_job job;
    job.words = std::move(words);
    job.mpns = std::move(mpns);
    job.specifics = next.specifics;
    job.vehicle = next.vehicle;
    job.range = next.range;
    job.item = *next.chosen_part;
    job.smart_titles = setting::smart_titles.get();
    job.title_caps = setting::title_caps.get();
    job.member_entries = std::move(member_entries);
    return job;
}

// The title; it may wait for the maker's server. Any thread but the GUI thread.
std::string compose_title_of(const title_job& job)
{
    title_input in;
    in.words = job.words;
    in.mpns = job.mpns;
    in.specifics = &job.specifics;
    in.vehicle = &job.vehicle;
    in.range = job.vehicle.range_at(job.range);
    in.item = &job.item;
    in.smart_titles = job.smart_titles;
    in.title_caps = job.title_caps;
    in.mpn_vehicles = [&job] { return mpn_vehicle_entries(job.item.title); };
    in.member_entries = [&job] { return job.member_entries; };
    in.fitment = lookup_fitment;
    return compose_title(in);
}

}

namespace {

const wxString aspects_waiting = "Waiting for eBay's item specifics...";
const wxString title_waiting = "Composing the title...";

wxString listing_page_not_opened(const listing_session& session)
{
    return "The listing page of \"" + session.chosen_part->title + "\" was not opened";
}

bool same_entries(const std::vector<tag>& a, const std::vector<tag>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const tag& x, const tag& y) {
        return x.title == y.title && x.description == y.description && x.group == y.group &&
               x.condition == y.condition && x.order == y.order && x.builtin == y.builtin && x.hidden == y.hidden;
    });
}

// Whether the lists at hand now differ from those the words were gathered
// from (lists that must be downloaded again count as unchanged: the words
// stand as gathered).
bool lists_changed_since(const tag_catalogue& used)
{
    const std::optional<condition_lists> now = condition_lists_at_hand();
    return now && !(same_entries(now->conditions, used.conditions) && same_entries(now->damages, used.damages) &&
                    same_entries(now->tags, used.tags));
}

}

bool conditionspage::ready_for_next(const wizard_choice& chosen) const
{
    if (chosen.session.condition_rows.empty()) {
        wizard_message(condition_missing_message);
        return false;
    }
    return chosen.session.chosen_part.has_value();
}

void conditionspage::next(const page_context& current)
{
    wizard_view view = wizard_view_of(current.session);
    view.conditions_page = true;
    if (next_not_own(current, view))
        return;
    const wizard_choice chosen = choice();
    if (!ready_for_next(chosen))
        return;
    // The page's part-number rows are still on their way: Next waits for
    // them, and says so.
    if (!rows_shown) {
        ctx.pages.show_waiting("Waiting for the part numbers from the server...");
        return;
    }
    const wxString category = chosen.session.chosen_part->category;
    ctx.pages.show_waiting(aspects_waiting);
    // The outcome is for the conditions page of this part in view then,
    // also when it was rebuilt meanwhile (a tag edited or hidden, a list's
    // save refused); the work belongs to the window.
    auto work = seller_work::begin(ctx, page_kind::conditions, listing_page_not_opened(chosen.session));
    platform::run_off_gui_thread<next_aspects>(
        &ctx.frame,
        [category] {
            next_aspects asked;
            try {
                const std::string token = to_utf8(ebay::access_token());
                asked.aspects = ebay::get_aspects(token.c_str(), static_cast<unsigned>(leading_int(category)));
            } catch (const std::exception&) {
                asked.failure = std::current_exception();
            }
            // A list that cannot be read stops Next: its failure is told
            // once, by the failure path (an outage by its notice).
            asked.catalogue = stored_tag_catalogue();
            return asked;
        },
        [work, &pages = ctx.pages](next_aspects& asked) {
            pages.withdraw_waiting(aspects_waiting);
            if (conditionspage* page = work->page_now<conditionspage>())
                page->finish_next(asked);
        },
        [work, &pages = ctx.pages](const std::string& error) {
            work->end();
            pages.withdraw_waiting(aspects_waiting);
            if (!platform::failure_already_told())
                throw std::runtime_error(error);
        },
        {.busy_cursor = true});
}

void conditionspage::finish_next(const next_aspects& asked)
{
    // The ticks as they are now (the user may have changed them meanwhile),
    // in the page's session: the listing page is built from it.
    wizard_choice chosen = choice();
    if (!ready_for_next(chosen))
        return;
    listing_session& next = chosen.session;
    const next_rows rows = rows_for_next(next);
    next.price_factor = 1.0;

    // What an earlier Next (or one the user cancelled) left is collected
    // afresh: unticked tags leave nothing behind.
    next.specifics.clear();
    listing_word_sources sources;
    sources.aspects = [&asked] {
        if (asked.failure)
            std::rethrow_exception(asked.failure);
        return asked.aspects;
    };
    sources.keep_oem = keep_oem_brand;
    // An outage of eBay is told by the press's one word, with what it left
    // out; other failures by their own notice.
    sources.failed = [&asked](const std::string& what) {
        if (!platform::tell_if_outage(asked.failure,
                                      "The ticked tags were left out of the title, the description and the item "
                                      "specifics."))
            report_item_specifics_failure(what);
    };
    // The lists as they are now when they are at hand (the seller may have
    // changed one meanwhile), else as they were read with the aspects.
    tag_catalogue catalogue;
    if (std::optional<condition_lists> now = condition_lists_at_hand()) {
        catalogue.conditions = std::move(now->conditions);
        catalogue.damages = std::move(now->damages);
        catalogue.tags = std::move(now->tags);
    } else {
        catalogue = asked.catalogue;
    }
    const listing_words words =
        gather_listing_words(rows.ticked, catalogue, next.vehicle.make, next.specifics, sources);
    if (words.cancelled)
        return;
    next.tag_specifics = next.specifics;
    if (words.condition)
        next.condition = *words.condition;

    // The title may need the part's MPN database and the maker's fitment
    // lookup ("Smart Titles"): it is composed off the GUI thread from copies,
    // and the listing page follows while this page is still the one in view.
    // Before the rows are there, what an earlier visit chose is still all in
    // the specifics.
    std::set<wxString> mpns;
    if (rows_shown)
        mpns = collect_choices(rows.number_rows, rows.number_ticks, rows.typed_rows, next.specifics);
    title_job job = title_job_of(next, words.title, std::move(mpns), member_entries);
    const std::string description = listing_description(words.description);
    ctx.pages.show_waiting(title_waiting);
    auto work = seller_work::begin(ctx, page_kind::conditions, listing_page_not_opened(next));
    platform::run_off_gui_thread<std::string>(
        &ctx.frame, [job = std::move(job)] { return compose_title_of(job); },
        [work, &pages = ctx.pages, next = std::move(next), description, asked,
         used = std::move(catalogue)](std::string& title) {
            pages.withdraw_waiting(title_waiting);
            conditionspage* page = work->page_now<conditionspage>();
            if (!page)
                return;
            // A list changed while the title was composed (a tag edited):
            // the words are gathered and the title composed again from the
            // lists as they are now.
            if (lists_changed_since(used)) {
                page->finish_next(asked);
                return;
            }
            pages.show_listing_page(next, from_utf8(title), from_utf8(description));
        },
        seller_work::ends_on_failure(work), {.busy_cursor = true});
}
