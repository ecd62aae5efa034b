#pragma once
// eBay's condition values: those of the stored "Conditions" reply (eBay's
// item condition policies of category 6755), and the names the condition
// editor offers for a category.
#include <wx/arrstr.h>

#include <map>
#include <string>

// Condition id to its display name, ascending by id; a later condition with
// the same id replaces the earlier one. Empty when nothing is stored. A
// condition without conditionId or conditionDescription, or a reply that is
// not JSON, throws.
std::map<int, std::string> load_condition_values();

// The names to offer: those of eBay's reply for the category, in reply order;
// when it names none, those of load_condition_values in ascending id order.
// Throws as load_condition_values when reading either reply fails.
wxArrayString condition_names(const std::string& category_reply);

// Asks eBay for the conditions of the category (decimal text; other text asks
// for 0) with the stored access token and gives condition_names of the reply.
// No token gives the stored names; so does an error reply or one that
// cannot be read, told as a notice of the press under way, and eBay out of
// reach, whose outage is told as the failure of the press under way
// (platform::tell_outage_failure). Waits for eBay: not on the GUI thread.
wxArrayString ask_condition_names(const wxString& categoryid);
