#include "editors/partpicturesection.h"

#include "core/partpictures.h"
#include "core/textutil.h"
#include "pictures/camera.h"
#include "pictures/pictureops.h"
#include "platform/filedialog.h"
#include "platform/knownfolders.h"
#include "platform/messageboxes.h"
#include "platform/notices.h"
#include "platform/picturedecode.h"
#include "platform/programname.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/mimetype.h>
#include <wx/msgdlg.h>
#include <wx/process.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace {

void picture_message(wxWindow* parent, const wxString& text)
{
    platform::message_box(text, "Message", wxOK | wxCENTRE, parent);
}

wxString system_editor_command(const wxString& path)
{
    std::unique_ptr<wxFileType> type(wxTheMimeTypesManager->GetFileTypeFromExtension("bmp"));
    return type ? type->GetOpenCommand(path) : wxString();
}

picture_editor_command& editor_command()
{
    static picture_editor_command command = system_editor_command;
    return command;
}

// The picture editor as a program of its own: `ended` runs on the GUI thread
// once it has ended. The object goes with it (a program still running at the
// end is left to the seller).
int editors_running = 0;   // GUI thread

class editor_process final : public wxProcess {
public:
    explicit editor_process(std::function<void()> ended) : ended_(std::move(ended)) { ++editors_running; }
    ~editor_process() override { --editors_running; }

    void OnTerminate(int, int) override
    {
        auto ended = std::move(ended_);
        delete this;
        ended();
    }

private:
    std::function<void()> ended_;
};

// Starts the picture editor on the file without waiting for it: no loop of
// ours runs while the seller draws, and the program's end never waits for
// the other program. False when it could not be started (the seller was
// told why).
bool start_picture_editor(const wxString& path, wxWindow* asker, std::function<void()> ended)
{
    const wxString command = editor_command() ? editor_command()(path) : wxString();
    if (command.empty()) {
        picture_message(asker, "No picture editor is set up for BMP files.");
        return false;
    }
    auto* process = new editor_process(std::move(ended));
    if (wxExecute(command, wxEXEC_ASYNC, process) <= 0) {
        delete process;
        picture_message(asker, "The picture editor could not be started: " + command);
        return false;
    }
    return true;
}

}

int picture_editors_running()
{
    return editors_running;
}

picture_editor_command set_picture_editor_command(picture_editor_command command)
{
    picture_editor_command old = std::move(editor_command());
    editor_command() = std::move(command);
    return old;
}

part_picture_section::part_picture_section(wxWindow* dialog, const wxString& picture, const wxString& title,
                                           bool builtin)
    : dialog_(dialog), picture_(picture), title_(title), scratch_(std::make_shared<picture_scratch>()), link_(dialog)
{
    waiting_text = new wxStaticText(dialog, wxID_ANY, "OK waits for the picture editor: close it to take the drawing.");
    waiting_text->Hide();
    picture_button = new wxButton(dialog, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                  wxDefaultValidator, "button");
    show(picture_);
    browse_button = new wxButton(dialog, wxID_ANY, "Browse...");
    capture_button = new wxButton(dialog, wxID_ANY, "Capture");
    capture_button->SetBitmap(wxArtProvider::GetBitmap(wxART_WARNING, wxART_OTHER, wxSize(16, 16)));
    draw_button = new wxButton(dialog, wxID_ANY, "Draw...");
    if (builtin) {
        browse_button->Disable();
        capture_button->Disable();
        draw_button->Disable();
        return;
    }
    browse_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_browse(); });
    capture_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_capture(); });
    draw_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_draw(); });

    // The camera opens on its own thread; its photos arrive there and are
    // handed to this section on the GUI thread while it (its dialog) lives.
    const std::string photos = platform::photos_folder();
    platform::create_folders(photos);
    camera_downloads downloads{photos, [this, link = link_](const std::string& path) {
                                   link.post([this, path] { review(from_utf8(path)); });
                               }};
    camera_ = std::make_unique<listing_camera>(std::move(downloads), [this, link = link_](bool present) {
        if (!present)
            return;
        link.post([this] {
            capture_button->SetBitmap(wxArtProvider::GetBitmap(wxART_TICK_MARK, wxART_OTHER, wxSize(16, 16)));
        });
    });
}

part_picture_section::~part_picture_section()
{
    // The picture editor goes on as a program of its own; what is drawn
    // there after the dialog has gone reaches no template, as nothing else
    // of a closed dialog does.
    if (drawing_ > 0) {
        platform::notice told;
        told.kind = platform::notice_kind::notification;
        told.caption = programname;
        const std::string name = title_.empty() ? std::string("the new template") : "\"" + to_utf8(title_) + "\"";
        told.text = "The drawing for " + name +
                    " is not taken into the template: its editor was closed while the picture editor was open.";
        platform::show_notice(std::move(told));
    }
}

void part_picture_section::show(const wxString& path)
{
    // A picture put into the folder by hand may be a large one: read off
    // the GUI thread and shrunk to the square's size there; the newest one
    // asked for shows. Until it is there the button keeps its place.
    if (!picture_button->GetBitmap().IsOk()) {
        wxImage blank(part_picture_side, part_picture_side);
        blank.SetRGB(wxRect(0, 0, part_picture_side, part_picture_side), 255, 255, 255);
        picture_button->SetBitmap(wxBitmap(blank), wxLEFT);
    }
    const unsigned generation = ++shown_generation_;
    ++reading_;
    platform::run_off_gui_thread<wxImage>(
        dialog_,
        [path = path.Clone()] {
            return load_part_image_within(path, wxSize(part_picture_side, part_picture_side));
        },
        [this, generation](const wxImage& image) {
            --reading_;
            if (generation == shown_generation_ && image.IsOk())
                picture_button->SetBitmap(wxBitmap(image), wxLEFT);
        },
        [this](const std::string&) { --reading_; });
}

