/*
 * Turns the ticked rows of the conditions page into title and description words by looking each
 * row's identity hash up in the matching catalogue list, and fills the item specifics from the
 * tags against the names of the category's aspects. The OEM question and any failure reach the
 * caller only through the listing_word_sources callbacks. The failure notice shares one
 * program-wide flag with its "Do No Show Again" action.
 */
#include "listing/listingwords.h"

#include "core/textutil.h"
#include "listing/tagspecifics.h"
#include "platform/notices.h"

#include <exception>

namespace {

const tag* find_tag(const std::vector<tag>& list, std::uint32_t hash)
{
    // A header row's hash of 0 never matches; with duplicate hashes the first tag in the list
    // wins.
    if (hash == 0)
        return nullptr;
    for (const auto& t : list)
        if (t.hash() == hash)
            return &t;
    return nullptr;
}

}

listing_words gather_listing_words(const ticked_rows& ticked, const tag_catalogue& catalogue, const wxString& make,
                                   std::map<wxString, wxString>& specifics, const listing_word_sources& sources)
{
    listing_words out;
    for (auto hash : ticked.conditions) {
        if (const tag* t = find_tag(catalogue.conditions, hash)) {
            out.description.emplace_back(t->order, t->description);
            // Each found condition overwrites the one before, so the last ticked condition in list
            // order becomes the listing's condition.
            out.condition = *t;
        }
    }
    for (auto hash : ticked.damages)
        if (const tag* t = find_tag(catalogue.damages, hash))
            out.description.emplace_back(t->order, t->description);

    // Conditions and damages are gathered outside the try, so a failure keeps them; a failing
    // aspects call adds no tags at all, and a failing tag keeps its own words but stops the tags
    // after it.
    try {
        std::vector<wxString> aspect_names;
        if (sources.aspects) {
            for (const auto& a : sources.aspects())
                aspect_names.push_back(from_utf8(a.first));
        }
        for (auto hash : ticked.tags) {
            const tag* t = find_tag(catalogue.tags, hash);
            if (!t)
                continue;
            out.title.emplace_back(t->order, t->title);
            out.description.emplace_back(t->order, t->description);
            if (is_oem_brand(*t)) {
                // Without a keep_oem callback the tag is kept; a refusal returns at once, leaving
                // the specifics of earlier tags in place.
                if (sources.keep_oem && !sources.keep_oem()) {
                    out.cancelled = true;
                    return out;
                }
                // An empty make leaves any "Brand" already in the map untouched.
                if (!make.empty())
                    specifics["Brand"] = make;
                continue;
            }
            add_tag_specifics(*t, aspect_names, specifics);
        }
    } catch (const std::exception& e) {
        if (sources.failed)
            sources.failed(e.what());
    }
    return out;
}

std::string listing_description(const std::vector<title_word>& words)
{
    std::string out;
    for (const auto& w : words)
        append_word(to_utf8(w.second), out);
    return out;
}

std::atomic<bool>& item_specifics_notice_silenced()
{
    // One flag for the whole program, atomic because reports may come from any thread.
    static std::atomic<bool> silenced{false};
    return silenced;
}

void report_item_specifics_failure(const std::string& what)
{
    if (item_specifics_notice_silenced())
        return;
    platform::notice n;
    n.kind = platform::notice_kind::item_specifics;
    n.text = "Failed to get item specifics: " + what;
    n.on_do_not_show_again = [] { item_specifics_notice_silenced() = true; };
    platform::show_notice(std::move(n));
}
