#pragma once
// The Mobile Capture dialog: tells the user which address to open on the
// phone, with its QR code, or why capture from a phone is unavailable.
#include <wx/dialog.h>

#include <string>
#include <vector>

class HttpCaptureServer;

// What the dialog shows, decided without a window.
struct mobile_capture_view {
    std::string address;       // the capture page's address; empty when there is none to show
    std::string unavailable;   // why the phone capture cannot work; empty when it can
};

// For the listing page's server (null when there is none) and the machine's
// reachable IPv4 addresses (platform::reachable_ipv4_addresses()): the first
// address with the server's port and token; unavailable, with the reason,
// when the server did not start; no address when the machine has none.
mobile_capture_view mobile_capture_view_of(const HttpCaptureServer* server, const std::vector<std::string>& addresses);

// Title "Mobile Capture", name "dialog". One under the other: the text "Open
// following URL in mobile phone browser:", the address (window name
// "address") and its QR code (a bitmap, window name "qrcode"), the text
// "(it is safe to close this dialog after page load)" and OK. When capture
// is unavailable: the reason (window name "unavailable") and OK.
class mobilecapturedlg : public wxDialog {
public:
    mobilecapturedlg(wxWindow* parent, const mobile_capture_view& view);
};

// Shows the dialog for the server, modal, until closed; the server runs on
// either way. GUI thread.
void show_mobile_capture(wxWindow* parent, const HttpCaptureServer* server);
