#include "listing/listingpage.h"


#include "core/partstore.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "listing/assemblelisting.h"
#include "listing/fitmentmismatch.h"
#include "listing/listingformpanel.h"
#include "listing/listingformrules.h"
#include "listing/mpnimagepost.h"
#include "listing/picturestatus.h"
#include "listing/placeholders.h"
#include "listing/priceequation.h"
#include "listing/priceproposal.h"
#include "listing/researchlists.h"
#include "listing/researchpanel.h"
#include "listing/researchrun.h"
#include "listing/shippingsave.h"
#include "listing/shippingsection.h"
#include "listing/uploadthread.h"
#include "listing/verificationpage.h"
#include "pictures/camerafeeds.h"
#include "pictures/httpcaptureserver.h"
#include "pictures/mobilecapturedlg.h"
#include "pictures/photopanel.h"
#include "pictures/pictureops.h"
#include "platform/background.h"
#include "platform/contextmenu.h"
#include "platform/guithread.h"

#include "platform/knownfolders.h"
#include "platform/notices.h"
#include "platform/programname.h"
#include "platform/weblinks.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/cursor.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <mutex>
#include <utility>

namespace {

std::atomic<std::uint64_t> generations{0};

void post(std::function<void()> fn)
{
    platform::post_to_gui_thread(std::move(fn));
}

// What an upload needs from the page, copied at Next so that a listing
// assembled after the page is gone still reaches its upload.
struct listing_upload_start {
    listing_session session;
    wxArrayString pictures;
    std::function<void(const listing& item, const std::string& description, const listing_session& session)> hook;
};

bool start_listing_upload(const listing_upload_start& start, const listing& item, const std::string& description)
{
    const int year = setting::year.get();
    if (start.hook) {
        start.hook(item, description, start.session);
        return true;
    }
    const listing_session& chosen = start.session;
    auto* thread = new UploadThread(item, description, chosen.vehicle, *chosen.chosen_part,
                                    static_cast<int>(chosen.donor_purchase_price), year, chosen.donor_speedo_mileage);
    if (thread->Run() != wxTHREAD_NO_ERROR) {
        delete thread;
        platform::show_message("The listing could not be started.", std::string(programname));
        return false;
    }
    post_mpn_image(*chosen.chosen_part, chosen.vehicle, year, start.pictures);
    return true;
}

}

// Whether Back or Home may still abandon the assembly: the assembly asks
// once before it writes anything (proceed), the page before it goes.
struct listing_page::assembly_gate {
    std::mutex mutex;
    bool left = false;        // the seller left the page: the assembly stops
    bool committed = false;   // the assembly writes and tells the server
};

