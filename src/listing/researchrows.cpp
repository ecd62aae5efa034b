/*
 * Keeps the rows of each research list window and the price boxes a picked row writes to; a picked
 * row either opens its page in the browser or has its price in cents proposed into those boxes.
 */
#include "listing/researchrows.h"

#include "core/textutil.h"
#include "listing/priceproposal.h"
#include "platform/weblinks.h"

#include <wx/listctrl.h>
#include <wx/textctrl.h>

void research_rows::set_price_boxes(wxTextCtrl* price, wxTextCtrl* buy_it_now, std::function<wxString()> first_rate)
{
    price_text = price;
    bin_text = buy_it_now;
    first_domestic_rate = std::move(first_rate);
}

void research_rows::on_link(wxListEvent& event)
{
    // An event from a list never registered through rows_of(), or for an index with no stored row,
    // does nothing.
    auto list = lists.find(dynamic_cast<wxWindow*>(event.GetEventObject()));
    if (list == lists.end())
        return;
    auto row = list->second.find(event.GetIndex());
    if (row == list->second.end())
        return;
    open_web_page(from_utf8(row->second.url));
}

void research_rows::on_research_activated(wxListEvent& event)
{
    const unsigned cents = static_cast<unsigned>(event.GetData());
    if (cents == 0) {
        on_link(event);
        return;
    }
    if (!price_text)
        return;
    // Without a rate callback the proposal is weighed against an empty rate.
    const wxString rate = first_domestic_rate ? first_domestic_rate() : wxString();
    const priceproposal proposal = propose_price(cents, rate, price_text->GetValue());
    price_text->SetValue(proposal.price);
    if (bin_text)
        bin_text->SetValue(proposal.buy_it_now);
}
