/*
 * Decides what the Mobile Capture dialog shows without any window, then builds it.
 * mobile_capture_view_of turns the server's state and the machine's addresses into either an
 * address or a reason. The dialog lays out a column from that view. show_mobile_capture fetches
 * the reachable addresses at the moment it is called and runs the dialog modally.
 */
#include "pictures/mobilecapturedlg.h"

#include "pictures/httpcaptureserver.h"
#include "platform/localaddresses.h"
#include "platform/qrcode.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

mobile_capture_view mobile_capture_view_of(const HttpCaptureServer* server, const std::vector<std::string>& addresses)
{
    mobile_capture_view view;
    // A server that did not start gives its own reason. Example: "Capture from a phone is
    // unavailable: port 8008 is in use by another program." A null server, or one without a
    // failure, gives the generic reason.
    if (!server || !server->running()) {
        const std::string why = server && !server->failure().empty() ? server->failure()
                                                                      : "the capture server is not running";
        view.unavailable = "Capture from a phone is unavailable: " + why + ".";
        return view;
    }
    // Only the first reachable address is offered. With none, the view has neither address nor
    // reason.
    if (!addresses.empty())
        view.address = server->address_for(addresses.front());
    return view;
}

mobilecapturedlg::mobilecapturedlg(wxWindow* parent, const mobile_capture_view& view)
    : wxDialog(parent, wxID_ANY, "Mobile Capture", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               "dialog")
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    const int gap = FromDIP(8);
    if (!view.unavailable.empty()) {
        column->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(view.unavailable), wxDefaultPosition,
                                     wxDefaultSize, 0, "unavailable"),
                    0, wxALL, gap);
    } else {
        column->Add(new wxStaticText(this, wxID_ANY, "Open following URL in mobile phone browser:"), 0, wxALL, gap);
        if (!view.address.empty()) {
            column->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8(view.address), wxDefaultPosition,
                                         wxDefaultSize, 0, "address"),
                        0, wxLEFT | wxRIGHT, gap);
            // The QR code is drawn 350 DIP wide.
            const wxImage code = platform::qr_image(platform::encode_qr(view.address), FromDIP(350));
            // If the QR image cannot be made, the address text still shows, just without a code.
            if (code.IsOk())
                column->Add(new wxStaticBitmap(this, wxID_ANY, wxBitmap(code), wxDefaultPosition, wxDefaultSize, 0,
                                               "qrcode"),
                            1, wxALL | wxALIGN_CENTER_HORIZONTAL, gap);
        }
        column->Add(new wxStaticText(this, wxID_ANY, "(it is safe to close this dialog after page load)"), 0, wxALL,
                    gap);
    }
    column->Add(CreateButtonSizer(wxOK), 0, wxALL | wxALIGN_CENTER_HORIZONTAL, gap);
    SetSizerAndFit(column);
}

void show_mobile_capture(wxWindow* parent, const HttpCaptureServer* server)
{
    // Addresses are queried each time the dialog opens, so a network change since the last opening
    // is picked up.
    mobilecapturedlg dialog(parent, mobile_capture_view_of(server, platform::reachable_ipv4_addresses()));
    dialog.ShowModal();
}