listing_page::listing_page(wxWindow* parent, listing_session session, const wxString& title,
                           const wxString& description, listing_page_services page_services)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      chosen(std::move(session)),
      services(std::move(page_services)),
      page_generation(++generations),
      runner(std::make_unique<research_runner>(post))
{
    // The wizard opens the page for a chosen part; a page opened without one
    // works on an empty template.
    if (!chosen.chosen_part)
        chosen.chosen_part.emplace();
    // Every source of pictures writes into the photos folder.
    const std::string photos_folder = platform::photos_folder();
    if (!platform::create_folders(photos_folder))
        platform::show_message("The photos folder " + photos_folder +
                                   " cannot be created: pictures from the cameras and the phone cannot be saved.",
                               "Message");
    show_titles = setting::show_titles.on();
    check_token();

    const research_start start = research_start_texts(chosen.vehicle.keywords, chosen.specifics,
                                                      chosen.chosen_part->keywords, chosen.part_group);
    wxString expanded = description;
    expand_placeholders(expanded, chosen.vehicle, chosen.vehicle.range_at(chosen.range), *chosen.chosen_part, title);

    // Splitters: pictures | form above, the research below.
    top_bottom = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_LIVE_UPDATE, "splitter");
    left_right = new wxSplitterWindow(top_bottom, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_LIVE_UPDATE,
                                      "splitter");
    left_right->SetSashGravity(0.5);
    left_right->SetMinimumPaneSize(20);

    // On a small screen the status line of the pictures wraps to the pane's
    // width.
    auto* pictures_pane = new wxPanel(left_right, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    photo_panel::hooks hooks;
    hooks.pictures_changed = [this](const std::vector<wxString>& pictures) {
        update_picture_status(static_cast<int>(pictures.size()), chosen.chosen_part->min_pictures);
    };
    if (services.cameras)
        hooks.take_picture = [this] {
            if (cameras)
                cameras->take_picture();
        };
    hooks.mobile_capture = [this] { show_mobile_capture(wxGetTopLevelParent(this), capture_server.get()); };
    hooks.photos_folder = photos_folder;
    photo_part = new photo_panel(pictures_pane, hooks);
    picture_status = new wxStaticText(pictures_pane, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, 0, "pictureStatus");
    auto* pictures_column = new wxBoxSizer(wxVERTICAL);
    pictures_column->Add(photo_part, 1, wxEXPAND);
    pictures_column->Add(picture_status, 0, wxALL, 4);
    pictures_pane->SetSizer(pictures_column);
    pictures_pane->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        wrap_picture_status();
        event.Skip();
    });

    listing_form_panel::hooks form_hooks;
    form_hooks.first_fitment = [this](const std::set<fitmentrow>& rows) { start_compatibility_check(rows); };
    form_hooks.save_shipping = [this] { on_save_shipping_for_part(); };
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
    top_bottom->SetMinimumPaneSize(std::max(60, form_panel->GetMinSize().y));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(top_bottom, 1, wxEXPAND);
    SetSizer(sizer);

    // The pictures collected before (Back, then Next again).
    reload_photo_list();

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
            [this, page = link](bool present) { page.post([this, present] { photo_part->set_camera_present(present); }); });
    }

    Layout();
    apply_sash_positions();
    // Once the main window has given the page its size.
    link.post([this] { apply_sash_positions(); });
    // The seller's drags are kept; the splitters also report the moves that
    // resizing the window makes, which are not.
    for (auto [splitter, sash] :
         {std::pair{top_bottom, setting::horizontal_split}, std::pair{left_right, setting::vertical_split}}) {
        auto dragging = std::make_shared<bool>(false);
        splitter->Bind(wxEVT_SPLITTER_SASH_POS_CHANGING, [dragging](wxSplitterEvent& event) {
            *dragging = true;
            event.Skip();
        });
        splitter->Bind(wxEVT_SPLITTER_SASH_POS_CHANGED, [dragging, sash = sash](wxSplitterEvent& event) {
            if (*dragging)
                sash.set(event.GetSashPosition());
            *dragging = false;
            event.Skip();
        });
    }

    // The keyboard starts on the title, the first thing to check.
    form_panel->title_box()->SetFocus();

    if (services.first_research)
        search_prices();
}

listing_page::~listing_page()
{
    // The seller's answer has nothing left to change.
    if (mismatch_question)
        mismatch_question->Destroy();
    show_status(wxString());
    if (runner)
        runner->give_up();
    // The capture server and the cameras stop before the photo list goes:
    // their threads may still hand a picture over. The capture server ends
    // without waiting for a phone picture being checked; that one reaches
    // the photo list's link, which drops it once the list is gone.
    capture_server.reset();
    cameras.reset();
}

std::function<bool()> listing_page::still_alive() const
{
    return [page = link] { return page.alive(); };
}

void listing_page::show_status(const wxString& text)
{
    auto* frame = dynamic_cast<wxFrame*>(wxGetTopLevelParent(this));
    if (!frame || frame->IsBeingDeleted() || !frame->GetStatusBar())
        return;
    if (text.empty() && frame->GetStatusBar()->GetStatusText() != status_written)
        return;
    frame->SetStatusText(text);
    status_written = text;
}

bool listing_page::leave_assembly()
{
    // A Next still waiting for the pictures is dropped.
    if (next_waiting) {
        next_waiting = false;
        after_settled = nullptr;
    }
    if (!assembly_running || !gate)
        return true;
    std::lock_guard lock(gate->mutex);
    if (gate->committed)
        return false;
    gate->left = true;
    return true;
}

