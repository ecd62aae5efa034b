/*
 * Refills a wxChoice of shipping services from the cached eBay details through
 * shipping_choice_items. The previously selected text is trimmed and used to reselect the same
 * service.
 */
#include "listing/shippingchoicebox.h"

#include "ebay/shippingchoice.h"

#include <wx/choice.h>
#include <wx/clntdata.h>

void fill_shipping_services(wxChoice* choice, bool flat, bool international, bool add_dash, bool add_empty)
{
    wxString previous = choice->GetStringSelection();
    previous.Trim(true).Trim(false);
    const shipping_choice filled =
        shipping_choice_items(read_shipping_services(), previous, flat, international, add_dash, add_empty);
    choice->Clear();
    for (const shipping_choice_item& item : filled.items) {
        if (item.is_service)
            choice->Append(item.text, new wxStringClientData(item.code));
        else
            choice->Append(item.text);
    }
    // A negative selection leaves nothing selected after Clear.
    if (filled.selection >= 0)
        choice->SetSelection(filled.selection);
}
