#pragma once
// The tracker's donor-vehicle records: reading the "/recent.json" reply into
// the records kept by bike name, and the list of hidden bike names (setting
// "Ignore Recent": one name per line, backslash escaping a line feed or a
// backslash inside a name).
#include "app/recentbike.h"

#include <nlohmann/json.hpp>
#include <wx/arrstr.h>
#include <wx/string.h>

#include <map>
#include <set>
#include <string>
#include <vector>

// Applies the reply (a JSON array of records) to records, in order, and
// returns the names of the records to show. A record whose "bike_name" is
// hidden (whole name, case-sensitive) is left out, and so is one that is not
// an object or lacks a field ("bike_name", "make", "model", "submodel",
// "first_year", "last_year", "year", "purchase_price", "title_mileage",
// "speedo_mileage"; "video_url" is optional and, when absent or null, the address
// kept from an earlier reply stays). A later record of the same name
// overwrites the earlier one. Numbers are read as unsigned 32-bit values (a
// fraction is cut off; true and false give 1 and 0), but "purchase_price",
// an amount in dollars: a whole number so read, or a fraction to the nearest
// cent (not below 0, below 2^32); a field of another
// kind throws the JSON reader's type error, and a reply that is not an array
// throws std::runtime_error.
std::set<wxString> apply_recent_reply(const nlohmann::json& reply, const wxArrayString& hidden,
                                      std::map<std::string, recentbike>& records);

// The names of "Ignore Recent" as a list.
wxArrayString split_ignore_list(const wxString& setting);
// The setting's text with one more name: sorted by code units, without duplicates.
wxString add_ignored_name(const wxString& setting, const wxString& name);

// The tracker's records that the model list still has: the first model with
// the record's make whose first range equals the record's range in name,
// submodel, first and last year; null when there is none.
const model* find_recent_model(const std::vector<model>& models, const recentbike& record);
