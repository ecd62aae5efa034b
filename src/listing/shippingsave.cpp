/*
 * Writes the listing page's shipping rows and package boxes into a part template.
 * save_shipping_to_part rebuilds both sides through save_block and, for a template that is not
 * built-in, reads the package counts through package_boxes, the same table package_problem checks.
 * save_shipping_for_template refuses before any change is made. It then queues a change that saves
 * into the catalogue's equal template, mirrors the rows into the page's copy while the page lives,
 * and saves that template with a notice.
 */
#include "listing/shippingsave.h"

#include "core/moneytext.h"
#include "core/catalogueforwindow.h"
#include "core/partstore.h"
#include "core/peerchanges.h"
#include "core/resources.h"
#include "core/textutil.h"
#include "platform/notices.h"
#include "platform/offthread.h"
#include "platform/programname.h"

#include <wx/window.h>

#include <algorithm>
#include <memory>

namespace {

// Clears the options first, so a template never keeps options of rows that are now empty; the
// block's other fields keep their values.
void save_block(bool flat, const std::vector<shipping_row>& rows, bool with_locations, shippingdetails& block)
{
    block.flat = flat;
    block.options.clear();
    for (const shipping_row& row : rows) {
        if (row.service.empty() || row.service == "-")
            continue;
        shippingoption o;
        // An unreadable rate becomes money() rather than dropping the option.
        o.rate = money_value(to_utf8(row.rate)).value_or(money());
        o.service = row.service;
        if (with_locations)
            o.locations = row.locations;
        block.options.push_back(std::move(o));
    }
}

struct package_box {
    const wxString package_texts::*text;
    int part::*count;
    const char* refusal;
};

// package_problem reports the first failing box in this order: with length "12.7" and weight "x"
// it says "Length is invalid.".
const package_box package_boxes[] = {
    {&package_texts::length, &part::length, "Length is invalid."},
    {&package_texts::width, &part::width, "Width is invalid."},
    {&package_texts::depth, &part::depth, "Depth is invalid."},
    {&package_texts::pounds, &part::weight_major, "Weight is invalid."},
    {&package_texts::ounces, &part::weight_minor, "Weight is invalid."},
};

}

std::string shipping_rates_refusal(const shipping_rows& rows)
{
    // Domestic rows are checked before international ones; rows whose service is empty or "-",
    // which save_block leaves out, are checked too.
    for (const std::vector<shipping_row>* block : {&rows.domestic, &rows.international})
        for (const shipping_row& row : *block)
            if (const money_box_reading rate = read_money_box(to_utf8(row.rate), "Shipping rate", money_range::zero_or_more);
                !rate.amount)
                return rate.refusal;
    return {};
}

void save_shipping_to_part(const shipping_rows& rows, const package_texts& package, part& p)
{
    save_block(rows.domestic_flat, rows.domestic, false, p.domestic);
    save_block(rows.international_flat, rows.international, true, p.international);
    // A built-in template keeps its package values; an unreadable count is written as 0.
    if (p.builtin)
        return;
    for (const package_box& box : package_boxes)
        p.*box.count = read_count_box(to_utf8(package.*box.text)).value_or(0);
}

wxString package_problem(const package_texts& package)
{
    for (const package_box& box : package_boxes)
        if (!read_count_box(to_utf8(package.*box.text)))
            return box.refusal;
    return {};
}

std::string not_saved_for_a_template_gone(const part& current)
{
    return "The shipping settings were not saved: the template \"" + current.title.utf8_string() +
           "\" was renamed, moved to another group or deleted since this listing began.";
}

part* save_shipping_for_part(std::vector<part>& parts, const part& current, const shipping_rows& rows,
                             const package_texts& package)
{
    // The pointer returned points into parts and is valid only while that vector is not
    // reallocated.
    auto found = std::find(parts.begin(), parts.end(), current);
    if (found == parts.end())
        return nullptr;
    save_shipping_to_part(rows, package, *found);
    return &*found;
}

void save_shipping_for_template(wxWindow* page, const shipping_rows& rows, const package_texts& package,
                                part& chosen)
{
    // The package is checked only for a template that is not built-in, matching what
    // save_shipping_to_part writes.
    if (const std::string refusal = shipping_rates_refusal(rows); !refusal.empty()) {
        platform::show_message(refusal, "Message");
        return;
    }
    if (const wxString problem = chosen.builtin ? wxString() : package_problem(package); !problem.empty()) {
        platform::show_message(to_utf8(problem), "Message");
        return;
    }
    // The templates may have to be downloaded first (after a reset of the
    // catalogue): the save is a change the seller confirmed, made while the
    // page's window lives whatever page is in view by then, and until it is
    // queued a close waits for it as for a change at the server. `chosen` is
    // the page's: written only while the page lives.
    auto change = peer_change_entry::confirmed(
        "The shipping settings of \"" + chosen.title.utf8_string() + "\"", "the server");
    with_parts(wxGetTopLevelParent(page), peer_changes::once_come(change, [rows, package, current = chosen,
                                                                  page_there = platform::window_link(page),
                                                                  &chosen](std::vector<part>&) {
        // The inner block ends catalogue's lifetime before the page is written and the save
        // starts; saved is a copy that outlives it.
        part saved;
        {
            parts_ref catalogue = get_parts(false);
            const part* changed = save_shipping_for_part(*catalogue, current, rows, package);
            if (!changed) {
                platform::show_message(not_saved_for_a_template_gone(current), "Message");
                return;
            }
            saved = *changed;
        }
        // chosen is a reference into the page, so it is written only while the page lives; the
        // catalogue's template was saved either way.
        if (page_there.alive())
            save_shipping_to_part(rows, package, chosen);
        platform::notice done;
        done.kind = platform::notice_kind::notification;
        done.caption = std::string(programname);
        done.text = "Shipping settings saved for " + saved.title.utf8_string();
        saved.save([done] {
            play_wave(135);
            platform::show_notice(done);
        });
    }), peer_changes::failure_told(change));
}
