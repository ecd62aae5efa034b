#include "listing/researchpanel.h"

#include "core/resources.h"
#include "core/settings.h"
#include "listing/researchthumbnails.h"
#include "platform/background.h"
#include "platform/offthread.h"

#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

wxListCtrl* make_list(wxWindow* parent)
{
    auto* list = new wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxSize(420, 300),
                                wxLC_ICON | wxLC_AUTOARRANGE | wxLC_SINGLE_SEL);
    return list;
}

// The picture of a row whose result has none (or whose picture has not come
// yet): a grey frame saying so, never white on the list's white.
wxBitmap missing_picture(const wxFont& font)
{
    wxBitmap bitmap(research_picture_width, research_picture_height, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxColour(238, 238, 238)));
    dc.Clear();
    dc.SetPen(wxPen(wxColour(190, 190, 190)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, research_picture_width, research_picture_height);
    dc.SetFont(font);
    dc.SetTextForeground(wxColour(120, 120, 120));
    const wxString text = "No picture";
    const wxSize size = dc.GetTextExtent(text);
    dc.DrawText(text, (research_picture_width - size.x) / 2, (research_picture_height - size.y) / 2);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// The list's text for a row. The generic icon view makes an item as tall as
// its label's lines: the tile, which has no label, gets as many empty lines
// as the others have, so that its column lines up with the rest.
wxString shown_label(const research_row& row)
{
    return row.tile ? wxString("\n") : wxString::FromUTF8(row.label);
}

}

