/*
 * Edits one MPN entry in a dialog: its part-number variations, its product identifiers, its
 * picture and its assembly flag, and writes them into entry only when OK passes accept. The
 * constructor builds the grids and the buttons, adds a row for each stored variation and specific
 * plus one blank row of each kind, then starts three off-thread requests: the users, the eBay
 * aspects and the server's picture. Their results fill in names, suggestions and the picture as
 * they arrive, and pending_ counts them for the status line. A chosen picture is decoded off the
 * GUI thread: a generation counter picks the newest one, and OK waits until decoding ends.
 * edit_mpn_of_part loads the stored entry off the GUI thread, opens this dialog and saves on OK.
 */
#include "editors/mpneditor.h"

#include "core/model.h"
#include "core/mpndatabase.h"
#include "core/resources.h"
#include "core/serverrequest.h"
#include "core/settings.h"
#include "core/users.h"
#include "ebay/aspects.h"
#include "editors/contributors.h"
#include "editors/fitment.h"
#include "pictures/cachedpictures.h"
#include "pictures/camera.h"
#include "pictures/pictureops.h"
#include "platform/filedialog.h"
#include "platform/httprequest.h"
#include "platform/knownfolders.h"
#include "platform/messageboxes.h"
#include "platform/noanswerwords.h"
#include "platform/picturedecode.h"
#include "platform/weblinks.h"
#include "platform/offthread.h"
#include "platform/selleredits.h"

#include <nlohmann/json.hpp>
#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Part number boxes show a long number ("45100-MEE-A71-00") whole.
void fit_number_boxes(wxTextCtrl* old_mpn, wxTextCtrl* mpn)
{
    // Both number boxes get the same minimum width, the sample's extent plus 24 pixels of margin;
    // they are only ever widened, never narrowed.
    for (wxTextCtrl* box : {old_mpn, mpn}) {
        const int width = box->GetTextExtent("00000-MMM-A00-00").x + 24;
        if (box->GetMinSize().x < width)
            box->SetMinSize(wxSize(width, box->GetMinSize().y));
    }
}

}

namespace {

constexpr int picture_width = 320;
constexpr int picture_height = 240;

void message(wxWindow* parent, const wxString& text)
{
    platform::message_box(text, "Message", wxOK | wxCENTRE, parent);
}

// The picture box's picture: the image scaled to 320 by 240, or an empty
// picture of that size when it could not be read.
wxBitmap picture_bitmap(const wxImage& image)
{
    // An image that could not be read still yields a bitmap of the full box size, so the layout
    // does not change when a picture is missing.
    if (!image.IsOk())
        return wxBitmap(picture_width, picture_height);
    return wxBitmap(image.Scale(picture_width, picture_height, wxIMAGE_QUALITY_NORMAL));
}

wxImage placeholder()
{
    return load_png_image(132);
}

// A picture button sized exactly to its picture.
wxBitmapButton* picture_button(wxWindow* parent, const wxBitmap& bitmap)
{
    auto* b = new wxBitmapButton(parent, wxID_ANY, bitmap, wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    // wxBU_EXACTFIT drops the usual padding, and the explicit size makes the button match the
    // bitmap.
    b->SetSize(bitmap.GetSize());
    return b;
}

wxBitmap delete_bitmap(int size)
{
    return wxArtProvider::GetBitmap(wxART_DELETE, wxART_OTHER, wxSize(size, size));
}

// Takes the row whose remove button this is out of its grid and the rows,
// destroying its windows; false when no row has this button (any more).
template <class Row, class Windows>
bool remove_row(std::vector<Row>& rows, wxSizer* grid, const wxWindow* button, Windows windows_of)
{
    // Rows are found by their remove window. Blank trailing rows hold a static text there, which
    // is never clicked, so only stored rows can be removed.
    auto it = std::find_if(rows.begin(), rows.end(), [button](const Row& r) { return r.remove == button; });
    if (it == rows.end())
        return false;
    // Each window is detached before it is destroyed, so the sizer keeps no pointer to a destroyed
    // window.
    for (wxWindow* w : windows_of(*it)) {
        grid->Detach(w);
        w->Destroy();
    }
    rows.erase(it);
    return true;
}

wxString trimmed(const wxTextEntry* field)
{
    // Blanks at both ends are dropped, so a field of blanks alone becomes empty.
    return field->GetValue().Strip(wxString::both);
}

}

wxString read_mpn_history(const std::string& reply)
{
    const nlohmann::json doc = nlohmann::json::parse(reply);
    // A reply that is not an object with a string "history" throws, and on_history then shows the
    // error text instead of a history.
    if (!doc.is_object() || !doc.contains("history") || !doc["history"].is_string())
        throw std::runtime_error("The reply holds no history.");
    return wxString::FromUTF8(doc["history"].get<std::string>());
}

wxString fetch_mpn_history(int id)
{
    ServerRequest request("/api/mpns/" + std::to_string(id) + "/", true);
    expect_json(request);
    request.not_done = "the history of the MPN entry was not loaded";
    std::string reply;
    // A refusal becomes an exception, so that on_history's error handler reports it like any other
    // failure.
    if (const unsigned refused = send_unless_refused(request, reply))
        throw std::runtime_error(platform::said_of("The server", platform::no_answer_words(refused)) + ".");
    return read_mpn_history(reply);
}

editmpn::editmpn(wxString caption, wxWindow* parent, const model* current_, mpnentry entry_, int categoryid)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER,
               "dialog"),
      entry(std::move(entry_)), current(current_)
{
    auto* box = new wxBoxSizer(wxVERTICAL);
    // Grids, picture row and buttons are added in this order, which is their order from top to
    // bottom in the dialog.
    build_row_grids(box);
    build_picture_row(box);
    build_buttons(box);
    // Rows last: they refit the dialog.
    for (const mpnvariation& v : entry.variations)
        add_variation_row(&v);
    // One blank row after the stored ones is where the seller types a new variation; filling it
    // adds another.
    add_variation_row(nullptr);
    for (const specific& s : entry.specifics)
        add_specific_row(&s);
    add_specific_row(nullptr);
    SetSizerAndFit(box);
    // The built size becomes the minimum, so the seller can enlarge the dialog but not shrink it
    // below its contents.
    SetMinSize(GetSize());

    // What the servers give fills in as it arrives.
    ask_users();
    ask_aspects(categoryid);
    ask_picture();
}

