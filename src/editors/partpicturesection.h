#pragma once
// The picture section of the part template editor: the template's 64 by 64
// picture on a large button, and three ways to make a new one: "Browse..."
// (a file), "Capture" (the camera, with a review of the photo) and "Draw..."
// (the system's picture editor on a copy of the picture). A new picture is
// the centre square of the source, made in a private scratch folder that
// goes with the section; only the editor's OK puts it in place.
#include "editors/partpicturefiles.h"
#include "platform/offthread.h"

#include <wx/string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class listing_camera;
class wxButton;
class wxStaticText;
class wxWindow;

// The command that opens a BMP file in the system's picture editor (empty:
// none is set up). Replaceable for tests; the default is the open command
// the system has for BMP files. "Draw..." runs it as a program of its own
// and takes the picture back once it has ended.
using picture_editor_command = std::function<wxString(const wxString& path)>;
picture_editor_command set_picture_editor_command(picture_editor_command command);
// How many of the picture editors "Draw..." started have not ended yet (as
// far as the GUI thread has heard). GUI thread.
int picture_editors_running();

class part_picture_section {
public:
    // picture: the template's picture file when the editor opened; title:
    // its title then, which names it to the seller. With builtin the three
    // buttons are disabled (and the camera is not opened).
    part_picture_section(wxWindow* dialog, const wxString& picture, const wxString& title, bool builtin);
    ~part_picture_section();

    wxButton* picture_button = nullptr;
    wxButton* browse_button = nullptr;
    wxButton* capture_button = nullptr;
    wxButton* draw_button = nullptr;
    // The line shown while an OK waits for the picture editor the seller
    // draws in (hidden otherwise); the dialog lays it out.
    wxStaticText* waiting_text = nullptr;

    // The newest square picture made here; empty until one is made.
    const std::string& new_picture() const { return new_picture_; }
    // The folder the new picture is in: it stays while a holder of this
    // lives, also after the section went.
    const std::shared_ptr<picture_scratch>& scratch() const { return scratch_; }

    // Makes the square picture from a picture file and shows it: decoded off
    // the GUI thread, shrunk to the square's size while it is read; the
    // newest file asked for wins. A file that is not a picture: "Failed to
    // load <path>", nothing changes.
    void set_square_picture(const wxString& path);
    void on_browse();
    void on_capture();
    // Draw...: the system's picture editor on a copy of the picture (made
    // off the GUI thread, checked as a picture the seller adds: a stored
    // picture that cannot be read is told, and nothing is started), started
    // without waiting for it; the copy becomes the square picture once the
    // editor has ended, while the section is still there. Until then a
    // picture is being made (an OK waits for it). A section that goes while
    // the editor is open tells the seller, on one line, that the drawing is
    // not taken.
    void on_draw();
    // The Review dialog of a photo from the camera, shown once the photo is
    // decoded (off the GUI thread, at the size the dialog shows it); OK
    // makes it the picture.
    void review(const wxString& path);

    // Whether a picture is being decoded (for the square or a review) or
    // drawn.
    bool making_picture() const { return making_ > 0; }
    // Whether the picture to show on the button is being read.
    bool reading_picture() const { return reading_ > 0; }
    // Runs `then` on the GUI thread once no picture is being decoded: at
    // once, or after the last one ended (while the dialog lives); never
    // when a picture asked for turned out unreadable (the seller was told).
    // While the seller draws, waiting_text says so until the drawing is
    // taken.
    void when_made(std::function<void()> then);

private:
    void show(const wxString& path);
    void started();
    void finished();
    // A picture asked for is not there: `text` tells why; an OK waiting for
    // it waits for the seller again.
    void refused(const wxString& text);
    void show_waiting(bool shown);

    wxWindow* dialog_;
    wxString picture_;
    wxString title_;
    std::shared_ptr<picture_scratch> scratch_;
    std::string new_picture_;
    std::unique_ptr<listing_camera> camera_;
    int making_ = 0;
    int drawing_ = 0;   // picture editors started here that have not ended
    unsigned square_generation_ = 0;   // the newest square asked for
    unsigned shown_generation_ = 0;    // the newest picture asked to show
    int reading_ = 0;
    std::vector<std::function<void()>> made_waiters_;
    // The way back for the camera's thread: the section lives as long as its
    // dialog, so the dialog's weak reference answers for it.
    platform::window_link link_;
};