void part_picture_section::started()
{
    ++making_;
}

void part_picture_section::finished()
{
    if (drawing_ == 0)
        show_waiting(false);
    if (--making_ > 0)
        return;
    auto waiters = std::move(made_waiters_);
    made_waiters_.clear();
    for (auto& then : waiters)
        then();
}

void part_picture_section::refused(const wxString& text)
{
    // An OK pressed meanwhile waits for the seller again: the picture it
    // waited for is not there.
    made_waiters_.clear();
    show_waiting(false);
    picture_message(dialog_, text);
    finished();
}

void part_picture_section::when_made(std::function<void()> then)
{
    if (making_ == 0) {
        then();
        return;
    }
    made_waiters_.push_back(std::move(then));
    // Only the seller ends the picture editor: the line says what OK waits for.
    if (drawing_ > 0)
        show_waiting(true);
}

void part_picture_section::show_waiting(bool shown)
{
    if (waiting_text->IsShown() == shown)
        return;
    waiting_text->Show(shown);
    dialog_->Layout();
}

void part_picture_section::set_square_picture(const wxString& path)
{
    const std::string target = scratch_->new_path(".bmp");
    const unsigned generation = ++square_generation_;
    started();
    platform::run_off_gui_thread<bool>(
        dialog_, [source = path.Clone(), target] { return !target.empty() && make_square_picture(source, target); },
        [this, generation, target, path = path.Clone()](bool& made) {
            // A square asked for later replaces this one.
            if (generation == square_generation_) {
                if (!made) {
                    refused("Failed to load " + path);
                    return;
                }
                new_picture_ = target;
                show(from_utf8(target));
            }
            finished();
        },
        [this](const std::string& error) { refused(wxString::FromUTF8(error)); });
}

void part_picture_section::on_browse()
{
    wxFileDialog chooser(dialog_, "Select a file", wxEmptyString, wxEmptyString,
                         platform::image_files_wildcard(), wxFD_OPEN | wxFD_FILE_MUST_EXIST,
                         wxDefaultPosition, wxDefaultSize, "filedlg");
    platform::fit_file_dialog(chooser);
    if (chooser.ShowModal() == wxID_OK)
        set_square_picture(chooser.GetPath());
}

void part_picture_section::on_capture()
{
    take_picture(camera_ && camera_->present());
}

void part_picture_section::on_draw()
{
    // The drawing starts from the template's stored picture, copied off the
    // GUI thread and checked as a picture the seller adds is. From the copy
    // until what the seller drew is made the square, a picture is being
    // made: an OK meanwhile waits for it.
    const std::string copy = scratch_->new_path(".bmp");
    if (copy.empty()) {
        picture_message(dialog_, "The picture could not be copied for drawing: no temporary folder could be made.");
        return;
    }
    started();
    platform::run_off_gui_thread<std::string>(
        dialog_, [picture = picture_.Clone(), copy] { return make_drawing_copy(picture, copy); },
        [this, copy](std::string& problem) {
            if (!problem.empty()) {
                refused(wxString::FromUTF8(problem));
                return;
            }
            // Without an editor nothing was drawn: the picture stays as it
            // was. What the seller drew is taken once the editor has ended,
            // while this section (its dialog) is still there; a dialog that
            // goes first says so (the destructor).
            const bool running = start_picture_editor(from_utf8(copy), dialog_, [this, link = link_, copy] {
                if (!link.alive())
                    return;
                --drawing_;
                set_square_picture(from_utf8(copy));
                finished();
            });
            if (!running) {
                made_waiters_.clear();
                show_waiting(false);
                finished();
                return;
            }
            ++drawing_;
        },
        [this](const std::string& error) { refused(wxString::FromUTF8(error)); });
}

void part_picture_section::review(const wxString& path)
{
    // A photo larger than the screen is shown smaller, so that the buttons
    // stay on it: decoded at that size off the GUI thread.
    const int display = wxDisplay::GetFromWindow(dialog_);
    const wxRect area = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
    platform::picture_reading how;
    how.fit = wxSize(std::max(1, int(area.width * 0.8)), std::max(1, int(area.height * 0.7)));
    // Checked as a picture added to a listing is: a photo cut short (its
    // download never ended) is refused with the reason, never shown grey.
    started();
    platform::run_off_gui_thread<checked_picture>(
        dialog_, [path = path.Clone(), how] { return read_checked_picture(path, how); },
        [this, path = path.Clone()](checked_picture& checked) {
            const wxImage& photo = checked.picture;
            if (!checked.problem.empty()) {
                refused("Failed to load " + path + ": " + wxString::FromUTF8(checked.problem) + ".");
                return;
            }
            wxDialog review(dialog_, wxID_ANY, "Review", wxDefaultPosition, wxDefaultSize,
                            wxDEFAULT_DIALOG_STYLE, "dialog");
            auto* sizer = new wxBoxSizer(wxVERTICAL);
            sizer->Add(new wxStaticBitmap(&review, wxID_ANY, wxBitmap(photo)), 0, wxALL, 5);
            sizer->Add(review.CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
            review.SetSizerAndFit(sizer);
            const bool taken = review.ShowModal() == wxID_OK;
            // The editor may have gone while the review was open.
            if (!link_.alive())
                return;
            // An OK of the editor waiting meanwhile waits for the square too.
            if (taken)
                set_square_picture(path);
            finished();
        },
        [this](const std::string& error) { refused(wxString::FromUTF8(error)); });
}
