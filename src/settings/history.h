#pragma once
// The "History" dialog over the listing history records (settings/
// historyrecords.h): one row per record with its first picture, item id and
// title. A listing that reached eBay offers "View" (its page) and "Reprint"
// (its inventory tag); one that failed offers "Try again" and "Delete"; one
// whose upload runs now says so and offers neither, and its row is read again
// when that upload ends (or begins, or prunes the record). A click that
// reached a row just before does nothing but say why.
// "Print for item &number..." prints item tags for typed numbers or item
// page addresses; "See all with &errors" shows only the failed listings.
// The row pictures are decoded off the GUI thread at row size (kept per
// file, historythumbnails.h) and fill their rows as they arrive; Reprint
// prints off the GUI thread under the busy cursor.
//
// ShowModal returns wxID_OK with `chosen` set to a record's key (its name
// under "History", as read_history_listing takes it) when the user asks to
// list that record again; otherwise `chosen` stays empty. The caller then
// opens a listing page from read_history_listing(chosen). The record stays.
#include <wx/dialog.h>
#include <wx/string.h>

#include <functional>
#include <string>
#include <vector>

class wxCheckBox;
class wxScrolledWindow;

class history : public wxDialog {
public:
    explicit history(int unused);
    ~history() override;

    wxString chosen;

    // The row handlers, each for the record of its row.
    void on_view(const std::string& key);
    void on_reprint(const std::string& key);
    void on_try_again(const std::string& key);
    void on_delete(const std::string& key);
    // "Print for item &number...".
    void on_print_number(wxCommandEvent& event);
    // The rows again from the records ("See all with &errors" toggled).
    void build(wxCommandEvent& event);

    // Asks for the item numbers; the text-entry dialog by default (tests
    // answer here instead).
    std::function<wxString()> ask_item_numbers;

    wxScrolledWindow* panel = nullptr;
    wxCheckBox* errors_only = nullptr;

private:
    // The keys of the rows shown as being uploaded; the rows are built again
    // when the running uploads no longer write all of them.
    std::vector<std::string> uploading_rows;
    // The keys of the rows that offer "Try again" and "Delete"; built again
    // when an upload begins to send one of them or its record is gone.
    std::vector<std::string> failed_rows;
    int uploads_watch = 0;
    void on_uploads_changed();
    // Whether the record can be neither tried again nor deleted now (it is
    // gone, or an upload sends its listing): then the rows are built again
    // and the seller reads why nothing was done.
    bool said_why_not(const std::string& key);
};
