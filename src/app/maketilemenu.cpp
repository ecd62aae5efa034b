#include "app/maketilemenu.h"

#include "app/modellistpage.h"
#include "app/modelroad.h"
#include "app/sellerwork.h"
#include "app/tilepictures.h"
#include "core/catalogueforwindow.h"
#include "core/modelstore.h"
#include "core/peerchanges.h"
#include "platform/filedialog.h"
#include "platform/contextmenu.h"
#include "platform/messageboxes.h"
#include "platform/offthread.h"

#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <memory>
#include <stdexcept>
#include <string>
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

// The models are taken as they are after the menu's loop (a reset meanwhile
// dropped them). The change is made once they are at hand, for the page of
// this session in view then, also one rebuilt meanwhile, which is built
// again; another page in view then leaves it undone, and the status line
// says so. A close waits for it meanwhile as for a change at the server.
void set_make_hidden(const page_context& ctx, const wxString& make, bool hidden)
{
    const char* done = hidden ? "hidden" : "shown";
    auto arriving = peer_change_entry::confirmed_for_work("The make \"" + make.utf8_string() + "\" " + done, "the server");
    auto work = seller_work::begin(ctx, ctx.pages.kind(), "The make \"" + make + "\" was not " + done);
    with_models(&ctx.frame, peer_changes::once_come(arriving, [ctx, work, make, hidden](std::vector<model>& models) {
        if (!work->stands_now())
            return;
        for (auto& m : models)
            if (m.make == make)
                m.hidden = hidden;
        save_models(models, true);
        model_list_page::refresh_navigation(ctx);
    }), seller_work::ends_on_failure(work));
}

// The picture chosen is the catalogue's: taken whatever became of the page
// (the main window's work); the page is built again only while it is still
// there. A photo from a slow stick is read off the GUI thread.
void set_picture_of_page(const page_context& ctx, const platform::window_link& page, const wxString& label,
                         const wxString& file)
{
    // A picture not taken is a failure of the work, so that it is told
    // however the work ends: above the window, or in the program's last
    // word when the program began to end meanwhile.
    const auto rebuild = [ctx, page] {
        if (page.alive())
            rebuild_after_picture_change(ctx);
    };
    platform::run_off_gui_thread<void>(
        &ctx.frame,
        [label = label.Clone(), file = file.Clone()] {
            const std::string problem = set_tile_picture_file(label, file);
            if (!problem.empty())
                throw std::runtime_error(("The picture " + file + " was not set as the picture of " + label + ": " +
                                          wxString::FromUTF8(problem) + ".")
                                             .utf8_string());
        },
        rebuild,
        [ctx, rebuild](const std::string& text) {
            platform::message_box(wxString::FromUTF8(text), "Message", wxOK | wxICON_WARNING, &ctx.frame);
            rebuild();
        });
}

}

void on_tile_menu(const page_context& ctx, const tile_pick* pick)
{
    if (!pick || pick->label.empty())
        return;
    const wxString label = pick->label;
    // The entries act for the page in view: none once it went with the menu
    // open, or while the models were still to be downloaded. The context is
    // copied first: it may be that page's own.
    const page_context here = ctx;
    with_models(here.owner(), [here, label](std::vector<model>& models) {
        std::vector<wxString> labels;
        std::vector<void (*)(const page_context&, const wxString&)> actions;
        for (const auto& item : tile_menu_items(models, label)) {
            actions.push_back(item == "&Set Image"      ? &on_set_image
                              : item == "&Delete Image" ? &on_delete_image
                              : item == "&Show"         ? &on_show_make
                                                        : &on_hide_make);
            labels.push_back(item);
        }
        const int chosen = platform::popup_choice(here.owner(), labels);
        if (chosen >= 0)
            actions[static_cast<std::size_t>(chosen)](here, label);
    });
}

void on_set_image(const page_context& ctx, const wxString& label)
{
    wxFileDialog dialog(&ctx.frame, "Select a file", "", "", platform::image_files_wildcard(),
                        wxFD_OPEN, wxDefaultPosition, wxDefaultSize, "filedlg");
    platform::fit_file_dialog(dialog);
    const platform::window_link page(ctx.owner());
    if (dialog.ShowModal() == wxID_OK)
        set_picture_of_page(ctx, page, label, dialog.GetPath());
    else if (page.alive())
        rebuild_after_picture_change(ctx);
}

void set_tile_picture(const page_context& ctx, const wxString& label, const wxString& file)
{
    set_picture_of_page(ctx, platform::window_link(ctx.owner()), label, file);
}

void on_delete_image(const page_context& ctx, const wxString& label)
{
    delete_tile_picture(label);
    rebuild_after_picture_change(ctx);
}

void on_show_make(const page_context& ctx, const wxString& label)
{
    set_make_hidden(ctx, label, false);
}

void on_hide_make(const page_context& ctx, const wxString& label)
{
    set_make_hidden(ctx, label, true);
}
