/*
 * Builds the listing page: a splitter with pictures beside the listing form above the price
 * research. It wires the form's hooks, the capture server and cameras into the photo panel, and
 * the research lists into the form's price boxes. The session copy in chosen is the shared state,
 * read by the form and by Next and updated by the mismatch answer and the assembled listing. The
 * listing_requests object supplies the GUI-thread link, the generations and the tickets that let
 * late answers be dropped once the page or the request has moved on.
 */
#include "listing/listingpage.h"

#include "core/settings.h"
#include "core/textutil.h"
#include "editors/partlabels.h"
#include "ebay/item.h"
#include "listing/fitmentmismatch.h"
#include "listing/listingformpanel.h"
#include "listing/listingformrules.h"
#include "listing/listingpanes.h"
#include "listing/picturespane.h"
#include "listing/placeholders.h"
#include "listing/priceequation.h"
#include "listing/priceproposal.h"
#include "listing/researchlists.h"
#include "listing/researchpanel.h"
#include "listing/researchrun.h"
#include "listing/researchsearchrow.h"
#include "listing/shippingsave.h"
#include "listing/shippingsection.h"
#include "listing/verificationpage.h"
#include "pictures/camerafeeds.h"
#include "pictures/httpcaptureserver.h"
#include "pictures/mobilecapturedlg.h"
#include "pictures/photopanel.h"
#include "pictures/pictureops.h"
#include "platform/contextmenu.h"
#include "platform/knownfolders.h"
#include "platform/notices.h"
#include "platform/selleredits.h"
#include "platform/weblinks.h"

#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstdint>
#include <utility>

// requests is built in the initializer list with this page's Next hooks, so everything below can
// post through its link.
listing_page::listing_page(wxWindow* parent, listing_session session, const wxString& title,
                           const wxString& description, listing_page_services page_services)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      chosen(std::move(session)),
      services(std::move(page_services)),
      requests(std::make_unique<listing_requests>(this, services, next_hooks()))
{
    // The listing's UUID from here to its last AddItem, through Back and Next;
    // one that came with another part or vehicle is not this listing's (one
    // that was sent, only with another part template chosen).
    chosen.drop_uuid_of_another_listing();
    // A fresh UUID only when none survived the drop above, so Back and Next keep the same one.
    if (chosen.listing_uuid.empty())
        chosen.take_listing_uuid(ebay::new_uuid());
    // The wizard opens the page for a chosen part; a page opened without one
    // works on an empty template.
    if (!chosen.chosen_part)
        chosen.chosen_part.emplace();
    // Every source of pictures writes into the photos folder.
    const std::string photos_folder = platform::photos_folder();
    // A failure only warns: the page is still built, and pictures from the form's other sources
    // still work.
    if (!platform::create_folders(photos_folder))
        platform::show_message("The photos folder " + photos_folder +
                                   " cannot be created: pictures from the cameras and the phone cannot be saved.",
                               "Message");
    show_titles = setting::show_titles.on();
    // Runs off the GUI thread; an empty token later closes the main window.
    check_token();

    // Safe to read chosen_part here because the emplace above guarantees one.
    const research_start start = research_start_texts(chosen.vehicle.keywords, chosen.specifics,
                                                      chosen.chosen_part->keywords, chosen.part_group);
    wxString expanded = description;
    // Fills the description's placeholders in place, using the vehicle, the range at chosen.range,
    // the part and the uncut title.
    expand_placeholders(expanded, chosen.vehicle, chosen.vehicle.range_at(chosen.range), *chosen.chosen_part, title);

    // Splitters: pictures | form above, the research below.
    top_bottom = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_LIVE_UPDATE, "splitter");
    left_right = new wxSplitterWindow(top_bottom, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_LIVE_UPDATE,
                                      "splitter");
    left_right->SetSashGravity(0.5);
    left_right->SetMinimumPaneSize(20);

    build_pictures_pane(photos_folder);

    listing_form_panel::hooks form_hooks;
    form_hooks.first_fitment = [this](const std::set<fitmentrow>& rows) { start_compatibility_check(rows); };
    form_hooks.save_shipping = [this] { on_save_shipping_for_part(); };
    // The form gets the title already cut at a word; templ is chosen's part itself, so the form's
    // store category choice lands in the session.
    form_panel = new listing_form_panel(left_right, starting_title(title), expanded, *chosen.chosen_part,
                                        chosen.vehicle, chosen.specifics, chosen.condition.condition, services,
                                        form_hooks);

    auto* research_pane = new wxPanel(top_bottom, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    build_research_area(research_pane, start.search, start.or_text);

    if (parent)
        SetSize(parent->GetClientSize());
    left_right->SplitVertically(pictures_pane, form_panel);
    top_bottom->SplitHorizontally(left_right, research_pane);
    top_bottom->SetSashGravity(0.5);
    // The top pane is kept at least as tall as the form's minimum, and never under 60 pixels.
    top_bottom->SetMinimumPaneSize(std::max(60, form_panel->GetMinSize().y));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(top_bottom, 1, wxEXPAND);
    SetSizer(sizer);

    // The pictures collected before (Back, then Next again).
    reload_photo_list();

    start_picture_sources(photos_folder);

    Layout();
    // Applied now, then again once the main window has sized the page; dragged sashes are stored
    // in the settings that apply_sash_positions reads back as the kept positions.
    apply_sash_positions();
    // Once the main window has given the page its size.
    requests->link().post([this] { apply_sash_positions(); });
    keep_dragged_sash(top_bottom, setting::horizontal_split);
    keep_dragged_sash(left_right, setting::vertical_split);

    // The keyboard starts on the title, the first thing to check.
    form_panel->title_box()->SetFocus();

    // search_prices(false) marks this run as not asked for by the seller.
    if (services.first_research)
        search_prices(false);
}