// The grids of the part numbers and of the product identifiers; their rows
// come later.
void editmpn::build_row_grids(wxSizer* box)
{
    box->AddSpacer(9);
    // Each variation row has seven columns: name, old MPN, current MPN, URL, open button, remove
    // button or placeholder, and who gave it. Only the four text columns grow.
    variation_grid = new wxFlexGridSizer(7, 0, 0);
    for (int c = 0; c < 4; ++c)
        variation_grid->AddGrowableCol(c);
    box->Add(variation_grid, 0, wxEXPAND);
    box->AddSpacer(9);
    box->Add(new wxStaticText(this, wxID_ANY, "Product Identifiers"), 0);
    specifics_grid = new wxFlexGridSizer(4, 0, 0);
    specifics_grid->AddGrowableCol(0);
    specifics_grid->AddGrowableCol(1);
    // The two greyed examples stay the grid's last items, under every row, because
    // add_specific_row inserts its windows before them.
    for (const char* example : {"For example: Color", "For example: Blue"}) {
        auto* text = new wxStaticText(this, wxID_ANY, example);
        text->Disable();
        specifics_grid->Add(text, 0);
    }
    box->Add(specifics_grid, 1, wxEXPAND);
    box->AddSpacer(9);
}

// The entry's picture, its buttons and who gave it.
void editmpn::build_picture_row(wxSizer* box)
{
    auto* picture_row = new wxBoxSizer(wxHORIZONTAL);
    // With a stored picture the box starts as an empty 320 by 240 bitmap until ask_picture
    // delivers the picture; without one it shows the placeholder.
    picture = new wxStaticBitmap(this, wxID_ANY, picture_bitmap(entry.image.empty() ? placeholder() : wxImage()));
    picture_row->Add(picture, 0);
    auto* browse = new wxButton(this, wxID_ANY, "Browse...");
    browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_browse(); });
    picture_row->Add(browse, 1);
    auto* capture = new wxButton(this, wxID_ANY, "Capture");
    capture->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_capture(); });
    picture_row->Add(capture, 1);
    auto* remove_picture = picture_button(this, delete_bitmap(16));
    remove_picture->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_remove_picture(); });
    picture_row->Add(remove_picture, 0);
    // The "who" label exists only when someone is recorded for the picture, and show_users checks
    // for it before writing.
    if (entry.imageby != 0) {
        picture_by_ = new wxStaticText(this, wxID_ANY, wxEmptyString);
        picture_row->Add(picture_by_, 1);
    }
    box->Add(picture_row, 0);
}

