/*
 * Reads the Show mask from the settings, tests one entry class against it, and picks which page a
 * change of the mask refreshes.
 */
#include "app/showfilter.h"

#include "core/settings.h"

int read_show_setting()
{
    return setting::show.get();
}

bool class_shown(int show, catalogue_kind kind, bool builtin, bool hidden)
{
    // Hidden takes precedence over built-in, and the class bit is shifted by the kind's value, so
    // a built-in tag tests 0x01 << 3 = 0x08.
    const int bit = hidden ? 0x04 : builtin ? 0x01 : 0x02;
    return (show & (bit << static_cast<int>(kind))) != 0;
}

show_refresh page_after_show(const show_refresh_state& state)
{
    if (state.donor_panel || state.home_page)
        return show_refresh::nothing;
    if (!state.make_chosen)
        return show_refresh::makes;
    if (!state.has_range)
        return show_refresh::models_of_make;
    if (state.first_year_zero)
        return show_refresh::years_of_model;
    if (!state.part_chosen)
        return show_refresh::parts;
    if (state.conditions_page)
        return show_refresh::conditions;
    return show_refresh::nothing;
}
