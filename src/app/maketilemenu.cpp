#include "app/maketilemenu.h"

#include "app/modellistpage.h"
#include "app/modelroad.h"
#include "app/tilepictures.h"
#include "core/modelstore.h"
#include "platform/filedialog.h"
#include "platform/contextmenu.h"

#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>

#include <utility>
#include <vector>

namespace {

void rebuild_after_picture_change(const page_context& ctx)
{
    if (!ctx.session.vehicle.make.empty())
        model_list_page::on_make_tile(ctx);
    else
        model_list_page::refresh_navigation(ctx);
}

void set_make_hidden(const wxString& make, bool hidden)
{
    auto models = get_models();
    for (auto& m : models)
        if (m.make == make)
            m.hidden = hidden;
    save_models(models, true);
}

}

void on_tile_menu(const page_context& ctx, const tile_pick* pick)
{
    if (!pick || pick->label.empty())
        return;
    const wxString label = pick->label;
    wxMenu menu;
    std::vector<std::pair<int, void (*)(const page_context&, const wxString&)>> actions;
    for (const auto& item : tile_menu_items(get_models(), label)) {
        auto handler = item == "&Set Image"      ? &on_set_image
                       : item == "&Delete Image" ? &on_delete_image
                       : item == "&Show"         ? &on_show_make
                                                 : &on_hide_make;
        actions.emplace_back(menu.Append(wxID_ANY, item)->GetId(), handler);
    }
    const int chosen = ctx.frame.GetPopupMenuSelectionFromUser(menu, platform::popup_position(&ctx.frame));
    for (const auto& [id, handler] : actions)
        if (id == chosen)
            handler(ctx, label);
}

void on_set_image(const page_context& ctx, const wxString& label)
{
    wxFileDialog dialog(&ctx.frame, "Select a file", "", "", platform::image_files_wildcard(),
                        wxFD_OPEN, wxDefaultPosition, wxDefaultSize, "filedlg");
    platform::fit_file_dialog(dialog);
    if (dialog.ShowModal() == wxID_OK)
        copy_tile_picture(label, dialog.GetPath());
    rebuild_after_picture_change(ctx);
}

void on_delete_image(const page_context& ctx, const wxString& label)
{
    delete_tile_picture(label);
    rebuild_after_picture_change(ctx);
}

void on_show_make(const page_context& ctx, const wxString& label)
{
    set_make_hidden(label, false);
    model_list_page::refresh_navigation(ctx);
}

void on_hide_make(const page_context& ctx, const wxString& label)
{
    set_make_hidden(label, true);
    model_list_page::refresh_navigation(ctx);
}
