#include "editors/showchoices.h"

#include "core/part.h"

namespace {

// Each box's field and its bit of "Show".
struct show_bit {
    bool show_choices::*field;
    int bit;
};

constexpr show_bit show_bits[] = {
    {&show_choices::parts_builtin, 1 << 0},      {&show_choices::parts_custom, 1 << 1},
    {&show_choices::parts_hidden, 1 << 2},       {&show_choices::variations, 1 << 9},
    {&show_choices::conditions_builtin, 1 << 3}, {&show_choices::conditions_custom, 1 << 4},
    {&show_choices::conditions_hidden, 1 << 5},  {&show_choices::models_builtin, 1 << 6},
    {&show_choices::models_custom, 1 << 7},      {&show_choices::models_hidden, 1 << 8},
};

}

show_choices show_choices_from_bits(int bits)
{
    show_choices out;
    for (const show_bit& b : show_bits)
        out.*b.field = (bits & b.bit) != 0;
    return out;
}

int show_bits_from_choices(const show_choices& choices, int previous)
{
    int bits = previous;
    for (const show_bit& b : show_bits)
        bits = choices.*b.field ? bits | b.bit : bits & ~b.bit;
    return bits;
}

std::map<wxString, bool> template_groups(const std::vector<part>& templates)
{
    std::map<wxString, bool> groups;
    for (const part& p : templates)
        for (const wxString& group : p.get_groups()) {
            const auto [at, first] = groups.emplace(group, !p.hidden);
            if (!first)
                at->second = at->second || !p.hidden;
        }
    return groups;
}
