/*
 * Shows a listing's pictures in a scrolling panel: tool buttons, a preview of the chosen picture
 * and a strip of thumbnails. Three parallel vectors, paths, sources and ids, hold for each list
 * item the file the listing uses, the file it came from and a stable id, in the list control's
 * order. Each background job captures an id and finds the current index with index_of when it
 * finishes, since items may move or go meanwhile. File work runs on the picture_worker through
 * run_off_thread, which counts pending jobs; when the last one finishes, the upload copies are
 * made and the callbacks queued by when_settled run. hold_pictures freezes the set while a listing
 * is prepared.
 */
#include "pictures/photopanel.h"

#include "core/resources.h"
#include "core/settings.h"
#include "pictures/copiesahead.h"
#include "pictures/photolayout.h"
#include "pictures/picturedialogs.h"
#include "pictures/pictureops.h"
#include "platform/background.h"
#include "platform/filedialog.h"
#include "platform/knownfolders.h"
#include "platform/modaldialogs.h"
#include "platform/newfile.h"
#include "platform/notices.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

wxBitmap white_thumbnail()
{
    // Image-list slot 0 holds this white thumbnail; every new item is inserted with image 0 and
    // shows it until its own thumbnail is ready.
    wxImage image(photo_thumbnail_width, photo_thumbnail_height, false);
    image.SetRGB(wxRect(image.GetSize()), 255, 255, 255);
    return wxBitmap(image);
}

int auto_crop_png(int mode)
{
    // Modes 1 and 2 get their own button images; any other value, mode 0 included, gets the image
    // for "off".
    return mode == 1 ? 143 : mode == 2 ? 147 : 142;
}

const char* auto_crop_tip(int mode)
{
    return mode == 1 ? "Auto crop: every picture square (click to change)"
           : mode == 2 ? "Auto crop: the first picture square (click to change)"
                       : "Auto crop: off (click to change)";
}

wxString photo_file_name(const wxString& path)
{
    // Only the last path component is kept, for messages; going through UTF-8 keeps non-ASCII
    // names intact.
    return wxString::FromUTF8(std::filesystem::path(path.utf8_string()).filename().string());
}

}

