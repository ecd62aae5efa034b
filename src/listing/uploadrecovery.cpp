// The recovery of eBay's refusal of a listing: the seller settles it (the
// vehicle, the part or the category edited, or the listing sent without
// what was refused) and the listing is sent once more.
#include "listing/listingupload.h"

#include "core/modelstore.h"
#include "core/serverrequest.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "ebay/compatibility.h"
#include "ebay/error.h"
#include "listing/applyparttemplate.h"
#include "listing/uploadgui.h"
#include "listing/uploadsteps.h"
#include "platform/outages.h"

#include <wx/defs.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Sorts the refusal and lets the seller settle it with one question. When Yes or No ran its
// action, the listing goes out again through add_to_ebay and the result is true. Cancel, or a
// closed dialog, returns false without sending anything.
bool listing_upload::recover(const ebay::error& refused)
{
    // Every settle_ function shares this caption and the three-button kind, and fills in its own
    // text and labels; each takes q by value, so its changes stay local.
    upload_question q;
    q.caption = "Partwright";
    q.kind = upload_question::buttons::yes_no_cancel;
    bool settled = false;
    switch (classify_refusal(refused)) {
    case refusal::compatibility:
        settled = settle_compatibility_refusal(q);
        break;
    case refusal::category:
        settled = settle_category_refusal(q);
        break;
    case refusal::other:
        settled = settle_other_refusal(refused, q);
        break;
    }
    if (!settled)
        return false;
    add_to_ebay(100);
    return true;
}

// Tells whether eBay knows the first make and first model line of the item's compatibility, using
// two value probes.
bool listing_upload::compatibility_known()
{
    const ebay::item& it = listing_.item;
    // No compatibility, or a make without models, leaves nothing to probe, so the vehicle counts
    // as unknown.
    if (it.compatibility.empty() || it.compatibility.begin()->second.empty())
        return false;
    const std::string make = it.compatibility.begin()->first;
    const std::string name = it.compatibility.begin()->second.begin()->first;
    // A probe answered with an error gives no values: the vehicle does not
    // count as known, and the seller reads why. An outage of eBay is no
    // answer about the vehicle: the upload ends in the outage's one word
    // instead of a question about inputs that may well be valid.
    try {
        // Either probe returning values is enough; the second probe runs only when the first
        // returns none.
        return !ebay::get_compatibility_values(to_utf8(get_ebay_access_token()), "10063", make, name, nullptr).empty() ||
               !ebay::get_compatibility_values(to_utf8(get_ebay_access_token()), "6763", make, name, nullptr).empty();
    } catch (const platform::unreachable_error& e) {
        platform::tell_outage_failure(e, "eBay refused the vehicle compatibility of \"" + listing_.item.title +
                                             "\", and whether eBay knows the vehicle could not be checked: the item "
                                             "was not listed. List it again from Tools > History once eBay answers.");
        // Thrown from inside a handler, so the std::exception handler below never catches it and
        // it leaves the function.
        throw upload_told_failure(e.what());
    } catch (const std::exception& e) {
        // The seller sees the error; the vehicle then counts as unknown, which steers the No
        // button to the vehicle edit.
        ask(e.what());
        return false;
    }
}

bool listing_upload::settle_compatibility_refusal(upload_question q)
{
    // The probe runs before the question is built, so any error it shows comes before the
    // question.
    const bool known = compatibility_known();
    q.text = known ? "Part compatibility inputs invalid for selected ebay category" : "Part Compatibility inputs invalid.";
    q.yes_label = "Continue &without compatibility";
    q.no_label = known ? "Change c&ategory" : "&Edit vehicle";
    // Yes drops all compatibility in both cases. No changes the category when eBay knows the
    // vehicle, else opens the vehicle edit.
    return settle(
        q, [this] { listing_.item.compatibility.clear(); },
        [this, known] {
            if (known)
                request_category();
            else
                request_model_edit();
        });
}

bool listing_upload::settle_category_refusal(upload_question q)
{
    q.text = "eBay category selected for the part is not valid";
    q.yes_label = "&List in \"Other Parts\" category";
    q.no_label = "&Edit part";
    // Yes replaces the category id with a fixed one; No opens the part template editor, and an
    // accepted edit is applied to the item.
    return settle(q, [this] { listing_.item.category_id = "6755"; }, [this] { request_part_edit(); });
}

