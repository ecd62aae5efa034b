#pragma once
// The photo list of the listing page: the picture buttons, a large preview
// and the thumbnails of the pictures the listing will carry, in upload
// order. The listing page embeds it and reads pictures(); everything else
// the page needs goes through `photo_panel::hooks`. The panel shares its
// room as photolayout.h says, and scrolls down what a small screen cannot
// show.
//
// Threads: the panel and its handlers belong to the GUI thread. Thumbnails,
// previews and edits of picture files run on the panel's picture worker;
// their results come back through the panel's window link and are used only
// while the panel is alive. A picture that arrives on another thread
// (camera, phone, network camera) is handed over with picture_adder().
//
// Pictures live in the photos folder: a file added from anywhere else is
// copied into it first (the copy is what the listing carries and what the
// edits change; the seller's own file is never written). Every picture is
// decoded (at thumbnail size) when it is added; one that does not decode
// whole, or has more than 100 megapixels, is taken off the list again with
// a message. Edits and copies queued when the panel goes are still carried
// out; thumbnails and previews are dropped.
#include "pictures/pictureworker.h"
#include "pictures/toldonce.h"
#include "platform/offthread.h"

#include <wx/scrolwin.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class wxBitmapButton;
class wxDialog;
class wxImageList;
class wxListCtrl;
class wxListEvent;
class wxStaticBitmap;
class wxBoxSizer;
class wxGridSizer;

class photo_panel : public wxScrolledWindow {
public:
    // eBay takes up to this many pictures for one listing.
    static constexpr int max_pictures = 24;

    struct hooks {
        // After pictures were added or removed (the page's status text).
        std::function<void(const std::vector<wxString>& pictures)> pictures_changed;
        // The camera and phone buttons; a button whose hook is empty is not
        // made.
        std::function<void()> take_picture;
        std::function<void()> mobile_capture;
        bool camera_present = false;
        // Shows a message (text, caption); the program's notice (a message
        // box) when empty.
        std::function<void(const wxString& text, const wxString& caption)> message;
        // Shows a crop, brightness or file dialog modally; ShowModal when
        // empty.
        std::function<int(wxDialog& dialog)> show_modal;
        // Where pictures live; the photos folder when empty.
        std::string photos_folder;
    };

    photo_panel(wxWindow* parent, hooks page_hooks);
    ~photo_panel() override;

    const std::vector<wxString>& pictures() const { return paths; }
    // For each picture, the file the seller added: the picture itself, or
    // the seller's own file its copy was made from.
    const std::vector<wxString>& picture_sources() const { return sources; }

    // Adds one picture at the end: false with the message "eBay allows up to
    // 24 pictures. ..." when the list is full (told once a burst: the
    // pictures a camera sends past the limit say it once, until one is added
    // again or the seller adds pictures), or with a message when a file
    // from outside the photos folder cannot be copied into it. A file the
    // list holds already (as itself or as its copy) is not added again
    // (true). The new item is focused and the only one selected (an edit
    // right after adding changes it alone) and shown in the preview; its
    // thumbnail, or its removal when it does not decode, follows from the
    // worker.
    bool add_picture(const wxString& path);
    // Adds the paths in order until one is refused; the number added.
    int add_pictures(const std::vector<wxString>& paths_to_add);
    // Empties the list and adds the pictures again (thumbnails made anew).
    // With their sources (as picture_sources() gave them, one for each), a
    // copy still stands for the seller's file it came from, which is then
    // not copied in again. (Copies taken: the panel's own lists may be given.)
    void reload(std::vector<wxString> pictures_to_show, std::vector<wxString> their_sources = {});

    // The hand-over from other threads: the function returned (callable from
    // any thread, never waits) adds the picture on the GUI thread when the
    // panel still lives then and its pictures are not held. A picture that
    // comes while they are held, or once the panel has gone (its listing
    // handed to its upload), is not added: the seller is told that it is not
    // part of that listing and is kept for the next one, once a burst (until
    // the pictures are let go again). GUI thread.
    std::function<void(const wxString& path)> picture_adder();

    // Holds the list as it is (while the listing page prepares a listing
    // from it): the buttons and the list take no input, and no picture is
    // added, deleted or edited, also by a dialog that was open or a picture
    // handed over from other threads.
    void hold_pictures(bool hold);
    bool pictures_held() const { return held; }

    // The camera button's art: the tick with a camera, else the warning.
    void set_camera_present(bool present);