photo_panel::photo_panel(wxWindow* parent, hooks page_hooks)
    : wxScrolledWindow(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxVSCROLL | wxNO_BORDER),
      page(std::move(page_hooks)), link(this), worker(std::make_unique<picture_worker>())
{
    // What does not fit a small screen scrolls down.
    SetScrollRate(0, 10);
    // Buttons are kept in button_windows in creation order, which is the order place_buttons lays
    // them out; the camera and phone buttons exist only when page supplies their hooks.
    const auto add_button = [&](const wxBitmap& art, const wxString& tip, std::function<void()> action) {
        auto* button = new wxBitmapButton(this, wxID_ANY, art);
        if (!tip.empty())
            button->SetToolTip(tip);
        button->Bind(wxEVT_BUTTON, [action](wxCommandEvent&) { action(); });
        button_windows.push_back(button);
        return button;
    };
    const auto art = [](const wxArtID& id) { return wxArtProvider::GetBitmap(id, wxART_OTHER); };
    add_button(art(wxART_PLUS), "Add pictures from files", [this] { on_add_pictures(); });
    // Without a take_picture hook camera_button stays null, which set_camera_present checks.
    if (page.take_picture)
        camera_button = add_button(art(page.camera_present ? wxART_TICK_MARK : wxART_WARNING),
                                   "Take a picture with the camera", page.take_picture);
    if (page.mobile_capture)
        add_button(load_png(154), "Upload from mobile phone", page.mobile_capture);
    add_button(art(wxART_DELETE), "Remove the selected pictures from the listing", [this] { delete_selected(); });
    add_button(art(wxART_UNDO), "Rotate left", [this] { rotate_selected(false); });
    add_button(art(wxART_REDO), "Rotate right", [this] { rotate_selected(true); });
    add_button(art(wxART_CUT), "Crop", [this] { crop_focused(); });
    add_button(load_png(140), "Brightness and contrast", [this] { brighten_focused(); });
    add_button(load_png(144), "Auto brightness", [this] { auto_brighten_selected(); });
    auto_crop_button = add_button(load_png(auto_crop_png(auto_crop_mode())), auto_crop_tip(auto_crop_mode()),
                                  [this] { cycle_auto_crop_mode(); });
    // An empty folder setting is replaced by the platform's photos folder before any picture
    // arrives; inside_photos_folder and add_picture both read it.
    if (page.photos_folder.empty())
        page.photos_folder = platform::photos_folder();

    photo_preview = new wxStaticBitmap(this, wxID_ANY, wxBitmap(), wxDefaultPosition, wxSize(240, 180), 0, "preview");
    photo_list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxSize(-1, photo_strip_height),
                                wxLC_ICON | wxLC_ALIGN_LEFT | wxLC_AUTOARRANGE, wxDefaultValidator, "listCtrl");
    // The list is masked: every bitmap is added with white as its mask colour, which thumbnail_of
    // turns back into white.
    images = new wxImageList(photo_thumbnail_width, photo_thumbnail_height, true);
    images->Add(white_thumbnail(), *wxWHITE);
    // AssignImageList hands ownership of the image list to the list control, so the panel never
    // deletes images itself.
    photo_list->AssignImageList(images, wxIMAGE_LIST_NORMAL);
    photo_list->Bind(wxEVT_LIST_ITEM_SELECTED, &photo_panel::on_selected, this);

    // The preview with the buttons to its right, the thumbnails below;
    // arrange() fits them to the room the panel has.
    buttons = new wxGridSizer(1, 0, 0);
    top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(photo_preview, 3, wxEXPAND | wxALL, 2);
    top->Add(buttons, 0, wxALL, 2);
    auto* column = new wxBoxSizer(wxVERTICAL);
    // top takes the spare height (proportion 1) so the preview grows; the strip keeps proportion 0
    // and gets its height from the minimum size arrange sets.
    column->Add(top, 1, wxEXPAND);
    column->Add(photo_list, 0, wxEXPAND | wxALL, 2);
    SetSizer(column);
    // Arranged once for the starting size and then on every size event; Skip lets the default
    // handling lay the sizers out afterwards.
    arrange();
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        arrange();
        event.Skip();
    });
    // A preview is made for the size it shows at: made again when that
    // changes.
    photo_preview->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // A preview_id of 0 is taken as no preview shown; comparing with preview_made_for means a
        // size event at the same size makes no new preview.
        if (preview_id != 0 && event.GetSize() != preview_made_for)
            show_preview(index_of(preview_id));
        event.Skip();
    });
}

void photo_panel::arrange()
{
    // The first button's best size plus button_spacing stands for every button; with no buttons
    // there is nothing to measure.
    if (button_windows.empty())
        return;
    const int count = int(button_windows.size());
    const wxSize button = button_windows.front()->GetBestSize() + wxSize(0, button_spacing);
    const photo_layout layout =
        lay_out_photos(GetClientSize(), button, count, photo_thumbnail_height + photo_list->GetCharHeight() + 16);
    // top's orientation records the arrangement now in place, so the sizer is rebuilt only when
    // the layout asks for the other one; Detach keeps the grid sizer alive so it can be put back
    // after the preview or inserted before it.
    if (layout.buttons_beside != (top->GetOrientation() == wxHORIZONTAL)) {
        // Beside the preview the buttons stand in columns; above it, on a
        // narrow pane, in rows.
        top->Detach(buttons);
        top->SetOrientation(layout.buttons_beside ? wxHORIZONTAL : wxVERTICAL);
        if (layout.buttons_beside)
            top->Add(buttons, 0, wxALL, 2);
        else
            top->Insert(0, buttons, 0);
    }
    photo_preview->SetMinSize(layout.preview_least);
    photo_list->SetMinSize(wxSize(-1, layout.strip_height));
    place_buttons(layout.buttons_beside, layout.button_rows);
}