void listing_page::build_pictures_pane(const std::string& photos_folder)
{
    photo_panel::hooks hooks;
    hooks.pictures_changed = [this](const std::vector<wxString>& pictures) {
        // The status compares the current count with the part's minimum number of pictures.
        update_picture_status(static_cast<int>(pictures.size()), chosen.chosen_part->min_pictures);
    };
    if (services.cameras)
        hooks.take_picture = [this] {
            // cameras can be null before start_picture_sources runs or after the destructor resets
            // it.
            if (cameras)
                cameras->take_picture();
        };
    // capture_server is null when the service is off, and the dialog receives that null.
    hooks.mobile_capture = [this] { show_mobile_capture(wxGetTopLevelParent(this), capture_server.get()); };
    hooks.photos_folder = photos_folder;
    pictures_pane = new listing_pictures_pane(left_right, hooks);
    photo_part = pictures_pane->photos();
}

void listing_page::start_picture_sources(const std::string& photos_folder)
{
    // Helpers that hand pictures over from other threads.
    const auto add_photo = photo_part->picture_adder();
    if (services.capture_server) {
        capture_server_options options;
        options.port = services.capture_port;
        capture_server = std::make_unique<HttpCaptureServer>(
            [add_photo](const std::string& path) { add_photo(wxString::FromUTF8(path)); },
            options);
        capture_server->start();
    }
    if (services.cameras) {
        cameras = std::make_unique<camera_feeds>(
            photos_folder, [add_photo](const std::string& path) { add_photo(wxString::FromUTF8(path)); },
            [this, page = requests->link()](bool present) { page.post([this, present] { photo_part->set_camera_present(present); }); });
    }
}

listing_page::~listing_page()
{
    // The seller's answer has nothing left to change.
    if (mismatch_question)
        mismatch_question->Destroy();
    // Withdraws whatever status line this page last wrote.
    show_status(wxString());
    // The capture server and the cameras stop before the photo list goes:
    // their threads may still hand a picture over. The capture server ends
    // without waiting for a phone picture being checked; that one reaches
    // the photo list's link, which drops it once the list is gone.
    capture_server.reset();
    cameras.reset();
}

bool listing_page::values_held(const wxString& not_done)
{
    // Returns true only while Next holds the form, after telling the seller which action was
    // skipped.
    if (!form_held)
        return false;
    show_status(not_done + ": the listing is being prepared.");
    return true;
}

void listing_page::show_status(const wxString& text)
{
    const listing_page_services::status_line& line = services.status;
    // Only the text this page wrote is withdrawn, and only if it wrote one; status_written is
    // updated even without a show hook.
    if (text.empty()) {
        if (!status_written.empty() && line.withdraw)
            line.withdraw(status_written);
    } else if (line.show) {
        line.show(text);
    }
    status_written = text;
}

