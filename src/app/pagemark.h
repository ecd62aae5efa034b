#pragma once
// Which page a piece of work, or a move held for later, is for: a page kind
// and the session the page stands for. A page rebuilt in place (a tag hidden
// or edited, a template duplicated) is the same page; another page of its
// kind for another vehicle, part or variation is not. GUI thread.
#include "app/pagecontext.h"
#include "listing/listingsession.h"

#include <string>

// What identifies the session a page stands for: the vehicle, its model line
// and year, the part and its variations. A page rebuilt in place keeps it.
std::string page_session_key(const listing_session& session);

struct page_mark {
    page_kind kind = page_kind::none;
    std::string session;   // page_session_key

    // The page of `kind` for `session`.
    static page_mark of(page_kind kind, const listing_session& session);
    // The page in view now (kind none: no page).
    static page_mark in_view(const page_switcher& pages);
    // Whether the page in view now is this page.
    bool shown_by(const page_switcher& pages) const;
};
