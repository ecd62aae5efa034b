#pragma once
// A part template of the catalogue.
#include "core/money.h"
#include "core/shipping.h"
#include "core/specific.h"

#include <nlohmann/json.hpp>
#include <wx/arrstr.h>
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

struct part {
    part();

    nlohmann::json specifics_json;      // item specifics as received: [{name, value, user}]
    std::vector<specific> specifics;    // the same, parsed on first use
    int id = 0;                         // server id; 0 = not saved yet
    // The record in this program from its creation on: copies keep it, a
    // rename or any other edit keeps it, a new template (and a duplicate)
    // gets its own. The saves of one record follow each other; the server's
    // id reaches every save of it however it was renamed meanwhile.
    std::uint64_t record;
    wxString title;
    wxString listing_title;
    wxString category;                  // eBay category id as text
    wxString keywords;
    wxString equation = wxS("avg");     // price equation
    wxString store_category;
    wxString group;                     // comma-separated groups
    wxString groups;                    // comma-separated tag groups
    wxString image;                     // picture address on the server
    wxString stock_location;
    wxString conditions;                // comma-separated conditions offered
    wxString variations;
    money min_price;
    money max_price;                    // 0 = no bound
    int weight_major = 0;               // pounds
    int weight_minor = 0;               // ounces
    int width = 0;
    int length = 0;
    int depth = 0;
    int min_pictures = 0;
    bool builtin = false;
    bool hidden = false;
    shippingdetails domestic;           // flat by default
    shippingdetails international;      // calculated by default
    std::set<wxString> words;           // lower-cased title words (parts page filter)

    // A record number never given before (for a template made as a copy).
    static std::uint64_t new_record();

    // Identity: title, group, listing title, category and the builtin flag.
    std::uint32_t hash() const;

    // The item specifics, read from specifics_json on first use (partjson.cpp).
    // Throws catalogue_format_error when specifics_json is not a list of them.
    std::vector<specific>& get_specifics();
    // Path of the template's picture file in the part picture folder; may
    // move an older picture file into place (partpictures.cpp).
    wxString image_file() const;
    // Sends the template (with its picture) to the server, or asks the server
    // to delete it, in the background, behind the earlier saves and deletions
    // (partstore.h): the token (renewed when it has expired) is read and the
    // request made off the calling thread; a refusal or a failure to send is
    // shown with what was not saved.
    // `taken`, when given, runs on the GUI thread once the server took the save.
    void save(std::function<void()> taken = {}) const;
    void remove() const;
    // Same identity.
    bool operator==(const part& other) const { return hash() == other.hash(); }
    // By lower-cased title.
    bool operator<(const part& other) const;
    // The groups of `group` (split_list).
    wxArrayString get_groups() const;
};