void listing_page::check_token()
{
    auto token = services.access_token;
    // Without a token service there is nothing to check.
    if (!token)
        return;
    platform::run_off_gui_thread<std::string>(
        this, [token] { return token(); },
        [this](std::string& value) {
            // A non-empty token means it is still valid; only an empty one ends the session.
            if (!value.empty())
                return;
            // The main window closes (through its gate: not inside a loop)
            // whether or not this page outlived the message.
            const wxWeakRef<wxWindow> top(wxGetTopLevelParent(this));
            platform::show_message("eBay token expired. Please log-in again.", "Message");
            if (top)
                top->Close();
        },
        [](const std::string& error) { platform::show_message(error, "Exception"); });
}

void listing_page::build_research_area(wxWindow* pane, const wxString& search, const wxString& or_words)
{
    research_search_row::start texts{search, or_words, price_text(chosen.chosen_part->min_price),
                                     price_text(chosen.chosen_part->max_price)};
    search_row = new research_search_row(pane, texts, [this] { search_prices(); }, [this] { on_more_results(); });
    research_lists = new research_panel(pane);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(search_row, 0, wxEXPAND | wxALL, 4);
    column->Add(research_lists, 1, wxEXPAND);
    pane->SetSizer(column);

    research_lists->order(research_kind::active)->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
        setting::price_order_active.set(event.GetSelection());
        search_prices();
    });
    research_lists->order(research_kind::sold)->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
        setting::price_order_sold.set(event.GetSelection());
        search_prices();
    });
    for (research_kind kind : {research_kind::active, research_kind::sold}) {
        wxListCtrl* list = research_lists->list(kind);
        list->Bind(wxEVT_LIST_ITEM_SELECTED, &listing_page::on_research_activated, this);
        list->Bind(wxEVT_LIST_ITEM_ACTIVATED, &listing_page::on_link, this);
        list->Bind(wxEVT_CONTEXT_MENU, &listing_page::on_research_menu, this);
        platform::bind_menu_keys(list);
    }
}

void listing_page::apply_sash_positions()
{
    listing_pane_room room;
    room.width = top_bottom->GetClientSize().x;
    room.height = top_bottom->GetClientSize().y;
    // The research pane needs its best height without the list, plus a picture row, three text
    // lines and 16 pixels.
    if (wxWindow* research_pane = top_bottom->GetWindow2()) {
        const wxWindow* tiles = research_lists->list(research_kind::active);
        room.research = research_pane->GetBestSize().y - tiles->GetBestSize().y + research_picture_height +
                        3 * tiles->GetCharHeight() + 16;
    }
    // The form's width is its sizer's minimum plus 24, or 0 before it has a sizer.
    room.form = form_panel->GetSizer() ? form_panel->GetSizer()->CalcMin().x + 24 : 0;
    room.pictures = 2 * photo_thumbnail_width + 40;
    room.kept_horizontal = setting::horizontal_split.get();
    room.kept_vertical = setting::vertical_split.get();
    // When split_listing_panes gives no split, the sashes stay where they are.
    if (const auto split = split_listing_panes(room)) {
        top_bottom->SetSashPosition(split->horizontal);
        left_right->SetSashPosition(split->vertical);
    }
}

wxTextCtrl* listing_page::search_box() const { return search_row->search_box(); }
wxTextCtrl* listing_page::or_box() const { return search_row->or_box(); }
wxTextCtrl* listing_page::max_price_box() const { return search_row->max_box(); }

bool listing_page::has_sellers_work() const
{
    return form_panel->edited() || !photo_part->pictures().empty();
}

void listing_page::hand_back(std::function<void(const listing_session&)> then)
{
    // If when_pictures_settled does not take the callback, the session is handed on at once;
    // otherwise it is handed on after the pictures settle.
    auto hand_on = [this, then = std::move(then)] { then(session()); };
    if (!requests->when_pictures_settled(hand_on))
        hand_on();
}

listing_session listing_page::session() const
{
    // The pictures come from the photo panel, not from chosen, so a session handed back carries
    // the current list.
    listing_session out = chosen;
    out.pictures = photo_part->pictures();
    out.picture_sources = photo_part->picture_sources();
    return out;
}

void listing_page::reload_photo_list()
{
    photo_part->reload(chosen.pictures, chosen.picture_sources);
    update_picture_status(static_cast<int>(photo_part->pictures().size()), chosen.chosen_part->min_pictures);
}

