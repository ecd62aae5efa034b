// The menu commands of the main window: settings, the catalogue reset, the
// category update, log out, listing again from the history, the Show filter
// and the maker's web pages.
#include "app/categoryupdate.h"
#include "app/mainframe.h"
#include "app/modellistpage.h"
#include "app/makerpages.h"
#include "app/relistcommand.h"
#include "app/sellerwork.h"
#include "app/showfilter.h"
#include "app/signout.h"
#include "core/catalogueforwindow.h"
#include "core/partstore.h"
#include "core/savequeue.h"
#include "core/peerchanges.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "editors/backup.h"
#include "editors/customize.h"
#include "platform/handlerexceptions.h"
#include "platform/messageboxes.h"
#include "platform/offthread.h"
#include "platform/outages.h"
#include "platform/weblinks.h"
#include "settings/history.h"
#include "settings/settingsdlg.h"

#include <wx/msgdlg.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <atomic>
#include <memory>
#include <string>

void mainframe::on_settings(wxCommandEvent&)
{
    const int salvagedesk = setting::use_salvagedesk.get();
    {
        settingsdlg dialog(this);
        dialog.ShowModal();
    }
    if (setting::use_salvagedesk.get() != salvagedesk) {
        platform::message_box("Salvagedesk option changed. You will be logged out.", "Message", wxOK, this);
        wxCommandEvent event;
        logout(event);
    }
}

void mainframe::on_reset(wxCommandEvent&)
{
    // A reset ends after its request, which may be after the dialog closed:
    // the parts page is built again from the fresh catalogue then, as well
    // as when the dialog closes.
    {
        backup dialog;
        dialog.on_caches_dropped = [frame = wxWeakRef<mainframe>(this)] {
            if (frame)
                frame->CallAfter([f = frame.get()] {
                    if (f->kind() == page_kind::parts)
                        f->show_parts();
                });
        };
        dialog.ShowModal();
    }
    if (kind() == page_kind::parts)
        show_parts();
}

void mainframe::on_update_categories(wxCommandEvent&)
{
    // One update at a time; a second command while one runs says so.
    static std::atomic<bool> running{false};
    if (running.exchange(true)) {
        show_notice_line("The categories are being updated: the update already under way tells when it is done.");
        return;
    }
    // The update belongs to the application (the next one may start once it
    // ended); its answer is shown above the window while that lives, else
    // it is the program's last word, also when the program's end dropped
    // it. A failure is told as every failure is.
    auto work = seller_work::begin(context(), kind(), "The categories were not updated");
    const auto tell = [this, work, frame = platform::window_link(this)](const std::string& text) {
        if (!frame.alive()) {
            work->settled(wxString::FromUTF8(text));
            return;
        }
        work->end();
        platform::message_box(wxString::FromUTF8(text), "Message", wxOK, this);
    };
    platform::run_off_gui_thread<std::string>(
        nullptr,
        [work, user = to_utf8(get_ebay_user())] {
            try {
                std::string told = update_categories(to_utf8(get_ebay_access_token()), user);
                running = false;
                work->settled(wxString::FromUTF8(told));
                return told;
            } catch (...) {
                running = false;
                work->settled();
                throw;
            }
        },
        tell,
        [work, tell](const std::string& error) {
            if (platform::failure_already_told())
                work->end();   // the outage's word tells it
            else
                tell(error);
        },
        {.busy_cursor = true});
}

void mainframe::on_logout(wxCommandEvent& event)
{
    if (platform::message_box("Are you sure you want to log out?", "Partwright", wxYES_NO | wxNO_DEFAULT, this)
        != wxYES)
        return;
    logout(event);
}

void mainframe::logout(wxCommandEvent&)
{
    closing.log_out();
}

void mainframe::on_history(wxCommandEvent&)
{
    wxString key;
    {
        history dialog(0);
        if (dialog.ShowModal() != wxID_OK)
            return;
        key = dialog.chosen;
    }
    if (!key.empty())
        relist_from_history(*this, key);
}

void mainframe::on_blacklist(wxCommandEvent&)
{
    open_web_page(blacklist_page());
}

void mainframe::on_show_types(wxCommandEvent&)
{
    const int previous = read_show_setting();
    customize dialog;
    static_cast<show_choices&>(dialog) = show_choices_from_bits(previous);
    if (dialog.ShowModal() != wxID_OK)
        return;
    setting::show.set(show_bits_from_choices(dialog, previous));
    // The templates may still be on their way (the download started with
    // the window): the groups are applied, and the page shown again, once
    // they are here. Their saves are queued only then: until then a close
    // waits for them as for a change at the server.
    auto arriving = peer_change_entry::confirmed("The groups chosen in \"Show\"", "the server");
    with_parts(this, peer_changes::once_come(arriving, [this, groups = dialog.groups](std::vector<part>&) {
        {
            parts_ref parts = get_parts(false);
            save_batch press("The groups chosen in \"Show\" were not all saved");
            for (std::size_t changed : apply_group_choices(*parts, groups))
                (*parts)[changed].save();
        }
        refresh_after_show_types();
    }), peer_changes::failure_told(arriving));
}

void mainframe::refresh_after_show_types()
{
    show_refresh_state state;
    state.donor_panel = kind() == page_kind::donor_panel;
    state.home_page = kind() == page_kind::home;
    state.make_chosen = !session.vehicle.make.empty();
    state.has_range = !session.vehicle.ranges.empty();
    state.first_year_zero = state.has_range && session.vehicle.ranges.front().firstyear == 0;
    state.part_chosen = session.chosen_part.has_value();
    state.conditions_page = kind() == page_kind::conditions;
    const show_refresh refresh = page_after_show(state);
    // The page is built again only when the seller may leave it.
    if (refresh != show_refresh::nothing && !may_replace_page_unpressed())
        return;
    switch (refresh) {
    case show_refresh::nothing:
        break;
    case show_refresh::makes:
        model_list_page::refresh_navigation(context());
        break;
    case show_refresh::models_of_make:
        model_list_page::on_make_tile(context());
        break;
    case show_refresh::years_of_model:
        model_list_page::on_model_tile(context());
        break;
    case show_refresh::parts:
        show_parts();
        break;
    case show_refresh::conditions:
        show_conditions(true);
        break;
    }
}

void mainframe::on_contact(wxCommandEvent&)
{
    open_web_page(contact_page());
}

void mainframe::on_tutorials(wxCommandEvent&)
{
    open_web_page(tutorials_page());
}
