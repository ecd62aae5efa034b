/*
 * Turns counts, labels and measured sizes into the numbers a tile page draws with, without
 * touching any window: label order, columns, padding tiles, font steps, line breaks and where the
 * picture and label go. Nothing is shared between calls. Text is measured only through the
 * caller's width_of callback, so each result depends on the arguments alone.
 */
#include "controls/tilelayout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Appends the UTF-16 code units of one code point.
void append_utf16(std::vector<unsigned>& out, unsigned cp)
{
    // A code point above U+FFFF becomes a surrogate pair. U+1F600 gives 0xD83D then 0xDE00, so
    // such characters sort before U+E000 to U+FFFF.
    if (cp >= 0x10000 && cp <= 0x10ffff) {
        cp -= 0x10000;
        out.push_back(0xd800 + (cp >> 10));
        out.push_back(0xdc00 + (cp & 0x3ff));
    } else {
        // Every other value is already a single unit.
        out.push_back(cp);
    }
}

std::vector<unsigned> utf16_units(const wxString& text)
{
    std::vector<unsigned> out;
    // Each character takes at least one unit, so the length is a lower bound for the reserve.
    out.reserve(text.length());
    for (wxUniChar c : text)
        append_utf16(out, c.GetValue());
    return out;
}

}

bool tile_label_less(const wxString& a, const wxString& b)
{
    const auto ua = utf16_units(a);
    const auto ub = utf16_units(b);
    // Compares unit by unit, and a proper prefix sorts first.
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

std::vector<std::size_t> tile_order(const std::vector<wxString>& labels, bool ascending)
{
    // The keys are converted once per label, not once per comparison.
    std::vector<std::vector<unsigned>> keys;
    keys.reserve(labels.size());
    for (const auto& l : labels)
        keys.push_back(utf16_units(l));
    std::vector<std::size_t> order(labels.size());
    std::iota(order.begin(), order.end(), 0);
    // The descending order swaps the operands instead of negating them, so equal labels keep their
    // input order in both directions.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return ascending ? keys[a] < keys[b] : keys[b] < keys[a];
    });
    return order;
}

int tile_columns(std::size_t count)
{
    return count >= 100 ? 9 : 3;
}

std::size_t add_tile_count(std::size_t count, int columns, bool has_add_label)
{
    if (!has_add_label || columns <= 0)
        return 0;
    // One add tile, then padding up to a full row. With 7 tiles in 3 columns: 8 rounds up to 9, so
    // 2 add tiles; with 8 tiles: 9 is already full, so 1.
    std::size_t total = count + 1;
    const auto cols = static_cast<std::size_t>(columns);
    if (total % cols)
        total += cols - total % cols;
    return total - count;
}

int tile_font_steps(std::size_t n)
{
    if (n >= 99)
        return -1;
    // No tiles means no scaling.
    if (n == 0)
        return 0;
    // The smallest whole m with m >= 9 / n^(1/4); the small tolerance keeps
    // exact quotients (n = 81 gives 3) from rounding up.
    const double bound = 9.0 / std::pow(double(n), 0.25);
    // For n = 16 the bound is 9 / 2 = 4.5, giving 5 steps; n = 1 gives 9, and n = 98 gives about
    // 2.86, so 3.
    return static_cast<int>(std::ceil(bound - 1e-9));
}

int scaled_point_size(int points, int steps)
{
    double size = points;
    // The size is rounded after each step. For 10 points, 2 steps give 12 and then 14.4 rounded to
    // 14; -1 step gives 8.33 rounded to 8.
    for (int i = 0; i < std::abs(steps); ++i)
        size = std::round(steps > 0 ? size * 1.2 : size / 1.2);
    return std::max(1, static_cast<int>(size));
}

std::vector<wxString> wrap_tile_label(const wxString& label, int max_width,
                                      const std::function<int(const wxString&)>& width_of)
{
    // Pieces: words, each ending after a '/' or before a blank.
    struct piece {
        // A piece keeps whether a blank preceded it, so joining restores a single blank; a piece
        // after '/' gets none.
        wxString text;
        bool blank_before = false;
    };
    std::vector<piece> pieces;
    wxString current;
    bool blank = false;
    for (wxUniChar c : label) {
        // A run of blanks ends the current piece once and marks the next piece as following a
        // blank.
        if (c == ' ') {
            if (!current.empty())
                pieces.push_back({current, blank});
            current.clear();
            blank = true;
            continue;
        }
        current += c;
        // The '/' stays at the end of its piece, so "a/b c" becomes "a/", "b" and then "c" after a
        // blank.
        if (c == '/') {
            pieces.push_back({current, blank});
            current.clear();
            blank = false;
        }
    }
    if (!current.empty())
        pieces.push_back({current, blank});

    std::vector<wxString> lines;
    wxString line;
    for (const auto& p : pieces) {
        // The first piece of a line is taken even if it is wider than max_width.
        if (line.empty()) {
            line = p.text;
            continue;
        }
        // A piece joins the line when the joined text fits; otherwise the line is closed and the
        // piece starts the next one.
        const wxString longer = line + (p.blank_before ? " " : "") + p.text;
        if (width_of(longer) <= max_width) {
            line = longer;
        } else {
            lines.push_back(line);
            line = p.text;
        }
    }
    // An empty or all-blank label still yields one empty line.
    if (!line.empty() || lines.empty())
        lines.push_back(line);
    return lines;
}

tile_geometry layout_tile(wxSize client, wxSize picture, wxSize label, bool pushed)
{
    const int w = client.x;
    const int h = client.y;
    const bool has_label = label.x > 0 || label.y > 0;
    // A picture wider than 99 pixels goes above the label, which moves up 9 pixels and aligns to
    // the bottom.
    const bool wide_picture = picture.x > 99;

    tile_geometry g;
    g.label = wxRect(0, 0, w, h);
    // A pushed tile shifts its label 1 pixel down and to the right.
    if (pushed)
        g.label.Offset(1, 1);
    if (wide_picture) {
        g.label.Offset(0, -9);
        g.label_at_bottom = true;
    }

    // With no picture, only the label rectangle is filled in.
    if (picture.x <= 0 || picture.y <= 0)
        return g;
    // The label's height and a 10-pixel gap are kept free of the picture.
    const int room = has_label ? h - label.y - 10 : h;
    int pw = picture.x;
    int ph = picture.y;
    // A picture taller than the room shrinks to 10 below it, keeping its aspect ratio. A 120 x 80
    // picture with room 70 becomes 90 x 60.
    if (ph > room) {
        ph = room - 10;
        if (ph <= 0)
            return g;
        // The 64-bit product keeps the width from overflowing for large pictures.
        pw = static_cast<int>(static_cast<long long>(picture.x) * ph / picture.y);
        if (pw <= 0)
            return g;
    }
    int x;
    int y;
    if (wide_picture) {
        x = (w - pw) / 2;
        y = (room - ph) / 2;
    } else if (has_label) {
        // A small picture ends left of the centred label. With w = 200, a label 80 wide and a
        // picture 32 wide: x = 110 / 2 - 32 = 23, so the picture ends at 55 and the label starts
        // at 60.
        x = (w - label.x - 10) / 2 - pw;
        y = (h - ph) / 2;
    } else {
        x = (w - pw) / 2;
        y = (h - ph) / 2;
    }
    g.draw_picture = true;
    g.picture = wxRect(x, y, pw, ph);
    return g;
}