research_panel::research_panel(wxWindow* parent, wxWindowID id) : wxPanel(parent, id)
{
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    auto column = [&](wxStaticText*& header, wxChoice*& order, wxListCtrl*& list, research_kind kind) {
        auto* box = new wxBoxSizer(wxVERTICAL);
        auto* top = new wxBoxSizer(wxHORIZONTAL);
        header = new wxStaticText(this, wxID_ANY, "");
        const wxString orders[] = {"lowest to highest", "highest to lowest"};
        order = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 2, orders);
        order->SetSelection(research_order(kind) == 0 ? 0 : 1);
        top->Add(header, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
        top->Add(new wxStaticText(this, wxID_ANY, "Price:"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        top->Add(order, 0, wxALIGN_CENTER_VERTICAL);
        list = make_list(this);
        list->Bind(wxEVT_MOTION, &research_panel::on_motion, this);
        box->Add(top, 0, wxEXPAND | wxALL, 2);
        box->Add(list, 1, wxEXPAND | wxALL, 2);
        columns->Add(box, 1, wxEXPAND);
    };
    column(active_header_, active_order_, active_, research_kind::active);
    column(sold_header_, sold_order_, sold_, research_kind::sold);
    SetSizer(columns);

    // The press reaches the list's inner window (the toolkit's list draws
    // its rows in a child); what the list makes of it (selection, menu
    // events) happens before the call queued here clears the mark.
    auto right_press = [this](wxMouseEvent& event) {
        right_press_ = true;
        CallAfter([this] { right_press_ = false; });
        event.Skip();
    };
    for (wxListCtrl* list : {active_, sold_}) {
        list->Bind(wxEVT_RIGHT_DOWN, right_press);
        for (wxWindow* inner : list->GetChildren())
            inner->Bind(wxEVT_RIGHT_DOWN, right_press);
    }
}

bool research_panel::take_menu_request()
{
    if (menu_requested_)
        return false;
    menu_requested_ = true;
    return true;
}

research_panel::~research_panel()
{
    // The lists go with the panel; they must not keep the image list.
    active_->SetImageList(nullptr, wxIMAGE_LIST_NORMAL);
    sold_->SetImageList(nullptr, wxIMAGE_LIST_NORMAL);
}

void research_panel::show_searching()
{
    if (!searching_) {
        headers_before_search_[0] = active_header_->GetLabel();
        headers_before_search_[1] = sold_header_->GetLabel();
    }
    searching_ = true;
    active_header_->SetLabel(wxString::FromUTF8(research_searching_header(research_kind::active)));
    sold_header_->SetLabel(wxString::FromUTF8(research_searching_header(research_kind::sold)));
    Layout();
}

void research_panel::end_searching()
{
    if (!searching_)
        return;
    searching_ = false;
    active_header_->SetLabel(headers_before_search_[0]);
    sold_header_->SetLabel(headers_before_search_[1]);
    Layout();
}

const research_row* research_panel::row(const wxWindow* list, long index) const
{
    auto it = rows_.find(list);
    if (it == rows_.end() || index < 0 || static_cast<size_t>(index) >= it->second.size())
        return nullptr;
    return &it->second[static_cast<size_t>(index)];
}

void research_panel::show_results(const std::vector<searchresult>& active, const std::vector<searchresult>& sold,
                                  std::string_view research_words, bool show_titles, std::function<bool()> wanted)
{
    // A new picture list for this run: a blank picture, the tile, then the
    // thumbnails as they arrive.
    auto images = std::make_unique<wxImageList>(research_picture_width, research_picture_height, true, 1);
    const wxBitmap missing = missing_picture(GetFont());
    images->Add(missing);
    wxImage tile = load_png_image(105);
    if (tile.IsOk())
        tile.Rescale(research_picture_width, research_picture_height, wxIMAGE_QUALITY_HIGH);
    images->Add(tile.IsOk() ? wxBitmap(tile) : missing);
    for (wxListCtrl* list : {active_, sold_}) {
        list->SetImageList(images.get(), wxIMAGE_LIST_NORMAL);
        // The generic icon view takes the spacing for the height of the
        // picture as well as for its width, and puts the label that far
        // below the picture's top: with pictures wider than tall, labels
        // would sit apart from their pictures (or out of sight). The spacing
        // is that of the picture's height; items are as wide as the picture.
        list->SetItemSpacing(research_picture_height + 8);
    }
    images_ = std::move(images);
    rows_.clear();
    thumbnails_ = 0;
    thumbnails_missing_ = 0;

    searching_ = false;
    const std::string base = get_ebay_url();
    fill(active_, research_rows(active, research_kind::active, research_words, show_titles, base));
    fill(sold_, research_rows(sold, research_kind::sold, research_words, show_titles, base));
    active_header_->SetLabel(wxString::FromUTF8(research_header(research_kind::active, active.size())));
    sold_header_->SetLabel(wxString::FromUTF8(research_header(research_kind::sold, sold.size())));

    const platform::window_link self(this);
    for (wxListCtrl* list : {active_, sold_}) {
        const std::vector<research_row>& rows = rows_[list];
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].thumbnail.empty())
                continue;
            const long index = static_cast<long>(i);
            fetch_research_thumbnail(
                rows[i].thumbnail, wanted, platform::post_to_gui_thread,
                [this, self, list, index](const wxImage& image) {
                    if (self.alive())
                        put_thumbnail(list, index, image);
                },
                [this, self] {
                    if (self.alive())
                        ++thumbnails_missing_;
                });
        }
    }
    Layout();
}

void research_panel::fill(wxListCtrl* list, std::vector<research_row> rows)
{
    list->DeleteAllItems();
    for (size_t i = 0; i < rows.size(); ++i) {
        const long index = static_cast<long>(i);
        list->InsertItem(index, shown_label(rows[i]), rows[i].tile ? 1 : 0);
        list->SetItemData(index, rows[i].item_data);
    }
    rows_[list] = std::move(rows);
}

void research_panel::put_thumbnail(wxListCtrl* list, long index, const wxImage& image)
{
    if (!images_ || index >= list->GetItemCount())
        return;
    const int picture = images_->Add(wxBitmap(image));
    list->SetItemImage(index, picture);
    ++thumbnails_;
}

void research_panel::on_motion(wxMouseEvent& event)
{
    auto* list = dynamic_cast<wxListCtrl*>(event.GetEventObject());
    if (!list)
        return;
    int flags = 0;
    const long index = list->HitTest(event.GetPosition(), flags);
    const research_row* r = index == wxNOT_FOUND ? nullptr : row(list, index);
    if (!r)
        return;
    const wxString text = wxString::FromUTF8(research_tooltip(*r));
    if (!list->GetToolTip() || list->GetToolTipText() != text)
        list->SetToolTip(text);
}