void photo_panel::place_buttons(bool down_the_columns, int rows)
{
    const int count = int(button_windows.size());
    // arrange only calls this with at least one button, so the clamp range is valid. Example: 9
    // buttons in 4 rows need 3 columns, 12 cells, of which 3 are spacers.
    rows = std::clamp(rows, 1, count);
    const int columns = (count + rows - 1) / rows;
    // When the grid already has this shape and order, nothing is rebuilt; Clear(false) detaches
    // the buttons without destroying them.
    if (buttons->GetItemCount() == size_t(rows * columns) && buttons->GetRows() == rows &&
        buttons->GetCols() == columns && buttons_down == down_the_columns)
        return;
    buttons_down = down_the_columns;
    buttons->Clear(false);
    buttons->SetRows(rows);
    buttons->SetCols(columns);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            // Down the columns, with 9 buttons in 5 rows and 2 columns: the cell in row 4, column
            // 1 gets i = 1*5 + 4 = 9, past the last button, so it gets a spacer.
            const int i = down_the_columns ? column * rows + row : row * columns + column;
            if (i < count)
                buttons->Add(button_windows[size_t(i)], 0, wxBOTTOM, button_spacing);
            else
                buttons->AddSpacer(0);
        }
}

void photo_panel::set_camera_present(bool present)
{
    if (camera_button)
        camera_button->SetBitmapLabel(
            wxArtProvider::GetBitmap(present ? wxART_TICK_MARK : wxART_WARNING, wxART_OTHER));
}

photo_panel::~photo_panel() = default;

std::function<void(const wxString&)> photo_panel::picture_adder()
{
    // Captures copies of link and not_listed rather than relying on the panel, so the adder can be
    // called after the panel is gone; the path is cloned for a deep copy before it crosses to
    // another thread.
    return [this, to_panel = link, told = not_listed](const wxString& path) {
        platform::post_to_gui_thread([this, to_panel, told, path = path.Clone()] {
            if (to_panel.alive())
                add_handed_over(path);
            else if (told.first_failure())
                platform::show_message(not_listed_text(path).utf8_string(), "Message");
        });
    };
}

wxString photo_panel::not_listed_text(const wxString& path)
{
    return "The picture " + path +
           " came in while the listing was being prepared and is not part of it. It stays in its folder: "
           "add it to the next listing.";
}

void photo_panel::add_handed_over(const wxString& path)
{
    // The listing being prepared is made of the pictures held: one more
    // would show in the strip without being listed.
    if (held) {
        // first_failure gates the message: only the first picture held back during one hold is
        // told, until hold_pictures(false) re-arms it.
        if (not_listed.first_failure())
            tell(not_listed_text(path));
        return;
    }
    add_picture(path);
}

void photo_panel::run_off_thread(std::function<void()> work, std::function<void(photo_panel&)> done,
                                 picture_worker::when_closing closing)
{
    // pending is raised before posting, so when_settled sees the job at once.
    ++pending;
    worker->post(
        [this, to_panel = link, work = std::move(work), done = std::move(done)]() mutable {
            // Exceptions from the work are swallowed, so done always runs and pending always comes
            // back down.
            try {
                work();
            } catch (...) {
            }
            to_panel.post([this, done = std::move(done)] {
                --pending;
                // done runs before the zero check, so a job it starts (such as remake_thumbnail)
                // keeps pending above zero and the settled callbacks wait for it as well.
                done(*this);
                if (pending == 0)
                    release_settled();
            });
        },
        closing);
}

void photo_panel::hold_pictures(bool hold)
{
    held = hold;
    // Disabling the panel disables its buttons and the list; delete_selected, edit_pictures and
    // show_dialog also check held.
    Enable(!hold);
    // Let go: a picture held back after this is told again.
    if (!hold)
        not_listed.succeeded();
}

void photo_panel::when_settled(std::function<void()> then)
{
    if (!then)
        return;
    // Idle panel: the callback runs at once; otherwise it runs after the last pending job, from
    // release_settled.
    if (pending == 0) {
        then();
        return;
    }
    settled_waiters.push_back(std::move(then));
}