// OK, Cancel, History and Fitment; the assembly flag and what the dialog
// waits for.
void editmpn::build_buttons(wxSizer* box)
{
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL | wxHELP), 0);
    // The standard Help button is reused as History; if FindWindow finds no such button, no
    // History handler is bound.
    if (auto* history = FindWindow(wxID_HELP)) {
        history->SetLabel("&History");
        history->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_history(); });
    }
    auto* fits = new wxButton(this, wxID_ANY, "&Fitment");
    fits->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_fitment(); });
    buttons->Add(fits, 0, wxALIGN_CENTER_VERTICAL);
    assembly = new wxCheckBox(this, wxID_ANY, "&Assembly");
    assembly->SetValue(entry.assembly);
    buttons->Add(assembly, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    status_ = new wxStaticText(this, wxID_ANY, wxEmptyString);
    buttons->Add(status_, 1, wxALIGN_CENTER_VERTICAL | wxLEFT, 8);
    box->Add(buttons, 0, wxEXPAND);
}

// The users, for the names of who gave each row and the picture.
void editmpn::ask_users()
{
    // Each request raises pending_ before it starts and lowers it in both its success and failure
    // handlers, so the status line clears only after all have ended.
    started();
    platform::run_off_gui_thread<std::map<int, user>>(
        this, [] { return get_users(false); },
        [this](const std::map<int, user>& users) {
            show_users(users);
            finished();
        },
        [this](const std::string& error) {
            // The rows show no names then; the seller hears why.
            show_users({});
            finished();
            message(this, wxString::FromUTF8(error));
        });
}

// The category's aspects, offered in the identifiers' name boxes.
void editmpn::ask_aspects(int categoryid)
{
    started();
    platform::run_off_gui_thread<ebay::aspectmap>(
        this,
        [categoryid] {
            const std::string token = get_ebay_access_token().utf8_string();
            return ebay::get_aspects(token.c_str(), static_cast<unsigned>(categoryid));
        },
        [this](const ebay::aspectmap& found) {
            use_aspects(found);
            finished();
        },
        [this](const std::string& error) {
            finished();
            message(this, "Failed to get item specifics: " + wxString::FromUTF8(error));
        });
}

// The entry's picture on the server, unless the seller chose another meanwhile.
void editmpn::ask_picture()
{
    if (entry.image.empty())
        return;
    started();
    // The mark is taken before the request, and the picture is proposed against it when the reply
    // arrives. use_picture_file and on_remove_picture note an edit on the same window, so a
    // picture chosen or removed in between is not replaced.
    const platform::edit_mark asked = platform::edits_mark();
    // The address is copied for the worker, so it does not read entry while the GUI thread may
    // change it.
    const wxString address = entry.image;
    platform::run_off_gui_thread<wxImage>(
        this,
        [address] {
            // Read as a chosen picture is: through the picture decoder (its
            // size checked first, upright), at the box's size.
            platform::picture_reading how;
            how.size = wxSize(picture_width, picture_height);
            return platform::decode_picture(cache_server_picture(address).utf8_string(), how);
        },
        [this, asked](const wxImage& image) {
            platform::propose(picture, asked, [&] { show_picture(image); });
            finished();
        },
        [this](const std::string& error) {
            // The box stays empty; the seller hears why.
            finished();
            message(this, wxString::FromUTF8(error));
        });
}

editmpn::~editmpn() = default;

void editmpn::started()
{
    // Every started call must be paired with one finished call; the label is set again each time,
    // so it stays while any request is running.
    ++pending_;
    status_->SetLabel("Waiting for the server...");
}

void editmpn::finished()
{
    // Cleared only when the last outstanding request ends.
    if (--pending_ == 0)
        status_->SetLabel(wxEmptyString);
}

void editmpn::refit()
{
    // Layout places the new windows and Fit then resizes the dialog around them, so each added row
    // grows the dialog.
    Layout();
    Fit();
}