// Posts the refused request and eBay's reply as multipart fields. Every failure is told here and
// never thrown, so the seller's question still follows.
void listing_upload::report_refusal(const ebay::error& refused)
{
    // The seller settles the refusal whether or not the maker's server
    // hears of it.
    try {
        AuthorizedRequest report("/addfaileditem", true);
        report.not_done = "eBay's refusal of \"" + listing_.item.title + "\" was not reported";
        expect_text(report);
        report.set_multipart({{"request", refused.request}, {"response", refused.reply}});
        report.send();
    } catch (const platform::unreachable_error& e) {
        // One word: the outage's notice, or a line when it was told before.
        platform::tell_outage_failure(e);
    } catch (const std::exception& e) {
        ask(e.what());
    }
}

// The report goes first; the question then shows eBay's own message text.
bool listing_upload::settle_other_refusal(const ebay::error& refused, upload_question q)
{
    report_refusal(refused);
    q.text = refused.what();
    q.yes_label = "&Edit model";
    q.no_label = "&Edit part";
    return settle(q, [this] { request_model_edit(); }, [this] { request_part_edit(); });
}

// wxID_YES runs yes and wxID_NO runs no; any other answer counts as not settled. A declined edit
// still counts as settled, so the listing is sent again unchanged.
bool listing_upload::settle(const upload_question& q, const std::function<void()>& yes,
                            const std::function<void()>& no)
{
    const int answer = ask_in_upload(*gui_, q);
    if (answer == wxID_YES)
        yes();
    else if (answer == wxID_NO)
        no();
    else
        return false;
    return true;
}

// Finds stored models matching the item's first make, model line and year, and lets the seller
// edit them. The first saved edit rebuilds the compatibility from the model's first range.
void listing_upload::request_model_edit()
{
    ebay::item& it = listing_.item;
    if (it.compatibility.empty() || it.compatibility.begin()->second.empty())
        return;
    const std::string make = it.compatibility.begin()->first;
    const auto& first_model = *it.compatibility.begin()->second.begin();
    const std::string name = first_model.first;
    // Example: {"honda": {"cbr600": {"": {2003, 2004}}}} gives year 2003; with no years, 0 matches
    // only ranges whose firstyear is 0 or less.
    int year = 0;
    if (!first_model.second.empty() && !first_model.second.begin()->second.empty())
        year = static_cast<int>(*first_model.second.begin()->second.begin());

    std::vector<model> models = get_models();
    for (model& m : models) {
        if (to_utf8(m.make) != make)
            continue;
        for (size_t r = 0; r < m.ranges.size(); ++r) {
            const modelrange& range = m.ranges[r];
            if (to_utf8(range.name) != name || range.firstyear > year || year > range.lastyear)
                continue;
            const std::uint32_t opened = m.hash();
            // A declined edit moves on to the next matching range or model, so the seller may be
            // asked more than once.
            if (!gui_->edit_model(m))
                continue;
            // When the edit cannot be saved, the seller is told and the compatibility stays as it
            // was.
            if (!save_edited_model(opened, m)) {
                ask(model_edit_not_kept(m));
                return;
            }
            // The whole compatibility is replaced, keeping only the edited model's first range.
            // Every year is listed inclusively: a range of 2003–2005 gives 2003, 2004 and 2005,
            // and a reversed range gives none.
            it.compatibility.clear();
            auto& submodels = it.compatibility[to_utf8(m.make)];
            if (!m.ranges.empty()) {
                const modelrange& edited = m.ranges.front();
                // "--" marks a model line without submodel.
                const std::string submodel = edited.submodel == "--" ? std::string() : to_utf8(edited.submodel);
                auto& years = submodels[to_utf8(edited.name)][submodel];
                for (int y = edited.firstyear; y <= edited.lastyear; ++y)
                    years.insert(static_cast<unsigned>(y));
            }
            return;
        }
    }
}

void listing_upload::request_part_edit()
{
    // A declined edit, or a record that matches no template, leaves the item unchanged.
    if (std::optional<part> edited = gui_->edit_part(part_.record))
        apply_part_template(*edited, listing_.item);
}

void listing_upload::request_category()
{
    // atoi gives 0 for a non-numeric id, so the chooser then starts from 0.
    const unsigned current = static_cast<unsigned>(std::atoi(listing_.item.category_id.c_str()));
    if (std::optional<unsigned> chosen = gui_->choose_category(current, part_.record))
        listing_.item.category_id = std::to_string(*chosen);
}
