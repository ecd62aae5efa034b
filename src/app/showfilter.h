#pragma once
// The "Show" setting: one bit mask of which classes of catalogue entries the
// pages list. An entry is hidden when its hidden flag is set, else built-in
// when its builtin flag is set, else custom (the user's own).
//
//   part templates:            0x01 built-in, 0x02 custom, 0x04 hidden
//   conditions, tags, damages: 0x08 built-in, 0x10 custom, 0x20 hidden
//   vehicle models:            0x40 built-in, 0x80 custom, 0x100 hidden
//   0x200: part-template variations listed as parts of their own
#include "core/settingkeys.h"

enum class catalogue_kind { parts = 0, tags = 3, models = 6 };

inline constexpr int default_show = setting::show.fallback;   // built-in and custom entries of every kind

// The setting's current value.
int read_show_setting();

// True when the mask shows an entry of that kind and class.
bool class_shown(int show, catalogue_kind kind, bool builtin, bool hidden);

// The page that follows a change of the Show filter, the first that applies:
// nothing while the donor-vehicle panel or the home page is shown; the makes
// with no make chosen; the models of the make with no model line; the years or
// submodels of the model when its first line has no first year; the parts
// page with no part chosen; the conditions page again when it is shown;
// otherwise nothing.
enum class show_refresh { nothing, makes, models_of_make, years_of_model, parts, conditions };
struct show_refresh_state {
    bool donor_panel = false;
    bool home_page = false;
    bool make_chosen = false;
    bool has_range = false;
    bool first_year_zero = false;
    bool part_chosen = false;
    bool conditions_page = false;
};
show_refresh page_after_show(const show_refresh_state& state);
