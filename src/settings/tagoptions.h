#pragma once
// The rules of the "Inventory Tag Options" dialog over the option bits of
// "Inventory Options": bit 0 opens the listing's page, bit 1 prints the
// custom tag, bits 2 to 5 print the tag styles A to D. Bits above 5 are kept
// as they are. Plain functions, so that tests need no display.

inline constexpr int tag_option_count = 6;   // the option boxes, in bit order
inline constexpr int custom_tag_bit = 1;

struct tag_option_boxes {
    bool none = false;                        // "Show no confirmation (not recommended)"
    bool options[tag_option_count] = {};      // in bit order
};

// The boxes as the dialog opens for a stored mask: 0 ticks only "none".
tag_option_boxes boxes_for_mask(int mask);

// The outcome of re-reading the six option boxes after one of them changed.
struct tag_option_change {
    int mask = 0;
    bool untick_none = false;
    bool custom_tag_missing = false;          // show the custom-tag message
};

// Re-reads the six boxes in bit order: an unticked box clears its bit; a
// ticked one sets it and unticks "none", except the custom box while the
// custom tag file is missing, which keeps its bit as it was.
tag_option_change reread_option_boxes(int mask, const bool (&ticked)[tag_option_count], bool custom_tag_exists);
