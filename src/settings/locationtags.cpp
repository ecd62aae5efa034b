/*
 * Turns a typed list of stock locations into location tags. split_locations breaks the entry at
 * commas that have no backslash before them, and valid_location checks each piece.
 * print_location_tag_entry refuses the whole entry before anything prints if any piece fails.
 * print_location_tags fills the "LOCATION" text of the layout beside the program and prints one
 * label per location on the first label printer found. All answers to the user go through
 * get_label_prompts, so the printing may run off the GUI thread, and a failure for one location is
 * told before the loop goes on to the next.
 */
#include "settings/locationtags.h"

#include "platform/labelfile.h"
#include "platform/labelprinters.h"
#include "platform/programfolder.h"
#include "settings/inventorytags.h"
#include "settings/labelprompts.h"

std::vector<wxString> split_locations(const wxString& text)
{
    std::vector<wxString> locations;
    // An empty entry gives no locations at all rather than one empty location, so
    // print_location_tag_entry returns without clearing or printing.
    if (text.empty())
        return locations;
    wxString current;
    for (size_t i = 0; i < text.length(); ++i) {
        const wxUniChar c = text[i];
        // A backslash counts only right before a comma: "#A\,B" gives the single location "#A,B",
        // while a backslash before any other character is kept as it is.
        if (c == '\\' && i + 1 < text.length() && text[i + 1] == ',') {
            current += ',';
            ++i;
        } else if (c == ',') {
            locations.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last piece is pushed even when empty, so "#A," gives "#A" and "". The empty one then
    // fails valid_location and stops the whole entry.
    locations.push_back(current);
    return locations;
}

bool valid_location(const wxString& location)
{
    // The length includes the "#": "#B_1234567" (10 characters) passes, and "#B_12345678" (11)
    // does not. Only the space character is refused; other blanks such as a tab are not looked
    // for.
    return location.StartsWith("#") && location.length() <= 10 && location.Find(' ') == wxNOT_FOUND;
}

wxString location_label_path()
{
    return wxString::FromUTF8(platform::program_folder() + "/location.label");
}

void print_location_tags(const std::vector<wxString>& locations)
{
    const label_prompts prompts = get_label_prompts();
    for (const wxString& location : locations) {
        try {
            // The printing system is connected anew for each location. When it is unavailable, the
            // alert is shown with OK alone and only this location is skipped.
            std::unique_ptr<label::printing_system> printers;
            try {
                printers = label::connect_printing_system();
            } catch (const label::unavailable&) {
                prompts.printer_alert(printer_alert_text(), false);
                continue;
            }
            label::document tag = label::document::open(location_label_path().utf8_string());
            tag.set_text("LOCATION", location.utf8_string());
            const std::vector<label::destination> found = printers->label_printers();
            // With no label printer this tag is not printed, and the same message comes again for
            // each remaining location.
            if (found.empty()) {
                prompts.message("No label printers found.", "Message");
                continue;
            }
            printers->print(tag, found.front());
        } catch (const label::error& e) {
            prompts.message(wxString::FromUTF8(e.description()), wxString::FromUTF8(e.caption()));
        }
    }
}

void print_location_tag_entry(const wxString& text, const std::function<void()>& clear_entry,
                              const std::function<void(const std::vector<wxString>&)>& print)
{
    const std::vector<wxString> locations = split_locations(text);
    // Every location is checked before any is printed or the entry is cleared, so one bad piece
    // leaves the typed text in place for correction.
    for (const wxString& location : locations) {
        if (!valid_location(location)) {
            get_label_prompts().message(
                "Stock Locations must start with a \"#\", have no spaces, and be no more than 10 characters",
                "Message");
            return;
        }
    }
    if (locations.empty())
        return;
    // The entry is cleared only after every location passed, and before the printing starts.
    if (clear_entry)
        clear_entry();
    if (print)
        print(locations);
    else
        print_location_tags(locations);
}
