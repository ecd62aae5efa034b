#pragma once
// The "Show" setting: one bit mask of which classes of catalogue entries the
// pages list. An entry is hidden when its hidden flag is set, else built-in
// when its builtin flag is set, else custom (the user's own).
//
//   part templates:            0x01 built-in, 0x02 custom, 0x04 hidden
//   conditions, tags, damages: 0x08 built-in, 0x10 custom, 0x20 hidden
//   vehicle models:            0x40 built-in, 0x80 custom, 0x100 hidden
//   0x200: part-template variations listed as parts of their own
enum class catalogue_kind { parts = 0, tags = 3, models = 6 };

inline constexpr int default_show = 219;   // built-in and custom entries of every kind

// The setting's current value (default 219).
int read_show_setting();

// True when the mask shows an entry of that kind and class.
bool class_shown(int show, catalogue_kind kind, bool builtin, bool hidden);
