/*
 * Builds the research search row as one horizontal sizer of labels, four text boxes and two
 * buttons, and wires Enter in any box and the Search button to the same `search` callback and More
 * Results to `more`. boxes() reads the four boxes as UTF-8 for prepare_research, and show_words
 * empties the bounds before putting the words into the search box.
 */
#include "listing/researchsearchrow.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

research_search_row::research_search_row(wxWindow* parent, const start& texts, std::function<void()> search,
                                         std::function<void()> more)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel")
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // wxTE_PROCESS_ENTER is what lets each box send the wxEVT_TEXT_ENTER bound below; without it
    // Enter would not run the search.
    auto text = [&](const wxString& value) {
        return new wxTextCtrl(this, wxID_ANY, value, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER,
                              wxDefaultValidator, "text");
    };
    auto label = [&](const char* words, int flags) {
        row->Add(new wxStaticText(this, wxID_ANY, words), 0, wxALIGN_CENTER_VERTICAL | flags, 4);
    };
    label("Search: ", wxRIGHT);
    search_ = text(texts.search);
    // The Search and OR boxes take proportion 5 and the bound boxes 1, so extra width goes to them
    // 5:5:1:1.
    row->Add(search_, 5, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    label("OR", wxRIGHT);
    or_ = text(texts.or_text);
    row->Add(or_, 5, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    // Each bound box comes before its label, so the row reads "10 $ min 50 $ max".
    min_ = text(texts.min);
    row->Add(min_, 1, wxALIGN_CENTER_VERTICAL);
    label("$ min", wxLEFT | wxRIGHT);
    max_ = text(texts.max);
    row->Add(max_, 1, wxALIGN_CENTER_VERTICAL);
    label("$ max", wxLEFT | wxRIGHT);
    auto* search_button = new wxButton(this, wxID_ANY, "Search", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    auto* more_button = new wxButton(this, wxID_ANY, "More Results", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    row->Add(search_button, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    row->Add(more_button, 0, wxALIGN_CENTER_VERTICAL);
    SetSizer(row);

    // Each lambda holds its own copy of the callback, so the row works after the caller's
    // std::function is gone.
    for (wxTextCtrl* box : {search_, or_, min_, max_})
        box->Bind(wxEVT_TEXT_ENTER, [search](wxCommandEvent&) { search(); });
    search_button->Bind(wxEVT_BUTTON, [search](wxCommandEvent&) { search(); });
    more_button->Bind(wxEVT_BUTTON, [more](wxCommandEvent&) { more(); });
}

research_boxes research_search_row::boxes() const
{
    research_boxes boxes;
    boxes.search = search_->GetValue().utf8_string();
    boxes.or_text = or_->GetValue().utf8_string();
    boxes.min = min_->GetValue().utf8_string();
    boxes.max = max_->GetValue().utf8_string();
    return boxes;
}

void research_search_row::show_words(const wxString& words)
{
    min_->Clear();
    max_->Clear();
    // ChangeValue sends no wxEVT_TEXT for the new search words.
    search_->ChangeValue(words);
}
