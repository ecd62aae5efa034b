// Context menu of the research lists.
#include "listing/researchmenu.h"

#include "core/peerchanges.h"
#include "core/keyturns.h"
#include "core/moneytext.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "ebay/listingcalls.h"
#include "ebay/request.h"
#include "listing/listingformpanel.h"
#include "listing/listingpage.h"
#include "listing/researchpanel.h"
#include "platform/contextmenu.h"
#include "platform/handlerexceptions.h"
#include "platform/messageboxes.h"
#include "platform/offthread.h"
#include "platform/percentencode.h"
#include "platform/weblinks.h"

#include <wx/app.h>
#include <wx/clntdata.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <cstdint>


namespace {

const research_row* payload_record(wxCommandEvent& event)
{
    auto* payload = dynamic_cast<research_payload*>(event.GetClientObject());
    return payload ? &payload->record : nullptr;
}

}

std::vector<research_entry> research_menu_entries(long row, const std::string& seller, const std::string& ebay_user,
                                                  bool show_titles)
{
    if (row == 0)
        return {};
    std::vector<research_entry> entries{research_entry::copy_title,
                                        show_titles ? research_entry::hide_titles : research_entry::show_titles};
    if (!seller.empty() && seller == ebay_user)
        entries.insert(entries.end(), {research_entry::edit_price, research_entry::edit_listing});
    return entries;
}

wxString research_entry_label(research_entry entry)
{
    switch (entry) {
    case research_entry::copy_title:
        return "Copy &Title";
    case research_entry::show_titles:
        return "&Show Titles";
    case research_entry::hide_titles:
        return "&Hide Titles";
    case research_entry::edit_price:
        return "&Edit price";
    case research_entry::edit_listing:
        return "Edit &listing";
    }
    return wxString();
}

money_box_reading read_new_price(const wxString& answer)
{
    return read_money_box(to_utf8(answer), "The new price", money_range::above_zero);
}

wxString price_question_default(money price)
{
    return wxString::FromUTF8(money_shown(price));
}

std::string revise_page_address(const std::string& item_id)
{
    return ebay::address(ebay::service::web,
                         "/ebaymotors/ws/eBayISAPI.dll?ReviseListing&itemid=" +
                             platform::percent_encode(item_id, platform::is_unreserved, platform::hex_case::upper));
}

namespace {

// The revisions of one item, in the order the seller asked for them: eBay
// keeps the price asked last. Never destroyed: a revision may still run
// while the process ends.
key_turns& price_revisions()
{
    static auto* turns = new key_turns;
    return *turns;
}

}

std::uint64_t take_price_turn(const std::string& item_id)
{
    return price_revisions().take(item_id);
}

void send_price_in_turn(const std::string& item_id, money price, std::uint64_t taken)
{
    // The program's end waits for it, queued or sent.
    const peer_change_entry change("The new price of eBay item " + item_id, "eBay");
    const key_turns::turn turn = price_revisions().wait(item_id, taken);
    ebay::revise_item(to_utf8(get_ebay_access_token()).c_str(), item_id, price, nullptr);
}

void send_new_price(const research_row& record, money price, wxWindow* asker)
{
    // The answer is told whatever page is in view by then: above the asking
    // page while it lives, else above the window the seller works in.
    const auto tell = [asker = wxWeakRef<wxWindow>(asker)](const std::string& text) {
        platform::message_box(wxString::FromUTF8(text), "Message", wxOK, asker);
    };
    const std::uint64_t taken = take_price_turn(record.item_id);
    platform::run_off_gui_thread<void>(
        nullptr, [item_id = record.item_id, price, taken] { send_price_in_turn(item_id, price, taken); },
        [tell] { tell("Price changed."); }, tell, {.busy_cursor = true});
}

void listing_page::on_research_menu(wxContextMenuEvent& event)
{
    auto* list = dynamic_cast<wxListCtrl*>(event.GetEventObject());
    if (!list || !research_lists)
        return;
    // The menu opens once per press, after the list has handled it, for the
    // row the press left focused.
    if (!research_lists->take_menu_request())
        return;
    CallAfter([this, list] {
        research_lists->menu_request_done();
        open_research_menu(list);
    });
}

void listing_page::open_research_menu(wxListCtrl* list)
{
    const long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    if (row == 0)
        return;
    // No row focused, or none behind it: the menu works on an empty record.
    const research_row* found = research_lists ? research_lists->row(list, row) : nullptr;
    const research_row record = found ? *found : research_row();
    const bool titles_shown = setting::show_titles.on();
    const std::vector<research_entry> entries =
        research_menu_entries(row, record.seller, to_utf8(get_ebay_user()), titles_shown);
    const auto chosen = platform::popup_entry(this, entries, research_entry_label);
    if (!chosen)
        return;
    switch (*chosen) {
    case research_entry::copy_title:
        // The hold may have begun while the menu was open.
        if (values_held("The title was not copied"))
            break;
        if (form_panel && form_panel->title_box())
            form_panel->title_box()->SetValue(wxString::FromUTF8(record.title));
        break;
    case research_entry::show_titles:
    case research_entry::hide_titles: {
        wxCommandEvent toggle(wxEVT_MENU);
        on_show_titles(toggle);
        break;
    }
    case research_entry::edit_price:
    case research_entry::edit_listing: {
        // The event does not own its client object: the payload lives here.
        research_payload payload(record);
        wxCommandEvent edit(wxEVT_MENU);
        edit.SetClientObject(&payload);
        if (*chosen == research_entry::edit_price)
            on_edit_price(edit);
        else
            on_edit_listing(edit);
        break;
    }
    }
}

void listing_page::on_show_titles(wxCommandEvent&)
{
    show_titles = !setting::show_titles.on();
    setting::show_titles.set(show_titles ? 1 : 0);
    search_prices();
}

void listing_page::on_edit_price(wxCommandEvent& event)
{
    const research_row* record = payload_record(event);
    if (!record)
        return;
    const wxWeakRef<wxWindow> still_here(this);
    const wxString answer =
        platform::text_from_user("Enter new price:", "Partwright", price_question_default(record->price), this);
    if (answer.empty() || !still_here)
        return;
    const money_box_reading price = read_new_price(answer);
    if (!price.amount) {
        platform::message_box(wxString::FromUTF8(price.refusal), "Message", wxOK, this);
        return;
    }
    send_new_price(*record, *price.amount, this);
}

void listing_page::on_edit_listing(wxCommandEvent& event)
{
    if (const research_row* record = payload_record(event))
        open_web_page(wxString::FromUTF8(revise_page_address(record->item_id)));
}
