#pragma once
// The context menu of the research lists' rows: copy the row's title into
// the listing's title, show or hide the titles in the rows, and, on the
// seller's own listings, change the price of the listed item or open its
// revise page on eBay.
//
// The decisions are plain functions; the listing page's handlers
// (listing_page::on_research_menu and the two edit handlers) show the menu
// and run the entries.
#include "core/moneytext.h"
#include "listing/researchlists.h"

#include <wx/clntdata.h>
#include <wx/string.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class wxWindow;

enum class research_entry { copy_title, show_titles, hide_titles, edit_price, edit_listing };

// The entries for a row, in menu order; none for row 0 (the row of eBay's own
// search). "Copy &Title", then "&Hide Titles" while titles are shown or else
// "&Show Titles", then "&Edit price" and "Edit &listing" only when the row's
// seller is the stored eBay user (neither of them empty).
std::vector<research_entry> research_menu_entries(long row, const std::string& seller, const std::string& ebay_user,
                                                  bool show_titles);
wxString research_entry_label(research_entry entry);

// The price an answer to "Enter new price:" asks for: a money box of more
// than 0 (core/moneytext.h read_money_box: "$1,249.99" gives 1249.99), whose
// refusal ("The new price must be ...") is shown and nothing sent.
money_box_reading read_new_price(const wxString& answer);

// The text the price question starts with: the row's price as the seller
// sees money (money_shown: 1234.5 -> "1234.50", 1500000 -> "1500000.00").
wxString price_question_default(money price);

// The address of the item's revise page on eBay's web site (https; the "eBay
// URL" back end when set); the item id is percent-encoded.
std::string revise_page_address(const std::string& item_id);

// The row an edit entry works on, carried by the entry's command event (its
// client object, which the event does not own) to listing_page::on_edit_price
// and on_edit_listing.
struct research_payload : wxClientData {
    explicit research_payload(research_row r) : record(std::move(r)) {}
    research_row record;
};

// A new price of an item, sent in the order asked: the turn is taken when
// the seller asks (any thread, in that order); the revision waits for the
// revisions of the item asked before, then sends. The program's end waits
// for it (core/peerchanges.h). Any thread but the GUI thread.
std::uint64_t take_price_turn(const std::string& item_id);
void send_price_in_turn(const std::string& item_id, money price, std::uint64_t turn);

// Sends the new price of the item in the background and shows "Price
// changed." or the reason it failed (caption "Message"), above `asker` while
// it lives (null: no window asked), else above the window the seller works
// in. GUI thread.
void send_new_price(const research_row& record, money price, wxWindow* asker);
