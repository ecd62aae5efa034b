#pragma once
// The MPN entry editor: edits a copy of one entry of the MPN database (the
// part numbers of one part on one vehicle and year, with their old numbers
// and reference links, the item specifics that go with them, a picture and
// the assembly flag) and hands it back in `entry` when it ends with OK. It
// never saves. What it asks of eBay (the category's aspects) and of the
// maker's server (the users, the entry's picture, its history) is asked off
// the GUI thread; the dialog fills in what arrives and says that it waits.
#include "core/mpnentry.h"
#include "core/user.h"

#include <wx/dialog.h>
#include <wx/string.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class listing_camera;
class wxCheckBox;
class wxComboBox;
class wxFlexGridSizer;
class wxSizer;
class wxStaticBitmap;
class wxStaticText;
class wxTextCtrl;
struct model;

// The entry's history text from the server's reply to "/api/mpns/<id>/"
// (an object whose "history" is a text). Throws when the reply is no JSON or
// holds no such text.
wxString read_mpn_history(const std::string& reply);
// Asks the server for the history of the entry with that id and reads it;
// throws what went wrong (an outage as platform::unreachable_error, told
// already). Any thread but the GUI thread.
wxString fetch_mpn_history(int id);

class editmpn : public wxDialog {
public:
    editmpn(wxString caption, wxWindow* parent, const model* current, mpnentry entry, int categoryid);
    ~editmpn() override;
    // OK ends the dialog only when accept() takes the rows.
    void EndModal(int code) override;
    // The checks and read-back of OK: rebuilds the entry's part numbers,
    // specifics and assembly flag from the rows and gives true; or shows why
    // not (caption "Message") and gives false, the entry unchanged.
    bool accept();

    mpnentry entry;
    wxStaticBitmap* picture = nullptr;                          // always 320 by 240
    std::map<std::string, std::vector<std::string>> aspects;    // empty until eBay answered
    wxFlexGridSizer* variation_grid = nullptr;
    wxFlexGridSizer* specifics_grid = nullptr;
    const model* current;

    struct variation_row {
        wxTextCtrl* name;      // "Manufacturer Part Name"
        wxTextCtrl* old_mpn;
        wxTextCtrl* mpn;       // "Current MPN"
        wxTextCtrl* url;       // "Reference URL"
        wxWindow* open;
        wxWindow* remove;      // the remove button; an empty text in an added row
        wxStaticText* who;
        int user;
        bool added;
    };
    struct specific_row {
        wxComboBox* name;
        wxTextCtrl* value;
        wxWindow* remove;      // null in an added row
        wxStaticText* who;     // null in an added row
        int user;
    };
    std::vector<variation_row> variation_rows;   // in grid order
    std::vector<specific_row> specific_rows;
    wxCheckBox* assembly = nullptr;

    // Row builders: a variation row made from v at the end (an empty one,
    // whose completion adds the next, when v is null); a specifics row made
    // from s (an empty one when s is null) above the two example texts.
    void add_variation_row(const mpnvariation* v);
    void add_specific_row(const specific* s);

    // Handlers (public so that tests drive them as clicks do).
    void on_open_link(const wxTextCtrl* url);
    void on_remove_variation(wxWindow* button);   // the row goes once the click is handled
    void on_remove_specific(wxWindow* button);
    void on_variation_changed(const wxTextCtrl* changed, const wxTextCtrl* partner);
    void on_specific_value_changed();
    void on_specific_name_changed(const wxComboBox* name, wxTextCtrl* value);
    void on_browse();
    // What Browse (and the camera) does with the chosen file: decoded off
    // the GUI thread at the box's size, then shown and kept; a message and
    // nothing changed when it cannot be read as a picture. The newest file
    // asked for wins.
    void use_picture_file(const wxString& path);
    // True while a chosen picture is being decoded.
    bool decoding_picture() const { return decoding_pictures_ > 0; }
    void on_capture();
    void on_remove_picture();
    void on_fitment();
    void on_history();

    // The numbers the Fitment button looks up: every non-empty Current MPN
    // and Old MPN of every row, as typed.
    std::set<wxString> fitment_numbers() const;

    // True while a request is out.
    bool waiting() const { return pending_ > 0; }

private:
    // The dialog, one section at a time from the top.
    void build_row_grids(wxSizer* box);
    void build_picture_row(wxSizer* box);
    void build_buttons(wxSizer* box);
    // What the servers give, asked off the GUI thread.
    void ask_users();
    void ask_aspects(int categoryid);
    void ask_picture();
    void show_picture(const wxImage& image);
    void row_removed();
    void started();
    void finished();
    void show_users(const std::map<int, user>& users);
    void use_aspects(const std::map<std::string, std::vector<std::string>>& found);
    void set_name_choices(wxComboBox* name);
    void refit();

    std::map<int, user> users_;
    wxStaticText* picture_by_ = nullptr;
    wxStaticText* status_ = nullptr;
    int pending_ = 0;
    unsigned picture_generation_ = 0;
    int decoding_pictures_ = 0;
    bool ok_waiting_ = false;   // OK waits for a picture being decoded
    void picture_decoded();
    std::unique_ptr<listing_camera> camera_;
};

// "&MPN..." of the parts page: opens the editor on the entry that the MPN
// database holds for the part, the vehicle's make, the model line and the
// year (an empty entry when there is none; the part's data is downloaded
// off the GUI thread first), captioned "Edit MPN - <year> <make> <model>
// <submodel> <part>", and saves the edited entry on OK.
void edit_mpn_of_part(wxWindow* parent, const wxString& part_title, const wxString& category, const model& vehicle,
                      const wxString& model_name, const wxString& submodel, int year);