    // Button operations.
    void on_add_pictures();                   // file dialog
    void delete_selected();                   // highest index first; files stay
    void rotate_selected(bool clockwise);
    void crop_focused();                      // crop dialog
    void brighten_focused();                  // brightness dialog
    void auto_brighten_selected();
    void cycle_auto_crop_mode();
    void show_preview(int index);

    // The edits behind the dialogs, on one picture.
    void crop_picture(int index, const wxRect& rect);
    void brighten_picture(int index, int brightness, int contrast);

    // Selection and focus (as the list shows them).
    std::vector<int> selected() const;
    int focused() const;
    void select(int index, bool on);
    void focus(int index);
    // Focuses and selects this item alone.
    void select_only(int index);

    // Picture work queued or results not yet handled.
    bool busy() const { return pending > 0; }
    // Runs `then` once no picture work is queued or under way, so that the
    // files are as the seller's edits leave them: at once when the panel is
    // not busy, else later on the GUI thread (through the event queue, never
    // from inside the panel's own handlers), only while the panel lives.
    void when_settled(std::function<void()> then);
    // The thumbnail item i shows now (90 x 60).
    wxImage thumbnail_of(int index) const;
    wxListCtrl* list() const { return photo_list; }
    wxStaticBitmap* preview() const { return photo_preview; }

private:
    // Runs work on the picture worker, then done on the GUI thread while the
    // panel lives.
    void run_off_thread(std::function<void()> work, std::function<void(photo_panel&)> done,
                        picture_worker::when_closing closing = picture_worker::when_closing::drop);
    void remake_thumbnail(int index);
    // Decodes a picture just added: its thumbnail, or its removal with the
    // reason.
    void check_new_picture(int index);
    // Takes a picture off the list (it was refused after it was added) and
    // says why (nothing when why is empty).
    void drop_picture(long id, const wxString& why);
    bool holds(const wxString& path) const;
    // A picture handed over from another thread (picture_adder).
    void add_handed_over(const wxString& path);
    static wxString not_listed_text(const wxString& path);
    bool inside_photos_folder(const wxString& path) const;
    void release_settled();
    // Once no picture work is left, the upload copies the pictures need are
    // made in the background from the files as the edits left them
    // (pictures/copiesahead.h).
    void make_upload_copies();
    // A dialog's answer, or nothing when the panel went, or was held, while
    // the dialog was open: the continuation then changes nothing.
    std::optional<int> show_dialog(wxDialog& dialog);
    void edit_pictures(const std::vector<int>& indexes, std::function<bool(const wxString&, std::string*)> edit,
                       bool report_failure = true);
    // After an edit: the focused item is selected again so that the preview
    // follows.
    void reselect_focused();
    int index_of(long id) const;
    void tell(const wxString& text);
    void changed();
    // The focused item added to the selection; every item when none is focused.
    std::vector<int> selection_for_edit();
    void on_selected(wxListEvent& event);
    void update_auto_crop_button();
    // Fits the buttons, the preview and the strip to the panel's size.
    void arrange();
    // The buttons in a grid of `rows`, in their order down the columns or
    // across the rows.
    void place_buttons(bool down_the_columns, int rows);

    hooks page;
    std::vector<wxString> paths;     // the files the listing carries
    std::vector<wxString> sources;   // the files the seller added (a copy's original)
    std::vector<long> ids;
    std::vector<std::function<void()>> settled_waiters;
    long next_id = 1;
    // A picture that cannot be copied into the photos folder: the failure
    // every picture of a burst meets alike is told once.
    told_once copy_failure;
    // Pictures arriving past the limit of 24, and pictures handed over while
    // held or after the panel went (the adders share it): each told once a
    // burst.
    told_once limit_refusal;
    told_once not_listed;
    long preview_id = 0;            // the picture the preview shows (0: none)
    wxSize preview_made_for;        // the size it was made for
    bool preview_running = false;   // a preview is being made
    bool preview_wanted = false;    // another was asked for meanwhile
    int pending = 0;
    bool held = false;
    wxListCtrl* photo_list = nullptr;
    wxImageList* images = nullptr;
    wxStaticBitmap* photo_preview = nullptr;
    wxBoxSizer* top = nullptr;
    wxGridSizer* buttons = nullptr;
    std::vector<wxWindow*> button_windows;
    bool buttons_down = true;
    static constexpr int button_spacing = 2;
    wxBitmapButton* auto_crop_button = nullptr;
    wxBitmapButton* camera_button = nullptr;
    platform::window_link link;   // the way back for the worker and other threads
    std::unique_ptr<picture_worker> worker;   // last: stopped first
};