bool listing_page::can_leave_assembly() const
{
    if (!assembly_running || !gate)
        return true;
    std::lock_guard lock(gate->mutex);
    return !gate->committed;
}

void listing_page::check_token()
{
    auto token = services.access_token;
    if (!token)
        return;
    platform::run_off_gui_thread<std::string>(
        this, [token] { return token(); },
        [this](std::string& value) {
            if (!value.empty())
                return;
            platform::show_message("eBay token expired. Please log-in again.", "Message");
            if (wxWindow* top = wxGetTopLevelParent(this))
                top->Close();
        },
        [](const std::string& error) { platform::show_message(error, "Exception"); });
}

void listing_page::build_research_area(wxWindow* pane, const wxString& search, const wxString& or_words)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto text = [&](const wxString& value) {
        return new wxTextCtrl(pane, wxID_ANY, value, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER,
                              wxDefaultValidator, "text");
    };
    auto label = [&](const char* words, int flags) {
        row->Add(new wxStaticText(pane, wxID_ANY, words), 0, wxALIGN_CENTER_VERTICAL | flags, 4);
    };
    label("Search: ", wxRIGHT);
    search_text = text(search);
    row->Add(search_text, 5, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    label("OR", wxRIGHT);
    or_text = text(or_words);
    row->Add(or_text, 5, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    min_price_text = text(wxString::FromUTF8(to_text(chosen.chosen_part->min_price)));
    row->Add(min_price_text, 1, wxALIGN_CENTER_VERTICAL);
    label("$ min", wxLEFT | wxRIGHT);
    max_price_text = text(wxString::FromUTF8(to_text(chosen.chosen_part->max_price)));
    row->Add(max_price_text, 1, wxALIGN_CENTER_VERTICAL);
    label("$ max", wxLEFT | wxRIGHT);
    auto* search_button = new wxButton(pane, wxID_ANY, "Search", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    auto* more_button = new wxButton(pane, wxID_ANY, "More Results", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    row->Add(search_button, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    row->Add(more_button, 0, wxALIGN_CENTER_VERTICAL);
    column->Add(row, 0, wxEXPAND | wxALL, 4);

    research_lists = new research_panel(pane);
    column->Add(research_lists, 1, wxEXPAND);
    pane->SetSizer(column);

    for (wxTextCtrl* box : {search_text, or_text, min_price_text, max_price_text})
        box->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { search_prices(); });
    search_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { search_prices(); });
    more_button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { on_more_results(); });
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
    // Positions outside the page (a smaller screen than last time) are left
    // out like positions never stored: the pictures and the form then take
    // three fifths of the height, the pictures two fifths of the width.
    const wxSize room = top_bottom->GetClientSize();
    if (room.x < 100 || room.y < 100)
        return;
    // On a low screen the research below keeps the height of a row of its
    // tiles, as far as the pictures and the form can give it (the form
    // scrolls).
    int research_needs = 0;
    if (wxWindow* research_pane = top_bottom->GetWindow2()) {
        const wxWindow* tiles = research_lists->list(research_kind::active);
        research_needs = research_pane->GetBestSize().y - tiles->GetBestSize().y + research_picture_height +
                         3 * tiles->GetCharHeight() + 16;
    }
    const int upper = std::max(std::min(room.y * 3 / 5, room.y - research_needs), room.y / 3);
    const int horizontal = setting::horizontal_split.get();
    top_bottom->SetSashPosition(horizontal > 0 && horizontal < room.y ? horizontal : upper);
    // On a small screen the form keeps the width its rows need, as far as
    // the pictures can give it; a kept position too (one dragged on a wider
    // screen would hide the ends of the form's rows).
    const int form_needs = form_panel->GetSizer() ? form_panel->GetSizer()->CalcMin().x + 24 : 0;
    // The pictures keep room for two thumbnails side by side; their buttons
    // wrap and the status line wraps.
    const int pictures_need = 2 * photo_thumbnail_width + 40;
    const int pictures = std::max(std::min(room.x * 2 / 5, room.x - form_needs), std::min(room.x * 2 / 5, pictures_need));
    const int widest_pictures = std::max(room.x - form_needs, pictures);
    const int vertical = setting::vertical_split.get();
    left_right->SetSashPosition(vertical > 0 && vertical < room.x ? std::min(vertical, widest_pictures) : pictures);
}

bool listing_page::has_sellers_work() const
{
    return form_panel->edited() || !photo_part->pictures().empty();
}

listing_session listing_page::session() const
{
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
    picture_status_full = picture_status_text(pictures, part_minimum, setting::min_pictures.get());
    wrap_picture_status();
    picture_status->GetParent()->Layout();
}

void listing_page::wrap_picture_status()
{
    const int width = picture_status->GetParent()->GetClientSize().x - 8;
    picture_status->SetLabel(picture_status_full);
    if (width > 40)
        picture_status->Wrap(width);
}

// --- fitment ------------------------------------------------------------------

void listing_page::start_compatibility_check(const std::set<fitmentrow>& rows)
{
    if (rows.empty() || !services.compatibility_values || !services.access_token)
        return;
    const fitmentrow& first = *rows.begin();
    const std::string category = chosen.chosen_part->category.utf8_string();
    const std::uint64_t generation = page_generation;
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
    if (!values.empty() || generation != page_generation)
        return;
    auto alive_now = still_alive();
    // The answer holds for the page, also after a Next that stopped
    // meanwhile; the question goes with the page.
    mismatch_question = show_fitment_mismatch(wxGetTopLevelParent(this), rows,
                          [this, alive_now](const mismatch_choice& choice) {
                              if (!alive_now())
                                  return;
                              if (choice.no_compatibility)
                                  no_compatibility = true;
                              if (choice.category)
                                  chosen.chosen_part->category = wxString::FromUTF8(*choice.category);
                          });
}

// --- shipping -----------------------------------------------------------------

void listing_page::on_save_shipping_for_part()
{
    const listing_form values = form_panel->values();
    if (!shipping_rates_readable(values.shipping)) {
        platform::show_message("Shipping rate is invalid.", "Message");
        return;
    }
    part saved;
    {
        parts_ref catalogue = get_parts(false);
        const part* changed = save_shipping_for_part(*catalogue, *chosen.chosen_part, values.shipping, values.package());
        if (!changed)
            return;
        saved = *changed;
    }
    save_shipping_to_part(values.shipping, values.package(), *chosen.chosen_part);
    // Said once the server took the save (a refusal or failure says so
    // itself), also when the page went meanwhile.
    platform::notice done;
    done.kind = platform::notice_kind::notification;
    done.caption = std::string(programname);
    done.text = "Shipping settings saved for " + saved.title.utf8_string();
    saved.save([done] {
        play_wave(135);
        platform::show_notice(done);
    });
}

// --- price research -------------------------------------------------------------

void listing_page::search_prices()
{
    if (!services.research)
        return;
    research_boxes boxes;
    boxes.search = search_text->GetValue().utf8_string();
    boxes.or_text = or_text->GetValue().utf8_string();
    boxes.min = min_price_text->GetValue().utf8_string();
    boxes.max = max_price_text->GetValue().utf8_string();
    const prepared_research prepared =
        prepare_research(boxes, chosen.condition.condition.utf8_string(), chosen.chosen_part->equation.utf8_string(),
                         local_month(), research_order(research_kind::active), research_order(research_kind::sold));
    if (!prepared.refusal.empty()) {
        platform::show_message(prepared.refusal, "Message");
        return;
    }
    if (prepared.rewrite_search_box)
        search_text->ChangeValue(wxString::FromUTF8(prepared.request.search_text));
    const std::string words = prepared.request.search_text;
    // The run the page starts with; the seller's own searches come after it.
    const bool first_run = runs_started == 0;
    auto generation = std::make_shared<std::uint64_t>(0);
    *generation = runner->start(
        prepared.request, services.research(),
        [this](const std::string& path) { return show_verification_page(wxGetTopLevelParent(this), path); },
        last_active, still_alive(), [this, generation, words, first_run](research_outcome outcome) {
            research_lists->end_searching();
            // The searches' failures are told whatever the price step did.
            if (!outcome.failures.empty())
                platform::show_message(research_failure_message(outcome.failures), "Partwright");
            if (!outcome.price_error.empty()) {
                platform::show_message(outcome.price_error, "Exception");
                return;
            }
            last_active = outcome.active;
            auto current = runner->still_current(*generation);
            research_lists->show_results(outcome.active, outcome.sold, words, show_titles,
                                         [page = link, current] { return page.alive() && current(); });
            if (outcome.sold_unreadable)
                research_lists->header(research_kind::sold)->SetLabel(wxString::FromUTF8(research_unreadable_header()));
            // Prices restored from a listing sent before stand against the
            // page's first run; a search the seller starts proposes again.
            if (first_run && form_panel->prices_restored())
                return;
            // The research's proposal is not the seller's change.
            form_panel->price_box()->ChangeValue(wxString::FromUTF8(outcome.prices.price));
            if (wxTextCtrl* bin = form_panel->buy_it_now_box())
                bin->ChangeValue(wxString::FromUTF8(outcome.prices.buy_it_now));
        });
    if (*generation) {
        ++runs_started;
        research_lists->show_searching();
    }
}

void listing_page::on_research_key(wxKeyEvent& event)
{
    event.Skip();
}

void listing_page::on_more_results()
{
    const std::string words =
        research_words(chosen.vehicle.keywords.utf8_string(), chosen.chosen_part->title.utf8_string());
    if (!more_results_changes(search_text->GetValue().utf8_string(), words))
        return;
    min_price_text->Clear();
    max_price_text->Clear();
    search_text->ChangeValue(wxString::FromUTF8(words));
    search_prices();
}

void listing_page::on_research_activated(wxListEvent& event)
{
    auto* list = dynamic_cast<wxListCtrl*>(event.GetEventObject());
    // A right click selects its row too: it only opens the menu.
    if (!list || (research_lists && research_lists->right_press_under_way()))
        return;
    const long index = event.GetIndex();
    const unsigned long cents = list->GetItemData(index);
    if (cents == 0) {
        on_link(event);
        return;
    }
    const priceproposal p =
        propose_price(static_cast<unsigned>(cents), form_panel->shipping()->first_domestic_rate(),
                      form_panel->price_box()->GetValue());
    form_panel->price_box()->SetValue(p.price);
    if (wxTextCtrl* bin = form_panel->buy_it_now_box())
        bin->SetValue(p.buy_it_now);
}

void listing_page::on_link(wxListEvent& event)
{
    auto* list = dynamic_cast<wxListCtrl*>(event.GetEventObject());
    const research_row* row = list ? research_lists->row(list, event.GetIndex()) : nullptr;
    if (row && !row->url.empty())
        open_web_page(wxString::FromUTF8(row->url));
}

// --- Next ---------------------------------------------------------------------------

bool listing_page::when_pictures_settled(std::function<void()> then)
{
    next_waiting = false;
    if (pictures_waiting) {
        after_settled = std::move(then);
        return true;
    }
    if (!photo_part->busy())
        return false;
    pictures_waiting = true;
    after_settled = std::move(then);
    SetCursor(wxCursor(wxCURSOR_WAIT));
    photo_part->when_settled([this] {
        pictures_waiting = false;
        next_waiting = false;
        SetCursor(wxNullCursor);
        const std::function<void()> then = std::exchange(after_settled, nullptr);
        if (then)
            then();
    });
    return true;
}

void listing_page::list_item(std::function<void(const listing_session&)> submitted)
{
    if (assembly_running)
        return;
    // The listing carries the pictures as the seller's queued edits leave
    // them.
    if (when_pictures_settled([this, submitted] { list_item(submitted); })) {
        next_waiting = true;
        return;
    }
    ++page_generation;

    listing_inputs in;
    in.form = form_panel->values();
    in.condition = chosen.condition.condition;
    in.specifics = chosen.specifics;
    for (const wxString& path : photo_part->pictures())
        in.pictures.Add(path);
    in.no_compatibility = no_compatibility;
    in.vehicle_type = chosen.vehicle_type;

    // The assembly works on copies; its question is asked on the GUI thread
    // while the assembly waits, and only while the page is there to own it.
    const platform::window_link page = link;
    question_parent parent = [page, this]() -> wxWindow* { return page.alive() ? this : nullptr; };
    listing_services assembly = services.assembly ? services.assembly(parent) : default_listing_services(parent);
    auto ask = assembly.confirm_free_international;
    assembly.confirm_free_international = [ask, page] {
        bool yes = false;
        call_on_gui_thread([&] { yes = page.alive() && ask && ask(); });
        return yes;
    };
    auto assembly_gate_now = std::make_shared<assembly_gate>();
    gate = assembly_gate_now;
    assembly.proceed = [assembly_gate_now] {
        std::lock_guard lock(assembly_gate_now->mutex);
        if (assembly_gate_now->left)
            return false;
        assembly_gate_now->committed = true;
        return true;
    };
    struct outcome {
        listing_result result;
        listing_session session;
    };
    const std::string description = in.form.field(listing_fields::description).utf8_string();
    auto session = std::make_shared<listing_session>(chosen);
    // The upload gets the pictures that were checked.
    listing_upload_start upload;
    upload.pictures = in.pictures;
    upload.hook = services.start_upload;
    session->pictures.assign(in.pictures.begin(), in.pictures.end());
    assembly_running = true;
    // What is listed is what was checked: the pictures and the form take no
    // input until the listing is handed over or stopped.
    photo_part->hold_pictures(true);
    form_panel->Disable();
    SetCursor(wxCursor(wxCURSOR_WAIT));
    show_status("Preparing the listing...");
    // The outcome is handled also after the page is gone: a listing that was
    // assembled goes to its upload, and a stop says why.
    auto finished = [this, page, assembly_gate_now] {
        if (!page.alive())
            return false;
        if (gate == assembly_gate_now) {
            assembly_running = false;
            gate.reset();
            photo_part->hold_pictures(false);
            form_panel->Enable();
        }
        SetCursor(wxNullCursor);
        show_status(wxString());
        return true;
    };
    auto abandoned = [assembly_gate_now] {
        std::lock_guard lock(assembly_gate_now->mutex);
        return assembly_gate_now->left;
    };
    platform::run_off_gui_thread<std::shared_ptr<outcome>>(
        nullptr,
        [in = std::move(in), assembly = std::move(assembly), session, mpn_entries = services.mpn_entries]() mutable {
            // The entries may need the part's MPN data from the maker's server.
            if (mpn_entries)
                in.mpn_entries = mpn_entries();
            in.range = session->vehicle.range_at(session->range);
            auto out = std::make_shared<outcome>();
            out->result = assemble_listing(in, session->vehicle, *session->chosen_part, assembly);
            out->session = *session;
            return out;
        },
        [this, submitted, description, finished, abandoned, upload](std::shared_ptr<outcome>& out) mutable {
            const bool page_there = finished();
            if (const auto* stop = std::get_if<listing_stop>(&out->result)) {
                if (!stop->message.empty() && !abandoned())
                    platform::show_message(stop->message.utf8_string(),
                         (stop->caption.empty() ? wxString::FromUTF8(programname) : stop->caption).utf8_string());
                return;
            }
            upload.session = out->session;
            if (!page_there) {
                start_listing_upload(upload, std::get<listing>(out->result), description);
                return;
            }
            chosen.vehicle = out->session.vehicle;
            chosen.chosen_part = out->session.chosen_part;
            if (!start_listing_upload(upload, std::get<listing>(out->result), description))
                return;
            // The phone page goes with the listing.
            capture_server.reset();
            if (submitted)
                submitted(out->session);
        },
        [finished, abandoned](const std::string& error) {
            finished();
            if (!abandoned())
                platform::show_message(error, "Exception");
        });
}