void editmpn::show_users(const std::map<int, user>& users)
{
    users_ = users;
    // Blank rows have no giver and are skipped; stored rows get the summary of their user id.
    for (const variation_row& row : variation_rows)
        if (!row.added)
            row.who->SetLabel(wxString::FromUTF8(user_summary(row.user, users_)));
    for (const specific_row& row : specific_rows)
        if (row.who)
            row.who->SetLabel(wxString::FromUTF8(user_summary(row.user, users_)));
    if (picture_by_)
        picture_by_->SetLabel(wxString::FromUTF8(user_summary(entry.imageby, users_)));
    // The dialog grows to show the names whole.
    Layout();
    // The dialog only grows: each dimension becomes the larger of its current and best size, so a
    // size the seller chose is kept when the names already fit.
    const wxSize needed = GetBestSize();
    const wxSize now = GetSize();
    if (needed.x > now.x || needed.y > now.y)
        SetSize(wxSize(std::max(needed.x, now.x), std::max(needed.y, now.y)));
}

void editmpn::set_name_choices(wxComboBox* name)
{
    wxArrayString names;
    for (const auto& [aspect, values] : aspects)
        names.Add(wxString::FromUTF8(aspect));
    // What the box shows (typed meanwhile or stored) stays.
    platform::replace_choices(name, names);
    // Added after the choices were replaced, so "Retail Price" is offered while typing but not in
    // the drop-down list.
    names.Add("Retail Price");
    name->AutoComplete(names);
}

void editmpn::use_aspects(const std::map<std::string, std::vector<std::string>>& found)
{
    // Stored before the rows are updated, because set_name_choices and on_specific_name_changed
    // read the aspects from this member.
    aspects = found;
    for (const specific_row& row : specific_rows) {
        set_name_choices(row.name);
        // The value's suggestions follow the name shown, now with the aspects.
        on_specific_name_changed(row.name, row.value);
    }
}

void editmpn::add_variation_row(const mpnvariation* v)
{
    // added marks the blank input row, whose user stays 0.
    variation_row row{};
    row.added = !v;
    row.user = v ? v->user : 0;
    const wxString texts[4] = {v ? v->variation : wxString(), v ? v->old_mpn : wxString(), v ? v->mpn : wxString(),
                               v ? v->url : wxString()};
    const char* hints[4] = {"Manufacturer Part Name", "Old MPN", "Current MPN", "Reference URL"};
    wxTextCtrl** fields[4] = {&row.name, &row.old_mpn, &row.mpn, &row.url};
    // The four text columns are filled from the variation, or left empty with hints in the blank
    // row.
    for (int c = 0; c < 4; ++c) {
        *fields[c] = new wxTextCtrl(this, wxID_ANY, texts[c]);
        if (row.added)
            (*fields[c])->SetHint(hints[c]);
        variation_grid->Add(*fields[c], 1, wxEXPAND);
    }
    wxTextCtrl* mpn = row.mpn;
    wxTextCtrl* url = row.url;
    // Only the blank row is widened and watched: once its current MPN and URL are both filled, a
    // new blank row follows.
    if (row.added) {
        const wxSize best = row.name->GetBestSize();
        row.name->SetInitialSize(wxSize(best.x * 2, best.y));
        // The two bindings pass the fields in swapped order; on_variation_changed only needs both
        // of them non-empty.
        mpn->Bind(wxEVT_TEXT, [this, mpn, url](wxCommandEvent&) { on_variation_changed(mpn, url); });
        url->Bind(wxEVT_TEXT, [this, mpn, url](wxCommandEvent&) { on_variation_changed(url, mpn); });
    }
    fit_number_boxes(row.old_mpn, row.mpn);
    auto* open = picture_button(this, load_png(134));
    open->Bind(wxEVT_BUTTON, [this, url](wxCommandEvent&) { on_open_link(url); });
    variation_grid->Add(open, 0);
    row.open = open;
    if (row.added) {
        // A blank row gets an empty text in the remove column, which keeps the grid at seven cells
        // per row.
        row.remove = new wxStaticText(this, wxID_ANY, wxEmptyString);
    } else {
        auto* remove = picture_button(this, delete_bitmap(22));
        remove->Bind(wxEVT_BUTTON, [this, remove](wxCommandEvent&) { on_remove_variation(remove); });
        row.remove = remove;
    }
    variation_grid->Add(row.remove, 0);
    row.who = new wxStaticText(this, wxID_ANY, wxEmptyString);
    variation_grid->Add(row.who, 0);
    variation_rows.push_back(row);
    refit();
}

