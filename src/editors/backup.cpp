#include "editors/backup.h"

#include "editors/resetsteps.h"
#include "platform/messageboxes.h"
#include "platform/offthread.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <exception>

backup::backup() : wxDialog(nullptr, wxID_ANY, "Reset")
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Reset to Default"));
    using handler = void (backup::*)(wxCommandEvent&);
    const handler handlers[3] = {&backup::on_reset_models, &backup::on_reset_parts, &backup::on_reset_tags};
    for (int i = 0; i < 3; ++i) {
        buttons_[i] = new wxButton(this, wxID_ANY, catalogue_resets[i].button);
        buttons_[i]->SetBitmap(wxArtProvider::GetBitmap(wxART_WARNING, wxART_OTHER, wxSize(16, 16)), wxLEFT);
        buttons_[i]->Bind(wxEVT_BUTTON, handlers[i], this);
        sizer->Add(buttons_[i]);
    }
    sizer->Add(CreateButtonSizer(wxOK | wxCANCEL));
    SetSizerAndFit(sizer);
}

backup::~backup() = default;

void backup::on_reset_models(wxCommandEvent&)
{
    run_reset(catalogue_resets[0]);
}

void backup::on_reset_parts(wxCommandEvent&)
{
    run_reset(catalogue_resets[1]);
}

void backup::on_reset_tags(wxCommandEvent&)
{
    run_reset(catalogue_resets[2]);
}

void backup::enable_resets(bool enable)
{
    for (wxButton* b : buttons_)
        b->Enable(enable);
}

void backup::run_reset(const catalogue_reset& reset)
{
    reset_hooks hooks;
    hooks.confirm = [this](const std::string& text) {
        return platform::message_box(wxString::FromUTF8(text), "Partwright", wxYES_NO | wxNO_DEFAULT, this) == wxYES;
    };
    // The outcome comes after the request, when the dialog may have closed:
    // above it while it lives, else above the window the seller works in.
    const wxWeakRef<wxWindow> asker(this);
    hooks.notice = [asker](const std::string& text) {
        platform::message_box(wxString::FromUTF8(text), "Message", wxOK, asker);
    };
    hooks.error = [asker](const std::string& text) {
        platform::message_box(wxString::FromUTF8(text), "Exception", wxOK | wxICON_ERROR, asker);
    };
    hooks.dropped = on_caches_dropped;
    hooks.run = [this](std::function<std::string()> work, std::function<void(const std::string&)> done,
                       std::function<void(const std::string&)> failed) {
        enable_resets(false);
        // The outcome is shown and the caches dropped even when the dialog
        // has closed meanwhile: the server's catalogue changed either way. So
        // the work belongs to the application; the dialog is only re-enabled
        // while it lives.
        const platform::window_link dialog(this);
        platform::run_off_gui_thread<std::string>(
            nullptr, std::move(work),
            [this, dialog, done](std::string& reply) {
                if (dialog.alive())
                    enable_resets(true);
                done(reply);
            },
            [this, dialog, failed](const std::string& error) {
                if (dialog.alive())
                    enable_resets(true);
                failed(error);
            },
            {.busy_cursor = true});
    };
    start_catalogue_reset(reset, hooks);
}
