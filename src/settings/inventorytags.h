#pragma once
// Inventory tags on the label printer.
#include <wx/image.h>
#include <wx/string.h>

#include <string>

// Carries out the setting "Inventory Options" for one listed item: opens the
// item page and prints the selected tag layouts. Called by the upload thread,
// which waits for it; its own failures end in a message.
void print_inventory_tag(const wxString& item, const wxString& title, const wxString& url, const wxString& label,
                         const wxImage* picture, const wxString& stock_number, const wxString& mpn,
                         const wxString& price, const wxString& brand, const wxString& make,
                         const wxString& model, const wxString& year, const wxString& batch_name,
                         const wxString& stock_location, const wxString& mileage, const wxString& part_type);

// Reads the item from eBay and prints its tag through print_inventory_tag.
void print_item_tag(const std::string& item);