void editmpn::add_specific_row(const specific* s)
{
    // n counts the items before this row, with the two examples last. With only the examples, n is
    // 2: the name goes to 0, the value to 1, and the remove and who cells (or spacers) to 2 and 3,
    // leaving the examples at 4 and 5; the next row then starts with n = 6.
    const size_t n = specifics_grid->GetItemCount();
    specific_row row{};
    row.user = s ? s->user : 0;
    row.name = new wxComboBox(this, wxID_ANY, s ? s->name : wxString());
    row.name->SetHint("Specific Name");
    set_name_choices(row.name);
    specifics_grid->Insert(n - 2, row.name, 1, wxEXPAND);
    row.value = new wxTextCtrl(this, wxID_ANY, s ? s->value : wxString());
    row.value->SetHint("Specific Value");
    specifics_grid->Insert(n - 1, row.value, 1, wxEXPAND);
    // Every row's value is watched, so a new blank row appears once all rows have both a name and
    // a value.
    row.value->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { on_specific_value_changed(); });
    wxComboBox* name = row.name;
    wxTextCtrl* value = row.value;
    name->Bind(wxEVT_TEXT, [this, name, value](wxCommandEvent&) { on_specific_name_changed(name, value); });
    name->Bind(wxEVT_COMBOBOX, [this, name, value](wxCommandEvent&) { on_specific_name_changed(name, value); });
    if (s) {
        auto* remove = picture_button(this, delete_bitmap(16));
        remove->Bind(wxEVT_BUTTON, [this, remove](wxCommandEvent&) { on_remove_specific(remove); });
        specifics_grid->Insert(n, remove, 0);
        row.remove = remove;
        row.who = new wxStaticText(this, wxID_ANY, wxString::FromUTF8(user_summary(row.user, users_)));
        specifics_grid->Insert(n + 1, row.who, 0);
    } else {
        // Zero-size spacers fill the remove and who cells of a blank row, which keeps the
        // four-column grid aligned.
        specifics_grid->Insert(n, 0, 0);
        specifics_grid->Insert(n + 1, 0, 0);
    }
    specific_rows.push_back(row);
    refit();
}

void editmpn::on_open_link(const wxTextCtrl* url)
{
    // Links come from other users: only web pages are opened.
    const wxString text = url->GetValue();
    // An empty URL opens nothing.
    if (!text.empty())
        open_web_page(text);
}

void editmpn::on_remove_variation(wxWindow* button)
{
    // Removal is deferred with CallAfter because the button being destroyed is the one whose click
    // handler is running.
    CallAfter([this, button] {
        if (remove_row(variation_rows, variation_grid, button, [](const variation_row& r) {
                return std::vector<wxWindow*>{r.name, r.old_mpn, r.mpn, r.url, r.open, r.remove, r.who};
            }))
            row_removed();
    });
}

void editmpn::on_remove_specific(wxWindow* button)
{
    CallAfter([this, button] {
        if (remove_row(specific_rows, specifics_grid, button, [](const specific_row& r) {
                return std::vector<wxWindow*>{r.name, r.value, r.remove, r.who};
            }))
            row_removed();
    });
}

void editmpn::row_removed()
{
    // Any removal sets entry.deleted. accept leaves that flag as it is, so it reaches the caller
    // with the entry.
    entry.deleted = true;
    Layout();
}

void editmpn::on_variation_changed(const wxTextCtrl* changed, const wxTextCtrl* partner)
{
    // Nothing happens until the edited field and its partner both have text.
    if (changed->IsEmpty() || partner->IsEmpty())
        return;
    // Any row still missing its MPN or URL stops here, so a new blank row appears only when every
    // row is complete.
    for (const variation_row& row : variation_rows)
        if (row.mpn->IsEmpty() || row.url->IsEmpty())
            return;
    add_variation_row(nullptr);
}

void editmpn::on_specific_value_changed()
{
    // A missing name or value on any row, the blank row included, stops a new row being added.
    for (const specific_row& row : specific_rows)
        if (row.name->GetValue().empty() || row.value->IsEmpty())
            return;
    add_specific_row(nullptr);
}

void editmpn::on_specific_name_changed(const wxComboBox* name, wxTextCtrl* value)
{
    wxArrayString values;
    // The name must match an aspect name exactly; an unknown name leaves the value with no
    // suggestions.
    if (auto it = aspects.find(name->GetValue().utf8_string()); it != aspects.end())
        for (const std::string& v : it->second)
            values.Add(wxString::FromUTF8(v));
    value->AutoComplete(values);
}