void listing_page::update_picture_status(int pictures, int part_minimum)
{
    pictures_pane->show_status(pictures, part_minimum);
}

// --- fitment ------------------------------------------------------------------

void listing_page::start_compatibility_check(const std::set<fitmentrow>& rows)
{
    // The check needs rows, the compatibility service and a token; otherwise it is silently
    // skipped.
    if (rows.empty() || !services.compatibility_values || !services.access_token)
        return;
    // Only the set's first row is sent, by its make and model.
    const fitmentrow& first = *rows.begin();
    const std::string category = chosen.chosen_part->category.utf8_string();
    // The generation taken here is checked when the answer comes, so an answer outlived by a newer
    // request is dropped.
    const std::uint64_t generation = requests->generation();
    auto token = services.access_token;
    auto values = services.compatibility_values;
    platform::run_off_gui_thread<std::vector<std::string>>(
        this, [token, values, category, first] { return values(token(), category, first.make, first.model); },
        [this, rows, generation](std::vector<std::string>& found) { on_compatibility_values(found, rows, generation); },
        [](const std::string& error) { platform::show_message(error, "Message"); });
}

void listing_page::on_compatibility_values(const std::vector<std::string>& values, const std::set<fitmentrow>& rows,
                                           std::uint64_t generation)
{
    // Any returned value ends the check with no question; only an empty answer for the current
    // generation opens the mismatch dialog.
    if (!values.empty() || !requests->until_next(generation).wanted())
        return;
    // The answer holds for the page, also after a Next that stopped
    // meanwhile; the question goes with the page.
    mismatch_question = show_fitment_mismatch(wxGetTopLevelParent(this), rows,
                          [this, answer = requests->while_page_lives()](const mismatch_choice& choice) {
                              if (!answer.wanted())
                                  return;
                              if (choice.no_compatibility)
                                  no_compatibility = true;
                              // A chosen category replaces the part's category in the session that
                              // Next reads.
                              if (choice.category)
                                  chosen.chosen_part->category = wxString::FromUTF8(*choice.category);
                          });
}

// --- shipping -----------------------------------------------------------------

void listing_page::on_save_shipping_for_part()
{
    // Saves the shipping rows and the package as the form currently shows them into the chosen
    // template.
    save_shipping_for_template(this, form_panel->shipping()->rows(), form_panel->values().package(), *chosen.chosen_part);
}

// --- price research -------------------------------------------------------------

void listing_page::search_prices(bool seller_asked)
{
    if (!services.research)
        return;
    const prepared_research prepared =
        prepare_research(search_row->boxes(), chosen.condition.condition.utf8_string(), chosen.chosen_part->equation.utf8_string(),
                         local_month(), research_order(research_kind::active), research_order(research_kind::sold));
    // A refused preparation shows its reason, and no run starts.
    if (!prepared.refusal.empty()) {
        platform::show_message(prepared.refusal, "Message");
        return;
    }
    if (prepared.rewrite_search_box)
        search_row->search_box()->ChangeValue(wxString::FromUTF8(prepared.request.search_text));
    const std::string words = prepared.request.search_text;
    // The run the page starts with; the seller's own searches come after it.
    const bool first_run = runs_started == 0;
    // The prices the seller types while the research runs stand.
    const platform::edit_mark asked = platform::edits_mark();
    research_request request = prepared.request;
    request.asked = seller_asked;
    const bool started = requests->research(
        std::move(request), services.research(),
        [this](const std::string& path) { return show_verification_page(wxGetTopLevelParent(this), path); },
        last_active, [this, words, first_run, asked](research_outcome outcome, listing_requests::ticket rows_wanted) {
            // The searching indicator ends on every outcome, including a price-step failure.
            research_lists->end_searching();
            // The searches' failures, an outage the run met and the price
            // step's failure are told in one word, whatever the price step did.
            if (platform::notice word = research_word(outcome); !word.text.empty())
                platform::show_notice(std::move(word));
            // A price error stops before last_active and the lists change, so the previous results
            // stay shown.
            if (!outcome.price_error.empty())
                return;
            // Kept and passed to the next run.
            last_active = outcome.active;
            research_lists->show_results(outcome.active, outcome.sold, words, show_titles, rows_wanted.check());
            if (outcome.sold_unreadable)
                research_lists->header(research_kind::sold)->SetLabel(wxString::FromUTF8(research_unreadable_header()));
            // Prices restored from a listing sent before stand against the
            // page's first run; a search the seller starts proposes again.
            if (first_run && form_panel->prices_restored())
                return;
            // Nor into a form held for Next.
            if (form_held)
                return;
            // The research's proposal is not the seller's change, and goes
            // only into a box the seller left alone since the run began.
            wxTextCtrl* price = form_panel->price_box();
            // The proposal writes without a text event, so it does not count as the seller's edit.
            platform::propose(price, asked, [&] { price->ChangeValue(wxString::FromUTF8(outcome.prices.price)); });
            if (wxTextCtrl* bin = form_panel->buy_it_now_box())
                platform::propose(bin, asked, [&] { bin->ChangeValue(wxString::FromUTF8(outcome.prices.buy_it_now)); });
        });
    // Both the run counter and the searching indicator change only when the run actually started.
    if (started) {
        ++runs_started;
        research_lists->show_searching();
    }
}