void photo_panel::release_settled()
{
    // Upload copies are made whenever all jobs are done, so they reflect every finished edit.
    // Swapping first means a waiter added by a callback goes into a fresh list, and posting runs
    // each one after the current done handler has returned.
    make_upload_copies();
    std::vector<std::function<void()>> waiting;
    waiting.swap(settled_waiters);
    for (auto& then : waiting)
        link.post(std::move(then));
}

void photo_panel::tell(const wxString& text)
{
    if (page.message)
        page.message(text, "Message");
    else
        platform::show_message(text.utf8_string(), "Message");
}

void photo_panel::make_upload_copies()
{
    // While jobs are running no copies are made; release_settled makes them once the count reaches
    // zero.
    if (pending == 0)
        copies_ahead::make_for(paths, auto_crop_mode(), setting::watermark.get());
}

void photo_panel::changed()
{
    make_upload_copies();
    if (page.pictures_changed)
        page.pictures_changed(paths);
}

int photo_panel::index_of(long id) const
{
    const auto it = std::find(ids.begin(), ids.end(), id);
    return it == ids.end() ? -1 : int(it - ids.begin());
}

bool photo_panel::holds(const wxString& path) const
{
    // A path matches either a stored file or an original source, so adding the same original
    // twice, or the copy itself, is a no-op that add_picture reports as success.
    return std::find(paths.begin(), paths.end(), path) != paths.end() ||
           std::find(sources.begin(), sources.end(), path) != sources.end();
}

bool photo_panel::inside_photos_folder(const wxString& path) const
{
    namespace fs = std::filesystem;
    std::error_code error;
    // weakly_canonical resolves "." and ".." and existing links; on any error the file counts as
    // outside, and add_picture then copies it.
    const fs::path file = fs::weakly_canonical(fs::path(path.utf8_string()), error);
    if (error)
        return false;
    const fs::path folder = fs::weakly_canonical(fs::path(page.photos_folder), error);
    if (error)
        return false;
    const fs::path inside = file.lexically_relative(folder);
    // Example: folder /p and file /p/a/b.jpg give "a/b.jpg", inside; /q/b.jpg gives "../q/b.jpg",
    // outside. An empty result (no relative path) and "." (the folder itself) also count as
    // outside.
    return !inside.empty() && inside != "." && *inside.begin() != "..";
}

bool photo_panel::add_picture(const wxString& path)
{
    // Already held counts as success, so add_pictures goes on with the next path but does not
    // count this one.
    if (holds(path))
        return true;
    if (int(paths.size()) >= max_pictures) {
        // The limit message is told only for the first refusal until a successful add or a new
        // add_pictures re-arms it.
        if (limit_refusal.first_failure())
            tell("eBay allows up to 24 pictures. Please delete a previous picture to take another");
        return false;
    }
    // A file from the seller's own folders: the listing carries (and the
    // edits change) a copy in the photos folder. Its name is taken here, so
    // that every job queued after the copy finds it.
    wxString stored = path.Clone();
    const bool copy = !inside_photos_folder(path);
    if (copy) {
        std::string target;
        if (platform::create_folders(page.photos_folder))
            target = platform::write_new_file(page.photos_folder, platform::base_file_name(path.utf8_string()), "");
        if (target.empty()) {
            if (copy_failure.first_failure())
                tell("The picture " + path + " could not be copied into the photos folder " +
                     wxString::FromUTF8(page.photos_folder) + ".");
            return false;
        }
        stored = wxString::FromUTF8(target);
    }
    // A successful add re-arms the limit message.
    limit_refusal.succeeded();
    const long id = next_id++;
    paths.push_back(stored);
    sources.push_back(path.Clone());
    ids.push_back(id);
    const int index = int(paths.size()) - 1;
    // The item goes at the end with the white placeholder, image 0, and its data holds the id.
    photo_list->InsertItem(index, "", 0);
    photo_list->SetItemData(index, id);
    if (copy) {
        const std::string from = path.utf8_string(), to = stored.utf8_string();
        auto failure = std::make_shared<std::string>();
        run_off_thread(
            [from, to, failure] {
                std::error_code error;
                std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
                if (error)
                    *failure = error.message();
            },
            [id, path = path.Clone(), failure](photo_panel& panel) {
                // Success re-arms the copy message; a failure drops the picture, with a message
                // only for the first failure in a row.
                if (failure->empty()) {
                    panel.copy_failure.succeeded();
                    return;
                }
                const bool tell = panel.copy_failure.first_failure();
                panel.drop_picture(id, tell ? "The picture " + path + " could not be copied into the photos folder: " +
                                                  wxString::FromUTF8(*failure)
                                            : wxString());
            },
            picture_worker::when_closing::finish);
    }
    // Queued after the copy job, which per the comment above finds the copied file in place.
    check_new_picture(index);
    // The new picture becomes the only selected and focused item, and changed() reports the new
    // list.
    select_only(index);
    changed();
    return true;
}

