#include "editors/partspecificssection.h"

#include "core/cdecimal.h"
#include "core/textutil.h"
#include "ebay/accesstoken.h"
#include "ebay/aspectchoices.h"
#include "platform/guarded.h"
#include "platform/notices.h"
#include "platform/offthread.h"
#include "platform/selleredits.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

namespace {

guarded<std::map<wxString, ebay::aspectmap>, std::recursive_mutex>& aspect_cache()
{
    static auto* cache = new guarded<std::map<wxString, ebay::aspectmap>, std::recursive_mutex>;
    return *cache;
}

}

ebay::aspectmap kept_aspects(const wxString& category)
{
    return (*aspect_cache().locked())[category];
}

void keep_aspects(const wxString& category, const ebay::aspectmap& aspects)
{
    (*aspect_cache().locked())[category] = aspects;
}

part_specifics_section::part_specifics_section(wxWindow* dialog, const wxString& category,
                                               const std::vector<specific>& specifics, bool builtin)
    : dialog_(dialog), category_(category), builtin_(builtin)
{
    box_ = new wxStaticBoxSizer(wxVERTICAL, dialog, "Product Identifiers");
    grid_ = new wxFlexGridSizer(3, 0, 0);
    grid_->AddGrowableCol(0, 1);
    grid_->AddGrowableCol(1, 1);
    box_->Add(grid_, 1, wxEXPAND);
    for (const specific& s : specifics)
        add_row(&s);
    if (!builtin_)
        add_row(nullptr);
    ask_aspects();
}

part_specifics_section::~part_specifics_section()
{
    for (auto& r : rows)
        *r = row{};
}

void part_specifics_section::ask_aspects()
{
    // A template without a category number has no aspects to ask for.
    const int id = leading_int(to_utf8(category_));
    if (builtin_ || id <= 0)
        return;
    // The token may need renewing, a request of its own, and the aspects are
    // asked of eBay: both off the GUI thread, so that the editor opens at
    // once. What arrives is kept for the run even when the editor has gone.
    const wxString category = category_;
    platform::run_off_gui_thread<std::optional<ebay::aspectmap>>(
        dialog_,
        [id, category]() -> std::optional<ebay::aspectmap> {
            // A renewal that fails is told below, as the aspects' own failure.
            const std::string token = to_utf8(ebay::access_token());
            if (token.empty())
                return std::nullopt;
            ebay::aspectmap aspects = ebay::get_aspects(token.c_str(), static_cast<unsigned>(id));
            keep_aspects(category, aspects);
            return aspects;
        },
        [this](std::optional<ebay::aspectmap>& aspects) {
            // Runs only while the dialog lives, and this section lives as
            // long as the dialog.
            if (aspects)
                on_aspects(*aspects);
        },
        [](const std::string& error) {
            // The rows stay free text; the user learns why there are no suggestions.
            platform::notice n;
            n.kind = platform::notice_kind::process_failure;
            n.text = error;
            platform::show_notice(std::move(n));
        });
}

void part_specifics_section::on_aspects(const ebay::aspectmap& aspects)
{
    const wxArrayString names = aspect_name_choices(aspects);
    for (const auto& r : rows) {
        if (!r->name || builtin_)
            continue;
        // What the seller typed before the names arrived stays.
        platform::replace_choices(r->name, names);
    }
}

void part_specifics_section::add_row(const specific* s)
{
    wxWindow* parent = box_->GetStaticBox();
    auto r = std::make_shared<row>();
    r->made_with = s ? s->name : wxString();
    r->name = new wxComboBox(parent, wxID_ANY, r->made_with, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                             wxCB_DROPDOWN, wxDefaultValidator, "comboBox");
    grid_->Add(r->name, 1, wxEXPAND);
    r->name->SetHint("Specific Name");
    r->value = new wxComboBox(parent, wxID_ANY, s ? s->value : wxString(), wxDefaultPosition, wxDefaultSize, 0,
                              nullptr, wxCB_DROPDOWN, wxDefaultValidator, "comboBox");
    grid_->Add(r->value, 1, wxEXPAND);
    r->value->SetHint("Specific Value");
    if (builtin_) {
        r->name->Disable();
        r->value->Disable();
    } else {
        const ebay::aspectmap aspects = kept_aspects(category_);
        if (!aspects.empty()) {
            r->name->Set(aspect_name_choices(aspects));
            r->name->ChangeValue(r->made_with);
        }
        std::weak_ptr<row> weak = r;
        r->name->Bind(wxEVT_COMBOBOX, [this, weak](wxCommandEvent&) {
            if (auto live = weak.lock())
                on_specific_name(live);
        });
    }
    if (!s || builtin_) {
        grid_->Add(0, 0);
    } else {
        auto* button = new wxBitmapButton(parent, wxID_ANY, wxArtProvider::GetBitmap(wxART_DELETE, wxART_OTHER,
                                                                                    wxSize(16, 16)),
                                          wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
        r->remove = button;
        grid_->Add(button, 0, wxALIGN_CENTER_VERTICAL);
        std::weak_ptr<row> weak = r;
        button->Bind(wxEVT_BUTTON, [this, weak](wxCommandEvent&) {
            if (auto live = weak.lock())
                on_delete(live);
        });
    }
    if (!builtin_) {
        std::weak_ptr<row> weak = r;
        auto changed = [this, weak](wxCommandEvent& e) {
            e.Skip();
            if (auto live = weak.lock())
                on_specific_value(live);
        };
        r->value->Bind(wxEVT_COMBOBOX, changed);
        r->value->Bind(wxEVT_TEXT, changed);
    }
    rows.push_back(r);
}

void part_specifics_section::on_specific_name(const std::shared_ptr<row>& r)
{
    if (!r->name || !r->value)
        return;
    const auto values = aspect_value_choices(kept_aspects(category_), r->name->GetValue());
    if (!values)
        return;
    r->value->Set(*values);
    r->value->AutoComplete(*values);
}

void part_specifics_section::on_specific_value(const std::shared_ptr<row>& r)
{
    if (rows.empty() || rows.back() != r)
        return;
    add_row(nullptr);
    dialog_->Layout();
}

void part_specifics_section::on_delete(std::shared_ptr<row> r)
{
    auto it = std::find(rows.begin(), rows.end(), r);
    if (it == rows.end())
        return;
    rows.erase(it);
    // The button is still in its own click handler: take the row out of the
    // layout now and destroy its windows once the handler has returned.
    std::vector<wxWindow*> windows{r->name, r->value, r->remove};
    *r = row{};
    for (wxWindow* w : windows) {
        if (!w)
            continue;
        grid_->Detach(w);
        w->Hide();
    }
    dialog_->Layout();
    dialog_->CallAfter([windows] {
        for (wxWindow* w : windows)
            if (w)
                w->Destroy();
    });
}

std::vector<std::pair<wxString, wxString>> part_specifics_section::texts() const
{
    std::vector<std::pair<wxString, wxString>> out;
    for (const auto& r : rows) {
        if (r->name && r->value)
            out.emplace_back(r->name->GetValue(), r->value->GetValue());
    }
    return out;
}
