#pragma once
// The rows of the listing page's research lists: what each row stands for,
// and what picking one does (open its page, or propose the price of a sold
// item).
#include <wx/string.h>

#include <functional>
#include <map>
#include <string>

class wxListEvent;
class wxTextCtrl;
class wxWindow;

// The data behind one row of a research list.
struct listinginfo {
    std::string item_id;
    std::string url;      // row 0: the eBay search the list stands for
    std::string seller;
    std::string title;
    std::string date;
    double price = 0;
    double total = 0;     // price plus shipping (shipping counted only above 0)
};

class research_rows {
public:
    // The rows of one list (made on first use).
    std::map<long, listinginfo>& rows_of(wxWindow* list) { return lists[list]; }
    void clear() { lists.clear(); }

    // The boxes a picked sold row's price goes to (either may be null), and
    // the rate of the first domestic shipping row it is weighed against.
    void set_price_boxes(wxTextCtrl* price, wxTextCtrl* buy_it_now, std::function<wxString()> first_rate);

    // Opens the page of the row (http(s) addresses only).
    void on_link(wxListEvent& event);
    // A row without a price (item data 0) opens its page; otherwise its price
    // in cents is proposed into the price boxes (priceproposal.h).
    void on_research_activated(wxListEvent& event);

private:
    std::map<wxWindow*, std::map<long, listinginfo>> lists;
    wxTextCtrl* price_text = nullptr;
    wxTextCtrl* bin_text = nullptr;
    std::function<wxString()> first_domestic_rate;
};
