// The listing page's window: its picture-count line and the research rows'
// links and price proposals.
#include "core/settings.h"
#include "listing/listingpage.h"
#include "listing/researchrows.h"
#include "platform/weblinks.h"
#include "support/guitest.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <vector>

TEST(ListingPage, ShowsItsTextsAndCountsPictures)
{
    testing_support::temp_home home;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "listing");
    auto* page = new listing_page(frame, "Front Brake Caliper", "Good condition");
    auto label = [&](const char* name) {
        auto* text = dynamic_cast<wxStaticText*>(wxWindow::FindWindowByName(name, page));
        return text ? text->GetLabel() : wxString("<none>");
    };
    EXPECT_EQ(label("title"), "Front Brake Caliper");
    EXPECT_EQ(label("description"), "Good condition");
    EXPECT_EQ(label("pictureStatus"), "");

    write_registry_dword("Min Pictures", 10);
    page->update_picture_status(5, 20);
    EXPECT_EQ(label("pictureStatus"), "5 pictures added. 15 pictures are required.");
    page->update_picture_status(12, 0);
    EXPECT_EQ(label("pictureStatus"), "12 pictures added.");
    frame->Destroy();
    testing_support::pump_events();
}

TEST(ListingPage, ResearchRowsOpenPagesAndProposePrices)
{
    std::vector<wxString> opened;
    const web_opener previous = set_web_opener([&](const wxString& url) { opened.push_back(url); });
    auto* frame = new wxFrame(nullptr, wxID_ANY, "research");
    auto* page = new wxPanel(frame);
    auto* list = new wxListCtrl(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_ICON);
    auto* price = new wxTextCtrl(page, wxID_ANY, "4.99");
    auto* bin = new wxTextCtrl(page, wxID_ANY, "");
    research_rows rows;
    rows.set_price_boxes(price, bin, [] { return wxString("1"); });
    list->InsertItem(0, "search");
    list->InsertItem(1, "sold");
    list->InsertItem(2, "script");
    list->SetItemData(1, 500);
    rows.rows_of(list)[0].url = "https://www.ebay.com/sch/i.html?_nkw=caliper";
    rows.rows_of(list)[1].url = "https://www.ebay.com/itm/1";
    rows.rows_of(list)[2].url = "javascript:alert(1)";

    auto event = [&](wxEventType type, long row) {
        wxListEvent e(type, list->GetId());
        e.SetEventObject(list);
        e.m_itemIndex = row;
        e.m_item.m_data = list->GetItemData(row);
        return e;
    };
    wxListEvent open_tile = event(wxEVT_LIST_ITEM_SELECTED, 0);
    rows.on_research_activated(open_tile);
    EXPECT_EQ(opened, (std::vector<wxString>{"https://www.ebay.com/sch/i.html?_nkw=caliper"}));
    wxListEvent sold = event(wxEVT_LIST_ITEM_SELECTED, 1);
    rows.on_research_activated(sold);
    EXPECT_EQ(price->GetValue(), "3.99");
    EXPECT_EQ(bin->GetValue(), "5.985");
    wxListEvent activated = event(wxEVT_LIST_ITEM_ACTIVATED, 1);
    rows.on_link(activated);
    EXPECT_EQ(opened.back(), "https://www.ebay.com/itm/1");
    wxListEvent script = event(wxEVT_LIST_ITEM_ACTIVATED, 2);
    rows.on_link(script);
    EXPECT_EQ(opened.size(), 2u);   // not opened

    set_web_opener(previous);
    frame->Destroy();
    testing_support::pump_events();
}
