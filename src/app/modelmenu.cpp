#include "app/modelmenu.h"

#include "app/modellistpage.h"
#include "app/modelroad.h"
#include "app/sellerwork.h"
#include "core/catalogueforwindow.h"
#include "core/modelstore.h"
#include "core/peerchanges.h"
#include "core/textutil.h"
#include "editors/editmodel.h"
#include "platform/contextmenu.h"
#include "platform/messageboxes.h"
#include "platform/offthread.h"

#include <wx/msgdlg.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

std::vector<model_menu_entry> model_menu_entries(const model* m)
{
    if (!m)
        return {};
    std::vector<model_menu_entry> entries{model_menu_entry::edit,
                                          m->hidden ? model_menu_entry::show : model_menu_entry::hide};
    if (!m->builtin)
        entries.push_back(model_menu_entry::remove);
    return entries;
}

wxString model_menu_label(model_menu_entry entry)
{
    switch (entry) {
    case model_menu_entry::edit:
        return "&Edit";
    case model_menu_entry::show:
        return "&Show";
    case model_menu_entry::hide:
        return "&Hide";
    case model_menu_entry::remove:
        return "&Delete";
    }
    return wxString();
}

namespace {

// Runs the entry on the models at hand; `go_on` shows the page that follows
// a hide, show or delete (the page in view stands for the seller's menu).
void run_entry_on(const page_context& ctx, std::vector<model> models, std::uint32_t hash, model_menu_entry entry,
                  bool go_on)
{
    auto found = std::find_if(models.begin(), models.end(), [hash](const model& m) { return m.hash() == hash; });
    if (found == models.end())
        return;
    switch (entry) {
    case model_menu_entry::edit: {
        model edited = *found;
        {
            editmodel dialog(&edited, &ctx.frame);
            if (dialog.ShowModal() != wxID_OK)
                return;
        }
        // The models as they are after the editor's loop, taken again (a
        // reset meanwhile dropped them).
        // Its save is queued once the models are here: a close waits for it
        // meanwhile as for a change at the server.
        auto change = peer_change_entry::confirmed(peer_changes::edit_text(edited.title.utf8_string()), "the server");
        with_models(&ctx.frame, peer_changes::once_come(change, [ctx, hash, edited](std::vector<model>& now) {
            if (!save_edited_model(std::move(now), hash, edited)) {
                platform::message_box(wxString::FromUTF8(model_edit_not_kept(edited)), "Message", wxOK | wxCENTRE,
                                      &ctx.frame);
                model_list_page::refresh_navigation(ctx);
                return;
            }
            page_context next = ctx;
            next.session.set_current_model(edited);
            model_list_page::on_model_years(next);
        }), peer_changes::failure_told(change));
        return;
    }
    case model_menu_entry::show:
    case model_menu_entry::hide: {
        found->hidden = !found->hidden;
        // The tiles of the model's text, as its year-range page showed them.
        const tile_pick text{from_utf8(found->models_text()), std::nullopt};
        save_models(models, true);
        if (go_on)
            model_list_page::on_model_tile(ctx, &text);
        return;
    }
    case model_menu_entry::remove:
        models.erase(found);
        save_models(models, true);
        if (go_on)
            model_list_page::refresh_navigation(ctx);
        return;
    }
}

const char* entry_done(model_menu_entry entry)
{
    switch (entry) {
    case model_menu_entry::show:
        return "shown";
    case model_menu_entry::hide:
        return "hidden";
    case model_menu_entry::remove:
        return "deleted";
    case model_menu_entry::edit:
        break;
    }
    return "";
}

// `title` names the model to the seller (empty: not known).
void run_titled_entry(const page_context& ctx, std::uint32_t hash, const wxString& title, model_menu_entry entry)
{
    if (entry == model_menu_entry::edit) {
        // The editor opens once the models are at hand; its OK is a change
        // of its own.
        with_models(&ctx.frame, [ctx, hash, entry](std::vector<model>& models) {
            run_entry_on(ctx, std::move(models), hash, entry, true);
        });
        return;
    }
    // A hide, show or delete is the catalogue's: made once the models are
    // at hand, whatever page is in view then; the page that follows comes
    // only in place of the page of this session (rebuilt or not). Its save
    // is queued only then: a close waits for it meanwhile as for a change
    // at the server.
    const wxString named = title.empty() ? wxString("A model") : "The model \"" + title + "\"";
    const char* done = entry_done(entry);
    auto arriving = peer_change_entry::confirmed_for_work((named + " " + done).utf8_string(), "the server");
    auto work = seller_work::begin(ctx, ctx.pages.kind(), named + " was not " + done);
    with_models(&ctx.frame, peer_changes::once_come(arriving, [ctx, hash, entry, work](std::vector<model>& models) {
        const bool go_on = work->stands_untold();
        run_entry_on(ctx, std::move(models), hash, entry, go_on);
    }), seller_work::ends_on_failure(work));
}

}

void run_model_entry(const page_context& ctx, std::uint32_t hash, model_menu_entry entry)
{
    const std::optional<std::vector<model>> models = models_at_hand();
    const model* found = models ? find_model(*models, hash) : nullptr;
    run_titled_entry(ctx, hash, found ? found->title : wxString(), entry);
}

void on_model_menu(const page_context& ctx, const tile_pick* pick)
{
    if (!pick || !pick->data)
        return;
    const std::uint32_t hash = *pick->data;
    // The models may have to be downloaded first (after a reset the cache is
    // empty): fetched off the GUI thread, the busy cursor showing meanwhile.
    with_models(&ctx.frame, [ctx, hash](std::vector<model>& models) {
        const model* found = find_model(models, hash);
        const std::vector<model_menu_entry> entries = model_menu_entries(found);
        const wxString title = found ? found->title : wxString();
        if (const auto chosen = platform::popup_entry(&ctx.frame, entries, model_menu_label))
            run_titled_entry(ctx, hash, title, *chosen);   // the models as they are after the menu's loop
    });
}
