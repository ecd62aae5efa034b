// The Mobile Capture dialog on screen: a phone that scans the QR code shown
// reaches the capture page and can add a picture.
#include "pictures/httpcaptureserver.h"
#include "pictures/mobilecapturedlg.h"
#include "support/guitest.h"
#include "support/rawclient.h"
#include "support/tempsettings.h"
#include "qrdecode.h"

#include "picturefiles.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <mutex>
#include <vector>

namespace {

// What the screen shows where the window is.
wxImage screenshot(wxWindow* window)
{
    const wxSize size = window->GetSize();
    wxBitmap shot(size);
    wxMemoryDC memory(shot);
    wxScreenDC screen;
    memory.Blit(0, 0, size.x, size.y, &screen, window->GetScreenPosition().x, window->GetScreenPosition().y);
    // The bitmap is taken out of the memory device context before it is converted, so that the
    // image holds what the blit copied from the screen at the window's place.
    memory.SelectObject(wxNullBitmap);
    return shot.ConvertToImage();
}

wxString label_of(wxWindow* dialog, const char* name)
{
    // A missing window, or one that is not a static text, gives "(none)", so a failed check shows
    // a readable value instead of reaching through a null pointer.
    auto* text = dynamic_cast<wxStaticText*>(dialog->FindWindow(name));
    return text ? text->GetLabel() : wxString("(none)");
}

}

TEST(MobileCaptureDialog, ScannedCodeLeadsThePhoneToTheCapturePage)
{
    testing_support::temp_home home;
    capture_server_options o;
    o.host = "127.0.0.1";
    // Port 0 lets the system choose a free port; server.port() is what the requests below use.
    o.port = 0;
    o.folder = home.path() + "/photos";
    // The mutex guards the handed paths between the server's callback and the test's reading of
    // them at the end.
    std::mutex mutex;
    std::vector<std::string> handed;
    HttpCaptureServer server(
        [&](const std::string& path) {
            std::lock_guard lock(mutex);
            handed.push_back(path);
        },
        o);
    ASSERT_TRUE(server.start());

    // Loopback plays the network address here, so that the test can be the phone.
    const mobile_capture_view view = mobile_capture_view_of(&server, {"127.0.0.1"});
    // The dialog is made with new and ended with Destroy, as a top-level window is, and
    // pump_events lets it show or go.
    auto* dialog = new mobilecapturedlg(nullptr, view);
    dialog->Show();
    testing_support::pump_events();
    EXPECT_EQ(dialog->GetTitle(), "Mobile Capture");
    EXPECT_EQ(dialog->GetName(), "dialog");
    EXPECT_EQ(label_of(dialog, "address"), wxString::FromUTF8(view.address));
    auto* code = dynamic_cast<wxStaticBitmap*>(dialog->FindWindow("qrcode"));
    ASSERT_NE(code, nullptr);
    EXPECT_GE(code->GetSize().x, 300);
    EXPECT_EQ(testing_support::decode_qr(code->GetBitmap().ConvertToImage()), view.address);

    // Read off the screen, as the phone's camera does.
    std::string scanned;
    // The window may not be painted yet when it first shows, so the screen is read again until a
    // code decodes from it.
    testing_support::wait_until([&] {
        scanned = testing_support::decode_qr(screenshot(code));
        return !scanned.empty();
    });
    ASSERT_EQ(scanned, view.address);
    dialog->Destroy();
    testing_support::pump_events();

    const std::string path = scanned.substr(scanned.find('/', std::string("http://").size()));
    EXPECT_EQ(path, "/" + HttpCaptureServer::token() + "/");
    EXPECT_EQ(testing_support::parse_raw_reply(testing_support::raw_get(server.port(), path)).status, 200);
    const std::string picture = picture_files::jpeg_bytes(picture_files::quarters(40, 30));
    // A multipart body with boundary "b": one part's headers, a blank line, the picture's bytes,
    // then the closing "--b--".
    const std::string body = "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"p.jpg\"\r\n\r\n" +
                             picture + "\r\n--b--\r\n";
    // Content-Length counts the body's bytes, picture included.
    const auto reply = testing_support::parse_raw_reply(testing_support::raw_exchange(
        server.port(), "POST " + path + " HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=b\r\n"
                                        "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body));
    EXPECT_EQ(reply.status, 200);
    std::lock_guard lock(mutex);
    // The picture is saved in the options' folder under the filename the form gave, and that path
    // is handed to the callback once.
    EXPECT_EQ(handed, std::vector<std::string>{o.folder + "/p.jpg"});
    EXPECT_EQ(testing_support::read_file(o.folder + "/p.jpg"), picture);
}

TEST(MobileCaptureDialog, UnavailableCaptureSaysWhyAndShowsNoCode)
{
    // An empty address with a reason: the reason is shown in place of the address and code.
    auto* dialog = new mobilecapturedlg(
        nullptr, {"", "Capture from a phone is unavailable: port 8008 is in use by another program."});
    dialog->Show();
    testing_support::pump_events();
    EXPECT_EQ(label_of(dialog, "unavailable"),
              "Capture from a phone is unavailable: port 8008 is in use by another program.");
    EXPECT_EQ(dialog->FindWindow("qrcode"), nullptr);
    EXPECT_EQ(dialog->FindWindow("address"), nullptr);
    EXPECT_NE(dialog->FindWindow(wxID_OK), nullptr);
    dialog->Destroy();

    // A machine without a network address: the two texts and OK only.
    dialog = new mobilecapturedlg(nullptr, {});
    dialog->Show();
    testing_support::pump_events();
    EXPECT_EQ(dialog->FindWindow("qrcode"), nullptr);
    EXPECT_EQ(dialog->FindWindow("address"), nullptr);
    EXPECT_EQ(dialog->FindWindow("unavailable"), nullptr);
    EXPECT_NE(dialog->FindWindow(wxID_OK), nullptr);
    dialog->Destroy();
    testing_support::pump_events();
}
