#pragma once
// The choices of the "Customize" dialog (the Show filter) apart from its
// window: the ten boxes and the bits of the "Show" setting they stand for,
// and the part-template groups with whether each is in use.
#include <wx/string.h>

#include <map>
#include <vector>

class part;

// The ten boxes, in the dialog's field order.
struct show_choices {
    bool parts_builtin = false;        // bit 0
    bool parts_custom = false;         // bit 1
    bool parts_hidden = false;         // bit 2
    bool variations = false;           // bit 9
    bool conditions_builtin = false;   // bit 3
    bool conditions_custom = false;    // bit 4
    bool conditions_hidden = false;    // bit 5
    bool models_builtin = false;       // bit 6
    bool models_custom = false;        // bit 7
    bool models_hidden = false;        // bit 8
};

show_choices show_choices_from_bits(int bits);

// The bits of the ten boxes; bits of `previous` outside those ten are kept.
int show_bits_from_choices(const show_choices& choices, int previous);

// Every group of the templates, sorted by name; a group is shown when at
// least one of its templates is not hidden. Templates without groups add
// nothing.
std::map<wxString, bool> template_groups(const std::vector<part>& templates);

// Applies the dialog's group ticks to the templates; returns the indexes of
// the templates that changed (the caller saves each). The groups in view are
// those of the templates that are not hidden.
// - A built-in template: the first dialog group (in the dialog's order) among
//   its groups that is unticked, or ticked but not in view; when its hidden
//   flag equals that tick, the flag becomes the opposite of the tick.
// - A custom template: every unticked dialog group leaves its group list
//   (joined again with ",", a backslash before a comma inside a name).
std::vector<size_t> apply_group_choices(std::vector<part>& templates, const std::map<wxString, bool>& groups);
