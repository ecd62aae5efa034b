#pragma once
// What Next on the conditions page gathers from the ticked conditions,
// damages and tags: the title words, the description words, the listing's
// condition and the item specifics the tags stand for.
#include "core/tag.h"
#include "ebay/aspects.h"
#include "listing/title.h"

#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The identity hashes (row client data) of the ticked rows of each list, in
// list order; 0 for a header row.
struct ticked_rows {
    std::vector<std::uint32_t> conditions;
    std::vector<std::uint32_t> damages;
    std::vector<std::uint32_t> tags;
};

// Copies of the catalogue's condition, damage and tag lists.
struct tag_catalogue {
    std::vector<tag> conditions;
    std::vector<tag> damages;
    std::vector<tag> tags;
};

struct listing_words {
    std::vector<title_word> title;          // one per ticked tag (order, title)
    std::vector<title_word> description;    // conditions, then damages, then tags (order, description)
    std::optional<tag> condition;           // the last ticked condition found
    bool cancelled = false;                 // the seller declined the OEM question
};

struct listing_word_sources {
    // The category's item aspects; may throw (the tags then add nothing).
    std::function<ebay::aspectmap()> aspects;
    // Asked for an "OEM" tag of the group "Brand"; false stops everything.
    std::function<bool()> keep_oem;
    // Told when the aspects (or anything while the tags are read) failed.
    std::function<void(const std::string& what)> failed;
};

// Gathers the words and fills `specifics` from the tags. `make` becomes the
// "Brand" of an "OEM" tag. Words and specifics of the tags after a failure
// are left out; a cancel leaves what was gathered so far in `specifics`.
listing_words gather_listing_words(const ticked_rows& ticked, const tag_catalogue& catalogue, const wxString& make,
                                   std::map<wxString, wxString>& specifics, const listing_word_sources& sources);

// The description words' texts in list order, one blank between non-empty ones.
std::string listing_description(const std::vector<title_word>& words);

// "Failed to get item specifics: <what>" with "Do No Show Again", unless the
// seller silenced it earlier in this run. Any thread.
void report_item_specifics_failure(const std::string& what);
// Set by "Do No Show Again"; not stored.
std::atomic<bool>& item_specifics_notice_silenced();