int photo_panel::add_pictures(const std::vector<wxString>& paths_to_add)
{
    // The seller's action: its failure is told, whatever an earlier one said.
    copy_failure.succeeded();
    limit_refusal.succeeded();
    int added = 0;
    for (const auto& path : paths_to_add) {
        const size_t before = paths.size();
        // The loop stops at the first refusal, the picture limit or a failed copy; pictures
        // already held return true but are not counted because paths does not grow.
        if (!add_picture(path))
            break;
        if (paths.size() > before)
            ++added;
    }
    return added;
}

void photo_panel::drop_picture(long id, const wxString& why)
{
    const int at = index_of(id);
    if (at < 0)
        return;
    // A copy of ours goes with it; a file the photos folder got from a
    // camera or a phone stays.
    if (paths[at] != sources[at]) {
        std::error_code error;
        std::filesystem::remove(paths[at].utf8_string(), error);
    }
    // Focus is read before the item goes. Example: of pictures 0 to 3, number 3 focused and alone
    // selected is dropped, so number 2 is selected.
    const bool was_focused = focused() == at;
    photo_list->DeleteItem(at);
    paths.erase(paths.begin() + at);
    sources.erase(sources.begin() + at);
    ids.erase(ids.begin() + at);
    // The picture just added goes, with it the selection: the one before it
    // is selected instead, so that an edit next changes one picture, never
    // all of them.
    if (was_focused && selected().empty() && !paths.empty())
        select_only(std::max(0, at - 1));
    changed();
    if (!why.empty())
        tell(why);
}

void photo_panel::check_new_picture(int index)
{
    // Everything the jobs need is captured by value, the id for finding the picture again
    // afterwards.
    const long id = ids[index];
    const wxString path = paths[index].Clone();
    const wxString name = photo_file_name(sources[index]);
    const int mode = auto_crop_mode();
    auto added = std::make_shared<added_picture>();
    run_off_thread([=] { *added = check_added_picture(path, index, mode); },
                   [=](photo_panel& panel) {
                       const int at = panel.index_of(id);
                       if (at < 0)
                           return;
                       // A picture check_added_picture finds a problem with is taken off the list,
                       // with the reason told.
                       if (!added->problem.empty()) {
                           panel.drop_picture(id, "The picture " + name + " was not added: " +
                                                      wxString::FromUTF8(added->problem) + ".");
                           return;
                       }
                       // Made for the index the picture had then; the mode's
                       // square may belong to another index now.
                       if (at != index || mode != auto_crop_mode()) {
                           panel.remake_thumbnail(at);
                           return;
                       }
                       const int image = panel.images->Add(wxBitmap(added->thumbnail), *wxWHITE);
                       panel.photo_list->SetItemImage(at, image);
                       panel.photo_list->Refresh();
                   });
}