void editmpn::on_browse()
{
    wxFileDialog dialog(this, "Select a file", wxEmptyString, wxEmptyString,
                        platform::image_files_wildcard(), wxFD_OPEN | wxFD_FILE_MUST_EXIST,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    platform::fit_file_dialog(dialog);
    // Cancel leaves the picture as it was.
    if (dialog.ShowModal() == wxID_OK)
        use_picture_file(dialog.GetPath());
}

void editmpn::use_picture_file(const wxString& path)
{
    // Decoded off the GUI thread at the size the box shows; the newest
    // picture asked for wins. The seller's choice: the server's picture,
    // still on its way, does not replace it.
    platform::note_edit(picture);
    // Each choice takes a new generation, and only a result whose generation is still current is
    // shown. Choosing A and then B gives generations 1 and 2, so A's result, arriving with 1, is
    // dropped.
    const unsigned generation = ++picture_generation_;
    // Counts every decode in flight, superseded ones included, so OK waits until all have ended.
    ++decoding_pictures_;
    // Checked as a picture added to a listing is: one cut short (a camera's
    // download that never ended) is refused with the reason.
    platform::picture_reading how;
    how.size = wxSize(picture_width, picture_height);
    platform::run_off_gui_thread<checked_picture>(
        this, [path = path.Clone(), how] { return read_checked_picture(path, how); },
        [this, generation, path = path.Clone()](const checked_picture& checked) {
            if (generation == picture_generation_) {
                if (checked.problem.empty()) {
                    // The stored address is cleared and the local file recorded, so the chosen
                    // picture replaces the server's one.
                    entry.image.clear();
                    entry.imagefile = path;
                    show_picture(checked.picture);
                } else {
                    // An OK pressed meanwhile waits for the seller again.
                    ok_waiting_ = false;
                    message(this, "The picture " + path + " was not used: " + wxString::FromUTF8(checked.problem) + ".");
                }
            }
            // Reached after a shown or a superseded result, and the failure handler calls it too,
            // so the counter always returns to zero.
            picture_decoded();
        },
        [this](const std::string&) { picture_decoded(); });
}

void editmpn::picture_decoded()
{
    // Returns while other decodes remain, or when OK was not pressed while they ran.
    if (--decoding_pictures_ > 0 || !ok_waiting_)
        return;
    // OK was pressed while the picture was decoded: it takes it now.
    ok_waiting_ = false;
    if (IsModal())
        EndModal(wxID_OK);
}

void editmpn::show_picture(const wxImage& image)
{
    picture->SetBitmap(picture_bitmap(image));
    refit();
}

void editmpn::on_capture()
{
    // A picture taken with the camera arrives through the page's handler
    // registration, which ends with the dialog.
    camera_downloads downloads;
    downloads.photos_folder = platform::photos_folder();
    downloads.add_picture = [this, link = platform::window_link(this)](const std::string& path) {
        link.post([this, path] { use_picture_file(wxString::FromUTF8(path)); });
    };
    // The old camera is destroyed before a new one is made, so at most one exists at a time; the
    // last one goes with the dialog.
    camera_.reset();
    camera_ = std::make_unique<listing_camera>(std::move(downloads));
}

void editmpn::on_remove_picture()
{
    platform::note_edit(picture);
    // A new generation makes any decode still in flight be dropped when it arrives, so the removal
    // stands.
    ++picture_generation_;
    entry.image.clear();
    entry.imagefile = "x";
    show_picture(placeholder());
}

std::set<wxString> editmpn::fitment_numbers() const
{
    std::set<wxString> numbers;
    // Both the current and the old MPN of every row count, untrimmed. The set drops duplicates,
    // and empty fields (the blank row's, for one) add nothing.
    for (const variation_row& row : variation_rows)
        for (const wxTextCtrl* field : {row.mpn, row.old_mpn})
            if (!field->IsEmpty())
                numbers.insert(field->GetValue());
    return numbers;
}

void editmpn::on_fitment()
{
    // The dialog looks the numbers up itself; an empty set shows an empty list at once.
    fitment dialog(this, fitment_numbers(), current);
    dialog.ShowModal();
}

void editmpn::on_history()
{
    started();
    platform::run_off_gui_thread<wxString>(
        this, [id = entry.id] { return fetch_mpn_history(id); },
        [this](const wxString& history) {
            finished();
            message(this, history);
        },
        [this](const std::string& error) {
            finished();
            message(this, "Failed to get the history of this MPN: " + wxString::FromUTF8(error));
        });
}

void editmpn::EndModal(int code)
{
    // A picture still being decoded is waited for: OK keeps it.
    if (code == wxID_OK && decoding_pictures_ > 0) {
        ok_waiting_ = true;
        return;
    }
    // Cancel and other codes close at once; OK closes only when accept succeeds.
    if (code != wxID_OK || accept())
        wxDialog::EndModal(code);
}

bool editmpn::accept()
{
    std::vector<mpnvariation> variations;
    // Checked as stored: trimmed, so that blanks alone count as nothing.
    for (const variation_row& row : variation_rows) {
        // A row without a current MPN is skipped whatever else it holds, so the blank row never
        // counts.
        if (trimmed(row.mpn).empty())
            continue;
        // A current MPN without a URL stops the whole save, with a message naming the row.
        if (trimmed(row.url).empty()) {
            message(this, "URL is required for " + row.name->GetValue());
            return false;
        }
        mpnvariation v;
        v.variation = trimmed(row.name);
        v.mpn = trimmed(row.mpn);
        v.old_mpn = trimmed(row.old_mpn);
        v.url = trimmed(row.url);
        variations.push_back(v);
    }
    std::vector<specific> specifics;
    for (const specific_row& row : specific_rows) {
        // A specific needs both a name and a value; a half-filled one is dropped without a
        // message.
        if (trimmed(row.name).empty() || trimmed(row.value).empty())
            continue;
        specific s;
        s.name = trimmed(row.name);
        s.value = trimmed(row.value);
        specifics.push_back(s);
    }
    const bool is_assembly = assembly->GetValue();
    // Checked after the rows are gathered: an assembly needs at least two variations that have a
    // current MPN.
    if (is_assembly && variations.size() < 2) {
        message(this, "A MPN must have a minimum of two mpn values to be marked as an assembly");
        return false;
    }
    // entry changes only here, after every check has passed, so a refused OK leaves it as it was.
    entry.variations = std::move(variations);
    entry.specifics = std::move(specifics);
    entry.assembly = is_assembly;
    return true;
}

void edit_mpn_of_part(wxWindow* parent, const wxString& part_title, const wxString& category, const model& vehicle,
                      const wxString& model_name, const wxString& submodel, int year)
{
    // Year 2006, make "M", model "X1", an empty submodel and part "Mirror" give "Edit MPN - 2006 M
    // X1  Mirror", with two blanks where the submodel is empty.
    const wxString caption = "Edit MPN - " + wxString::Format("%d", year) + " " + vehicle.make + " " + model_name +
                             " " + submodel + " " + part_title;
    // atoi reads the leading digits; a category without any gives 0.
    const int categoryid = std::atoi(category.utf8_string().c_str());
    const std::string part_key = part_title.Lower().utf8_string();
    // Lowered to match the keys of the tree searched below.
    const wxString make = vehicle.make.Lower(), line = model_name.Lower(), sub = submodel.Lower();
    // The part's data may have to be downloaded first: off the GUI thread.
    // The editor opens when it is there, while the parent still lives.
    platform::run_off_gui_thread<mpnentry>(
        parent,
        [part_key, make, line, sub, year] {
            // Without the server's entries the editor would start empty and
            // its save replace them: a failed download opens no editor.
            const mpn_tree_ref tree = get_mpn_database(part_key.c_str());
            mpnentry found;
            // Make, model, submodel and year must each match in turn. A miss at any level leaves
            // found default-built, so the editor opens on an empty entry.
            if (auto m = tree->find(make); m != tree->end())
                if (auto l = m->second.find(line); l != m->second.end())
                    if (auto s = l->second.find(sub); s != l->second.end())
                        if (auto y = s->second.find(year); y != s->second.end())
                            found = y->second;
            return found;
        },
        [parent, caption, vehicle, categoryid, part_title, model_name, submodel, year](const mpnentry& found) {
            // vehicle is the lambda's own copy, so the pointer stays valid while the modal dialog
            // runs.
            editmpn dialog(caption, parent, &vehicle, found, categoryid);
            // Saved only on OK, with the dialog's entry as accept left it.
            if (dialog.ShowModal() == wxID_OK)
                save_mpn(year, dialog.entry, part_title, vehicle.make, model_name, submodel);
        },
        [parent](const std::string& error) {
            platform::message_box(wxString::FromUTF8(error), "Exception", wxOK | wxICON_ERROR, parent);
        });
}
