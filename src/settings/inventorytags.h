#pragma once
// Inventory tags on the label printer.
//
// The setting "Inventory Options" (default 5) says what happens for a listed
// item: bit 0 opens the item's page in the browser; bits 1 to 5 print the
// custom tag ("custom.label", made for one customer and not shipped) and the
// tag styles A to D ("template0.label" to "template3.label"), in that order,
// one label each. The layouts lie beside the program. Messages and the
// printer alert go through the label prompts (settings/labelprompts.h), so
// the upload thread may call these and wait for the user's answers.
#include <wx/image.h>
#include <wx/string.h>

#include <optional>
#include <functional>
#include <string>
#include <vector>

class wxWindow;

// What an inventory tag shows of one listed item: the values its layouts
// name (an empty one prints empty) and its picture.
struct inventory_tag {
    wxString item;             // the eBay item number
    wxString title;
    wxString url;              // the item's page, opened when the options say so
    wxString label;            // the custom label (SKU)
    // None: the layouts' picture is left out; an invalid one (its file
    // failed to load) prints blank.
    std::optional<wxImage> picture;
    wxString stock_number;
    wxString mpn;
    wxString price;
    wxString brand;
    wxString make;
    wxString model;
    wxString year;
    wxString batch_name;
    wxString stock_location;
    wxString mileage;
    wxString part_type;
};

// Carries out the setting "Inventory Options" for one listed item: opens the
// item page and prints the selected tag layouts. Throws nothing; its failures
// end in a message. Without a printing system it shows the printer alert
// unless "Printer Alert" is 0.
void print_inventory_tag(const inventory_tag& tag);

// What printing the tags of several items came to, for one word: why each
// tag was not printed ("Failed to fetch item:" and the error, or why the
// printing failed) or printed without its picture ("Failed to download
// image from ..."), one line for each reason, and last the numbers of the
// tags not printed. Empty: every tag printed whole.
struct item_tags_report {
    std::string text;
    std::string caption;   // "Partwright" when an item could not be fetched, else "Message"
};

// Reads each item from eBay (GetItem) and prints its tag as
// print_inventory_tag does, with the item's first picture, and the last
// four characters of the item number as its stock number; says nothing
// itself. An outage of eBay ends it: the outage is thrown
// (platform::unreachable_error), `not_printed` saying which tags were not
// printed, for the press's one word.
item_tags_report print_item_tags(const std::vector<std::string>& numbers, std::string& not_printed);
// The same for one item, its report told in a message.
void print_item_tag(const std::string& item);

// Prints the tags of the items, in order, off the GUI thread under the busy
// cursor: the dialog that asked (`owner`) stays responsive. The printing is
// the program's: its report, or an outage with the tags not printed, is told
// in one word also after that dialog closed: given `tell`, by it (a dialog's
// status line) and never in a box while the dialog is open, in one line once
// it has gone; else in one message, or in the outage's word. GUI thread.
void print_item_tags_later(wxWindow* owner, std::vector<std::string> items,
                           std::function<void(const std::string& said)> tell = {});

// The layout of tag file n: 0 "custom.label", 1 to 4 "template0.label" to
// "template3.label", in the program's folder.
wxString label_template_path(int n);

// The printer alert's text: what to check when the printing system cannot be
// reached.
wxString printer_alert_text();

// The picture as it goes on a label: a PNG file of at most 1200 pixels on its
// longer side; empty for an image that is not valid (its file failed to
// load), which leaves the label's picture blank.
std::string label_picture_png(const wxImage& picture);

// The largest picture a label takes.
inline constexpr int label_picture_side = 1200;

// A picture file read for a label: upright, shrunk while it is read to at
// most label_picture_side pixels each way (a camera's 24 megapixels are
// never decoded whole to print a tag); invalid when it cannot be read or
// does not decode whole (a file cut short is not printed grey). Any thread.
wxImage load_label_picture(const wxString& path);
