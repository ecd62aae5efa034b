/*
 * Builds the donor-vehicle form as a two-column grid of labels and text boxes, fills it from a
 * record, reads it back, and on Next checks, stores and posts the entry off the GUI thread before
 * moving to the parts page. The constructor must run first, because show_record, fields and next
 * all dereference the six box pointers it sets. next copies the page context, puts the parsed
 * numbers into that copy's session and clears its specifics. The copy then travels into the
 * completion, which opens the parts page only if the work begun here still stands.
 */
#include "app/donorpanel.h"
#include "app/sellerwork.h"
#include "app/wizardsteps.h"

#include "core/moneytext.h"
#include "core/textutil.h"
#include "platform/notices.h"
#include "platform/offthread.h"

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

donor_panel::donor_panel(const page_context& ctx)
    : wxPanel(&ctx.frame, 1, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      ctx(ctx)
{
    // Two columns with no gaps; making column 1 growable lets the boxes stretch with the panel
    // while the labels keep their width.
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    grid->AddGrowableCol(1);
    // Pointers to the members let one loop set all six; entry i pairs with labels[i], so both
    // arrays must keep the same order.
    wxTextCtrl** boxes[] = {&name, &price, &year, &speedo, &title_mileage, &video};
    const char* labels[] = {"Name of Bike:",   "Purchase Price:", "Year:",
                            "Speedo Mileage:", "Title Mileage:",  "Video:"};
    // Six is the length of both arrays.
    for (int i = 0; i < 6; ++i) {
        auto* label = new wxStaticText(this, wxID_ANY, labels[i], wxDefaultPosition, wxDefaultSize, 0, "staticText");
        auto* box = new wxTextCtrl(this, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "text");
        grid->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 6);
        grid->Add(box, 1, wxEXPAND | wxALL, 6);
        *boxes[i] = box;
    }
    // Passing true makes the panel delete any sizer it held before.
    SetSizer(grid, true);
    name->SetFocus();
}

void donor_panel::show_record(const wxString& label, const recentbike* record)
{
    const recentbike empty;
    // A null record falls back to a default-constructed recentbike, so the boxes show its default
    // values beside the given name.
    const recentbike& r = record ? *record : empty;
    name->SetValue(label);
    // The cast makes the argument match %u whatever integer type the field has.
    title_mileage->SetValue(wxString::Format("%u", unsigned(r.title_mileage)));
    year->SetValue(wxString::Format("%u", unsigned(r.year)));
    video->SetValue(from_utf8(r.video_url));
    speedo->SetValue(wxString::Format("%u", unsigned(r.speedo_mileage)));
    price->SetValue(wxString::FromUTF8(money_text(r.purchase_price)));
}

donor_fields donor_panel::fields() const
{
    donor_fields f;
    f.name = name->GetValue();
    f.price = price->GetValue();
    f.year = year->GetValue();
    f.speedo = speedo->GetValue();
    f.title_mileage = title_mileage->GetValue();
    f.video = video->GetValue();
    return f;
}

wizard_choice donor_panel::choice() const
{
    return {ctx.session};
}

back_step donor_panel::back_from(const listing_session& current) const
{
    wizard_view view = wizard_view_of(current);
    view.donor_panel = true;
    return back_step_for(view);
}

void donor_panel::next(const page_context& current)
{
    wizard_view view = wizard_view_of(current.session);
    view.donor_panel = true;
    // When next_not_own reports that it took the step, nothing below runs.
    if (next_not_own(current, view))
        return;
    const donor_fields boxes = fields();
    // A non-empty problem is shown and the panel stays; nothing is stored or posted.
    if (const wxString problem = donor_numbers_problem(boxes); !problem.empty()) {
        platform::show_message(problem.utf8_string(), "Message");
        return;
    }
    const donor_numbers numbers = donor_numbers_of(boxes);
    // Settings are stored before the post, so they remain even if posting fails.
    store_donor_settings(boxes, numbers);
    // A copy, so the panel's own context and session stay as they were.
    page_context parts = ctx;
    parts.session.donor_speedo_mileage = numbers.speedo_mileage;
    parts.session.donor_purchase_price = numbers.purchase_price;
    parts.session.year = numbers.year;
    parts.session.specifics.clear();
    // The parts page follows on the panel of this session in view then (also
    // when it was built again meanwhile); the work belongs to the window.
    auto work = seller_work::begin(ctx, page_kind::donor_panel,
                                   "The parts page after the donor vehicle \"" + boxes.name + "\" was not opened");
    // The worker gets only value copies of the fields and numbers; the completion opens the parts
    // page only while work still stands, and a failure goes to the handler built from work.
    platform::run_off_gui_thread<void>(
        &ctx.frame, [boxes, numbers] { post_donor_vehicle(boxes, numbers); },
        [work, parts] {
            if (work->stands_now())
                parts.go_on_to_parts();
        },
        seller_work::ends_on_failure(work), {.busy_cursor = true});
}
