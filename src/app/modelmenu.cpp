#include "app/modelmenu.h"

#include "app/modellistpage.h"
#include "app/modelroad.h"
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

void run_entry_on(const page_context& ctx, std::vector<model> models, std::uint32_t hash, model_menu_entry entry)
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
        auto change = std::make_shared<peer_change_entry>(peer_changes::edit_text(edited.title.utf8_string()), "the server");
        with_models(&ctx.frame, [ctx, hash, edited, change](std::vector<model>& now) {
            if (!save_edited_model(std::move(now), hash, edited)) {
                platform::message_box(wxString::FromUTF8(model_edit_not_kept(edited)), "Message", wxOK | wxCENTRE,
                                      &ctx.frame);
                model_list_page::refresh_navigation(ctx);
                return;
            }
            page_context next = ctx;
            next.session.set_current_model(edited);
            model_list_page::on_model_years(next);
        });
        return;
    }
    case model_menu_entry::show:
    case model_menu_entry::hide: {
        found->hidden = !found->hidden;
        // The tiles of the model's text, as its year-range page showed them.
        const tile_pick text{from_utf8(found->models_text()), std::nullopt};
        save_models(models, true);
        model_list_page::on_model_tile(ctx, &text);
        return;
    }
    case model_menu_entry::remove:
        models.erase(found);
        save_models(models, true);
        model_list_page::refresh_navigation(ctx);
        return;
    }
}

}

void run_model_entry(const page_context& ctx, std::uint32_t hash, model_menu_entry entry)
{
    with_models(&ctx.frame,
                [ctx, hash, entry](std::vector<model>& models) { run_entry_on(ctx, std::move(models), hash, entry); });
}

void on_model_menu(const page_context& ctx, const tile_pick* pick)
{
    if (!pick || !pick->data)
        return;
    const std::uint32_t hash = *pick->data;
    // The models may have to be downloaded first (after a reset the cache is
    // empty): fetched off the GUI thread, the busy cursor showing meanwhile.
    with_models(&ctx.frame, [ctx, hash](std::vector<model>& models) {
        const std::vector<model_menu_entry> entries = model_menu_entries(find_model(models, hash));
        if (const auto chosen = platform::popup_entry(&ctx.frame, entries, model_menu_label))
            run_model_entry(ctx, hash, *chosen);   // the models as they are after the menu's loop
    });
}