void listing_page::on_more_results()
{
    const std::string words =
        research_words(chosen.vehicle.keywords.utf8_string(), chosen.chosen_part->title.utf8_string());
    // When the More Results words would not change the search box, nothing is searched.
    if (!more_results_changes(search_row->search_box()->GetValue().utf8_string(), words))
        return;
    search_row->show_words(wxString::FromUTF8(words));
    search_prices();
}

void listing_page::on_research_activated(wxListEvent& event)
{
    auto* list = dynamic_cast<wxListCtrl*>(event.GetEventObject());
    // A right click selects its row too: it only opens the menu.
    if (!list || (research_lists && research_lists->right_press_under_way()))
        return;
    const long index = event.GetIndex();
    // The row's total in cents, as the research lists stored it (a long).
    const auto cents = static_cast<std::int64_t>(static_cast<long>(list->GetItemData(index)));
    if (cents == 0) {
        on_link(event);
        return;
    }
    // A held form refuses the price and says so in the status line.
    if (values_held("The price was not taken from the row"))
        return;
    // The proposal is built from the row's total, the first domestic shipping rate and the price
    // box's current text.
    const priceproposal p =
        propose_price(cents, form_panel->shipping()->first_domestic_rate(),
                      form_panel->price_box()->GetValue());
    // SetValue, unlike the research's ChangeValue, emits the text event, so the box's handlers run
    // as they do for typed text.
    form_panel->price_box()->SetValue(p.price);
    if (wxTextCtrl* bin = form_panel->buy_it_now_box())
        bin->SetValue(p.buy_it_now);
}

void listing_page::on_link(wxListEvent& event)
{
    auto* list = dynamic_cast<wxListCtrl*>(event.GetEventObject());
    const research_row* row = list ? research_lists->row(list, event.GetIndex()) : nullptr;
    // A row without a URL does nothing.
    if (row && !row->url.empty())
        open_web_page(wxString::FromUTF8(row->url));
}

// --- Next ---------------------------------------------------------------------------

listing_requests::page_hooks listing_page::next_hooks()
{
    listing_requests::page_hooks hooks;
    hooks.photos = [this]() -> photo_panel& { return *photo_part; };
    // Built when Next asks, so it carries the form, pictures and choices at that moment together
    // with the session's UUID.
    hooks.inputs = [this] {
        listing_inputs in;
        in.form = form_panel->values();
        in.form.uuid = chosen.listing_uuid;
        in.shipping = form_panel->shipping()->rows();
        in.condition = chosen.condition.condition;
        in.specifics = chosen.specifics;
        in.pictures = photo_part->pictures();
        in.no_compatibility = no_compatibility;
        in.vehicle_type = chosen.vehicle_type;
        return in;
    };
    hooks.session = [this] { return chosen; };
    // Holding blocks the form and the photo list together, and releasing unblocks both.
    hooks.hold = [this](bool hold) {
        form_held = hold;
        photo_part->hold_pictures(hold);
        form_panel->Enable(!hold);
    };
    hooks.status = [this](const wxString& text) { show_status(text); };
    // Only the vehicle and the part are taken from the assembled session.
    hooks.assembled = [this](const listing_session& assembled) {
        chosen.vehicle = assembled.vehicle;
        chosen.chosen_part = assembled.chosen_part;
    };
    // The phone page goes with the listing.
    hooks.handed_over = [this] { capture_server.reset(); };
    return hooks;
}
