/*
 * Shows a small starting frame only if start-up is still running after a delay. The constructor
 * arms a one-shot timer. When it fires, the window is marked due and show() builds the frame on
 * first use, then displays it. suspend() hides it and holds it back, and resume() brings it back
 * only once it is due. close(), which the destructor also calls, stops the timer and destroys the
 * frame for good.
 */
#include "app/startingwindow.h"

#include "core/resources.h"
#include "platform/programname.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <cstdlib>

void end_failed_start()
{
    // std::_Exit ends the process without running atexit handlers or static destructors.
    std::_Exit(failed_start_exit_code);
}

starting_window::starting_window(const wxString& text, int delay_ms, std::function<void()> cancel)
    : text_(text), cancel_(std::move(cancel))
{
    timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        due_ = true;
        show();
    });
    timer_.StartOnce(delay_ms);
    // The window is made only when it is due: a normal start, which never
    // shows it, spends nothing on it.
}

starting_window::~starting_window()
{
    close();
}

void starting_window::show()
{
    // A resume() before the timer fires shows nothing, because due_ is still false.
    if (!due_ || suspended_ || closed_)
        return;
    build();
    if (window_)
        window_->Show();
}

void starting_window::build()
{
    if (window_ || closed_)
        return;
    window_ = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(programname), wxDefaultPosition, wxDefaultSize,
                          wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU, "starting");
    wxBitmap icon = load_icon_bitmap();
    // Scales a tall icon to 48 pixels high, keeping its shape: 256x128 becomes 256*48/128 = 96
    // wide by 48 high.
    if (icon.IsOk() && icon.GetHeight() > 48) {
        wxImage small = icon.ConvertToImage();
        small.Rescale(icon.GetWidth() * 48 / icon.GetHeight(), 48, wxIMAGE_QUALITY_HIGH);
        icon = wxBitmap(small);
    }
    if (icon.IsOk()) {
        wxIcon frame_icon;
        frame_icon.CopyFromBitmap(icon);
        window_->SetIcon(frame_icon);
    }
    auto* panel = new wxPanel(window_);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    if (icon.IsOk())
        row->Add(new wxStaticBitmap(panel, wxID_ANY, icon), 0, wxALIGN_CENTER_VERTICAL | wxALL, 12);
    row->Add(new wxStaticText(panel, wxID_ANY, text_, wxDefaultPosition, wxDefaultSize, 0, "text"), 1,
             wxALIGN_CENTER_VERTICAL | wxALL, 12);
    auto* cancel = new wxButton(panel, wxID_CANCEL, "Cancel");
    auto* all = new wxBoxSizer(wxVERTICAL);
    all->Add(row, 0, wxEXPAND);
    all->Add(cancel, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, 12);
    panel->SetSizer(all);
    all->SetSizeHints(window_);
    cancel->SetDefault();
    cancel->SetFocus();
    cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { cancel_(); });
    window_->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // Even when the close cannot be vetoed, cancel_ still runs.
        if (event.CanVeto())
            event.Veto();   // the window stays until start-up says otherwise
        cancel_();
    });
    window_->Centre();
}

void starting_window::suspend()
{
    suspended_ = true;
    if (window_)
        window_->Hide();
}

void starting_window::resume()
{
    suspended_ = false;
    show();
}

void starting_window::close()
{
    closed_ = true;
    timer_.Stop();
    if (window_) {
        window_->Hide();
        window_->Destroy();
        // Clearing the pointer keeps shown() from returning the destroyed frame, and closed_ keeps
        // build() from making another one.
        window_ = nullptr;
    }
}

wxFrame* starting_window::shown() const
{
    // Returns null while the window is suspended and hidden, even though it still exists.
    return window_ && window_->IsShown() ? window_ : nullptr;
}
