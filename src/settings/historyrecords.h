#pragma once
// The listing history as the History dialog reads it: the records the upload
// writes under "History\<seconds>" in the settings store (at most ten, one
// per listing sent), what a row shows, the reprint of a listed item's tag,
// deleting a record, the item numbers typed for tags, and what a record
// gives the listing page when it is listed again.
//
// A record's "id" is present and non-empty only when the listing reached
// eBay. The records are written by the upload thread while the dialog may be
// open; everything here reads the store afresh.
#include "core/model.h"
#include "core/part.h"
#include "ebay/listingrecord.h"

#include <wx/string.h>

#include <optional>
#include <string>
#include <vector>

// One row of the dialog; `key` is the record's name under "History".
struct history_row {
    std::string key;
    wxString id;
    wxString title;
    wxString picture;   // the first picture file, empty when none
    bool uploading = false;   // an upload running now writes it (core/runninguploads.h)
};

// The records in key order (so oldest first); with errors_only only those
// without an id whose upload has ended (the listings that failed). None when
// there is no history.
std::vector<history_row> history_rows(bool errors_only);

// The first path of a picture list as the upload joins it (";" between
// paths, a backslash before a ";" that belongs to a path); empty when none.
wxString first_picture(const wxString& images);

// The price text of a reprint: the larger of the two prices in cents
// ("bin price" on a tie) as the seller sees money (money_shown): 1999 gives
// "19.99", 2500 "25.00".
wxString reprint_price(int bin_cents, int start_cents);

// Prints the inventory tag of a listed item again from its record, with the
// record's first picture, and opens its page when the tag options say so.
// GUI thread or any thread tag printing runs on.
void reprint_history_record(const std::string& key);

// The record's page address ("url").
wxString history_record_url(const std::string& key);

// Removes the record with all its values.
void delete_history_record(const std::string& key);

// The number in a typed item number or address: the leading number as
// std::strtoll reads it (leading blanks and a sign allowed); when that gives
// 0, the largest number that strtoll reads from any position of the text
// (never below 0), so that an item page address gives its item number.
long long item_number_in(const wxString& text);

// The item numbers of a comma list (a backslash before a comma keeps it),
// one per entry, in decimal; an empty text gives none.
std::vector<std::string> item_numbers_in(const wxString& text);

// What a record gives a listing page opened from it again ("Try again").
// A missing text reads empty, a missing number 0.
struct history_listing {
    wxString title;                // the title and description fields' texts
    wxString description;
    wxString part;                 // the part template's title
    int part_id = 0;               // its server id; 0: not known
    wxString make;
    wxString models;               // the vehicle's models text (model::models_text)
    wxString years;                // the vehicle's years text (model::years_text)
    std::vector<wxString> pictures;
    // The listing's own values (title, description, SKU, prices, quantity,
    // first shipping rows, package), read through their declared fields.
    kept_values fields;
    // The UUID its AddItem carried; the listing sent again carries it too.
    std::string uuid;
};

// Reads the record named `key` (as the dialog hands it back). Nothing when
// the record is gone.
std::optional<history_listing> read_history_listing(const std::string& key);

// The catalogue's part template of the record's part id (however renamed
// since), else its first template titled like the record's part; null when
// none is.
const part* find_history_part(const std::vector<part>& parts, const history_listing& record);

// The catalogue's first model whose models text is the record's and, within
// it, the first range whose years text is the record's years: a copy of the
// model holding only that range. Nothing when there is no such model.
std::optional<model> find_history_vehicle(const std::vector<model>& models, const history_listing& record);