// Each item refers to image 0 first, so the white placeholder is added back as soon as the image
// list is emptied.
void photo_panel::reload(std::vector<wxString> pictures_to_show, std::vector<wxString> their_sources)
{
    photo_list->DeleteAllItems();
    paths.clear();
    sources.clear();
    ids.clear();
    images->RemoveAll();
    images->Add(white_thumbnail(), *wxWHITE);
    // add_pictures may copy a picture from outside the photos folder, so paths can differ from the
    // given ones; sources are restored only for stored paths found among the given pictures, and
    // only when both lists are the same length.
    add_pictures(pictures_to_show);
    if (their_sources.size() != pictures_to_show.size())
        return;
    for (size_t i = 0; i < paths.size(); ++i) {
        const auto at = std::find(pictures_to_show.begin(), pictures_to_show.end(), paths[i]);
        if (at != pictures_to_show.end())
            sources[i] = their_sources[size_t(at - pictures_to_show.begin())].Clone();
    }
}

void photo_panel::remake_thumbnail(int index)
{
    const long id = ids[index];
    const wxString path = paths[index].Clone();
    const int mode = auto_crop_mode();
    auto thumbnail = std::make_shared<wxImage>();
    // A thumbnail that cannot be made (not IsOk) leaves the old image; the index at the time of
    // the request decides the crop, as in check_new_picture.
    run_off_thread([=] { *thumbnail = make_photo_thumbnail(path, index, mode); },
                   [=](photo_panel& panel) {
                       const int at = panel.index_of(id);
                       if (at < 0 || !thumbnail->IsOk())
                           return;
                       const int image = panel.images->Add(wxBitmap(*thumbnail), *wxWHITE);
                       panel.photo_list->SetItemImage(at, image);
                       panel.photo_list->Refresh();
                   });
}

void photo_panel::on_selected(wxListEvent& event)
{
    show_preview(int(event.GetIndex()));
}

void photo_panel::show_preview(int index)
{
    // Covers the -1 index_of gives for a picture gone meanwhile.
    if (index < 0 || index >= int(paths.size()))
        return;
    // preview_id is set even while a preview is being made, so the rerun below shows the picture
    // asked for last.
    preview_id = ids[index];
    // One preview is made at a time (a sash dragged resizes it many times):
    // a request meanwhile is made once it is done, for the picture and the
    // size wanted then.
    if (preview_running) {
        preview_wanted = true;
        return;
    }
    preview_running = true;
    const wxString path = paths[index].Clone();
    const int mode = auto_crop_mode();
    const wxString watermark_path = setting::watermark.get().Clone();
    // The size at request time is recorded in preview_made_for, so the size handler does not ask
    // again for the same size.
    const wxSize box = photo_preview->GetSize();
    preview_made_for = box;
    auto preview = std::make_shared<wxImage>();
    run_off_thread(
        [=] {
            // The watermark is loaded on the worker for each preview; an empty setting means no
            // watermark.
            const wxImage watermark = watermark_path.empty() ? wxImage() : load_watermark_picture(watermark_path);
            *preview = make_photo_preview(path, index, mode, watermark, box);
        },
        [=](photo_panel& panel) {
            panel.preview_running = false;
            // When another request came meanwhile, this result is dropped and a new one made, so
            // only the latest request is shown.
            if (panel.preview_wanted) {
                panel.preview_wanted = false;
                panel.show_preview(panel.index_of(panel.preview_id));
                return;
            }
            // An unreadable picture leaves the preview as it was.
            if (!preview->IsOk())
                return;
            panel.photo_preview->SetBitmap(wxBitmap(*preview));
            // Layout after SetBitmap lets the sizers take the new bitmap's size into account.
            panel.Layout();
        });
}

std::vector<int> photo_panel::selected() const
{
    std::vector<int> result;
    // Walks the selected items in ascending index order; delete_selected sorts them anyway.
    for (long i = photo_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i >= 0;
         i = photo_list->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        result.push_back(int(i));
    return result;
}

int photo_panel::focused() const
{
    // -1 when no item has the focus.
    return int(photo_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED));
}

