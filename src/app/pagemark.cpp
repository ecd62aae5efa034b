/*
 * Turns a page's session into a comparable key and pairs it with a page kind. A mark matches the
 * page in view only when both its kind and its key equal those of the current session.
 */
#include "app/pagemark.h"

#include "core/textutil.h"

std::string page_session_key(const listing_session& s)
{
    // Fields are joined by "|". An unchosen range gives "-", a chosen part adds its title, "#" and
    // its record, and each variation title adds a field, so a different choice of any of these
    // gives a different key.
    std::string key = to_utf8(s.vehicle_type) + "|" + to_utf8(s.vehicle.make) + "|" + s.vehicle.models_text() + "|" +
                      to_utf8(s.vehicle.years_text()) + "|" + (s.range ? std::to_string(*s.range) : "-") + "|" +
                      std::to_string(s.year) + "|";
    if (s.chosen_part)
        key += to_utf8(s.chosen_part->title) + "#" + std::to_string(s.chosen_part->record);
    for (const wxString& title : s.variation_titles)
        key += "|" + to_utf8(title);
    return key;
}

page_mark page_mark::of(page_kind kind, const listing_session& session)
{
    return {kind, page_session_key(session)};
}

page_mark page_mark::in_view(const page_switcher& pages)
{
    return of(pages.kind(), pages.current_session());
}

bool page_mark::shown_by(const page_switcher& pages) const
{
    return pages.kind() == kind && page_session_key(pages.current_session()) == session;
}