void photo_panel::select(int index, bool on)
{
    // The mask limits the change to the selection bit; focus and other states stay as they are.
    photo_list->SetItemState(index, on ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
}

void photo_panel::focus(int index)
{
    photo_list->SetItemState(index, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
}

void photo_panel::select_only(int index)
{
    // Others are deselected first, then the index is focused and selected, so exactly one item
    // stays selected.
    for (const int other : selected())
        if (other != index)
            select(other, false);
    focus(index);
    select(index, true);
}

void photo_panel::delete_selected()
{
    if (held)
        return;
    std::vector<int> doomed = selected();
    // From the highest index down, so that the indexes still to go stay put.
    std::sort(doomed.rbegin(), doomed.rend());
    for (const int index : doomed) {
        photo_list->DeleteItem(index);
        paths.erase(paths.begin() + index);
        sources.erase(sources.begin() + index);
        ids.erase(ids.begin() + index);
    }
    // changed() runs only when something was removed.
    if (!doomed.empty())
        changed();
}

std::vector<int> photo_panel::selection_for_edit()
{
    // The focused picture is added to any selection already there; with no focus every picture is
    // selected, so the edit changes them all.
    const int current = focused();
    if (current >= 0) {
        select(current, true);
    } else {
        for (int i = 0; i < int(paths.size()); ++i)
            select(i, true);
    }
    return selected();
}

void photo_panel::reselect_focused()
{
    const int current = focused();
    if (current < 0)
        return;
    // Clearing and setting the selection again raises the selection event, so on_selected makes
    // the preview again for the edited picture.
    select(current, false);
    select(current, true);
}

void photo_panel::edit_pictures(const std::vector<int>& indexes,
                                std::function<bool(const wxString&, std::string*)> edit, bool report_failure)
{
    if (held)
        return;
    // One edit of several pictures is told once: the first failure, and how
    // many other pictures failed with it, when the last of them is done.
    struct outcome {
        int left = 0;
        std::vector<std::string> failures;
    };
    // One outcome is shared by every job of this call; left counts the jobs still running and the
    // last one to finish tells the collected failures. Example: three failures give the first
    // one's text and "2 other pictures were not changed either."
    auto edited = std::make_shared<outcome>();
    for (const int index : indexes) {
        if (index < 0 || index >= int(paths.size()))
            continue;
        const long id = ids[index];
        const wxString path = paths[index].Clone();
        auto error = std::make_shared<std::string>();
        auto ok = std::make_shared<bool>(false);
        ++edited->left;
        run_off_thread([=] { *ok = edit(path, error.get()); },
                       [=](photo_panel& panel) {
                           // A picture taken off the list meanwhile (refused
                           // when it was added: said once already) says nothing.
                           const int at = panel.index_of(id);
                           // A picture dropped meanwhile still counts down left but adds no
                           // failure and gets no new thumbnail.
                           if (at >= 0) {
                               if (!*ok && report_failure && !error->empty())
                                   edited->failures.push_back(*error);
                               panel.remake_thumbnail(at);
                               panel.reselect_focused();
                           }
                           // Only failures with report_failure set and a non-empty error are
                           // collected; with none collected, nothing is told.
                           if (--edited->left > 0 || edited->failures.empty())
                               return;
                           wxString text = wxString::FromUTF8(edited->failures.front());
                           if (const size_t more = edited->failures.size() - 1; more == 1)
                               text += "\nOne other picture was not changed either.";
                           else if (more > 1)
                               text += "\n" + std::to_string(more) + " other pictures were not changed either.";
                           panel.tell(text);
                       },
                       picture_worker::when_closing::finish);
    }
}

void photo_panel::rotate_selected(bool clockwise)
{
    edit_pictures(selection_for_edit(), [clockwise](const wxString& path, std::string* error) {
        return rotate_picture_file(path, clockwise, error);
    });
}

void photo_panel::crop_focused()
{
    const int index = focused();
    if (index < 0)
        return;
    // The dialog shows the picture as the edits queued before leave it.
    when_settled([this, id = ids[index]] {
        const int at = index_of(id);
        if (at < 0)
            return;
        cropdlg dialog(nullptr, paths[at]);
        if (show_dialog(dialog) == wxID_OK)
            crop_picture(index_of(id), dialog.get_crop_rect());
    });
}

std::optional<int> photo_panel::show_dialog(wxDialog& dialog)
{
    const std::optional<int> answer = platform::modal_answer_for(
        this, [&] { return page.show_modal ? page.show_modal(dialog) : dialog.ShowModal(); });
    // No answer, or a panel held while the dialog was open, gives nullopt, which never equals
    // wxID_OK, so no edit starts.
    if (!answer || held)
        return std::nullopt;
    return answer;
}

void photo_panel::crop_picture(int index, const wxRect& rect)
{
    edit_pictures({index}, [rect](const wxString& path, std::string* error) {
        return crop_picture_file(path, rect, error);
    });
}

void photo_panel::brighten_focused()
{
    const int index = focused();
    if (index < 0)
        return;
    // Waits for queued edits and finds the picture by id again after the dialog, as crop_focused
    // does.
    when_settled([this, id = ids[index]] {
        const int at = index_of(id);
        if (at < 0)
            return;
        brightnessdlg dialog(nullptr, paths[at]);
        if (show_dialog(dialog) == wxID_OK)
            brighten_picture(index_of(id), dialog.brightness, dialog.contrast);
    });
}

void photo_panel::brighten_picture(int index, int brightness, int contrast)
{
    edit_pictures({index}, [brightness, contrast](const wxString& path, std::string* error) {
        return brighten_picture_file(path, brightness, contrast, error);
    });
}

void photo_panel::auto_brighten_selected()
{
    // A picture that never reaches white stays as it was, without a message.
    edit_pictures(selection_for_edit(), [](const wxString& path, std::string* error) {
        return auto_brighten_picture_file(path, error);
    });
}

void photo_panel::cycle_auto_crop_mode()
{
    // Cycles 0, 1, 2, 0. Every thumbnail is remade because the mode and a picture's index decide
    // its square crop, and reselect_focused refreshes the preview.
    setting::auto_crop.set((auto_crop_mode() + 1) % 3);
    update_auto_crop_button();
    for (int i = 0; i < int(paths.size()); ++i)
        remake_thumbnail(i);
    reselect_focused();
}

void photo_panel::update_auto_crop_button()
{
    auto_crop_button->SetBitmap(load_png(auto_crop_png(auto_crop_mode())), wxLEFT);
    auto_crop_button->SetToolTip(auto_crop_tip(auto_crop_mode()));
}

void photo_panel::on_add_pictures()
{
    // The dialog opens in the folder the last pictures came from.
    wxFileDialog dialog(wxGetTopLevelParent(this), "Select a file", setting::picture_folder.get(), "",
                        platform::image_files_wildcard(),
                        wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize,
                        "filedlg");
    platform::fit_file_dialog(dialog);
    if (show_dialog(dialog) != wxID_OK)
        return;
    wxArrayString chosen;
    dialog.GetPaths(chosen);
    // The first chosen file's folder becomes the dialog's starting folder next time.
    if (!chosen.empty())
        setting::picture_folder.set(wxFileName(chosen[0]).GetPath());
    add_pictures(std::vector<wxString>(chosen.begin(), chosen.end()));
}

wxImage photo_panel::thumbnail_of(int index) const
{
    if (index < 0 || index >= int(paths.size()))
        return wxImage();
    wxListItem item;
    item.SetId(index);
    item.SetMask(wxLIST_MASK_IMAGE);
    // The item's image index comes from the list; an out-of-range index or a failing GetItem gives
    // an invalid image.
    if (!photo_list->GetItem(item))
        return wxImage();
    wxImage image = images->GetBitmap(item.GetImage()).ConvertToImage();
    // White is the list's mask colour: show it as white again.
    if (image.HasMask()) {
        // Pixels of the mask colour come back transparent; replacing them with white and dropping
        // the mask gives the picture as drawn.
        image.Replace(image.GetMaskRed(), image.GetMaskGreen(), image.GetMaskBlue(), 255, 255, 255);
        image.SetMask(false);
    }
    return image;
}
