#include "app/mainframe.h"

#include "app/conditionspage.h"
#include "app/homepage.h"
#include "app/partspage.h"
#include "app/pagemark.h"
#include "app/workerrequests.h"
#include "core/partstore.h"
#include "core/resources.h"
#include "core/runninguploads.h"
#include "core/settings.h"
#include "core/users.h"
#include "platform/gtkwidgets.h"
#include "platform/messageboxes.h"
#include "platform/modaldialogs.h"
#include "platform/offthread.h"
#include "listing/listingformpanel.h"
#include "listing/listingpage.h"
#include "platform/programname.h"
#include "settings/inventory.h"

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// The windows of the frame's client area (neither bars nor dialogs), newest
// last.
std::vector<wxWindow*> client_pages(const wxFrame& frame)
{
    std::vector<wxWindow*> out;
    for (wxWindow* child : frame.GetChildren())
        if (!child->IsTopLevel() && frame.IsClientAreaChild(child) && !child->IsBeingDeleted())
            out.push_back(child);
    return out;
}

wxSize four_fifths_of_screen()
{
    const wxSize screen = wxGetDisplaySize();
    return wxSize(screen.GetWidth() * 4 / 5, screen.GetHeight() * 4 / 5);
}

}

mainframe::mainframe() : mainframe(decode_home_tiles()) {}

mainframe::mainframe(std::vector<home_tile_art> home_tiles)
    : wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(programname), wxDefaultPosition, four_fifths_of_screen(),
              wxDEFAULT_FRAME_STYLE, "frame")
{
    build_menus();
    build_toolbar();
    CreateStatusBar(2, wxSTB_DEFAULT_STYLE, wxID_ANY, "statusbar");
    Bind(wxEVT_CLOSE_WINDOW, &window_close::on_close, &closing);
    // A close waits for the dialogs open then.
    platform::track_modal_dialogs();
    uploads_watch = running_uploads::watch([link = platform::window_link(this), this] {
        link.post([this] { show_uploads(); });
    });
    // A refused template save was rolled back: the page in view shows the
    // templates again as the server holds them, if it shows them.
    watch_template_roll_backs([link = platform::window_link(this), this] {
        link.post([this] {
            if (wizard_page* page = wizard_in_view())
                page->templates_rolled_back();
        });
    });
    notice_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (GetStatusBar() && GetStatusBar()->GetStatusText() == notice_shown)
            SetStatusText(status_before_notice);
        notice_shown.clear();
    });
    // The first session starts at the year chosen last time.
    page_context first = context();
    first.session.year = setting::year.get();
    homepage::show_vehicle_types(first, std::move(home_tiles));
    start_prefetches();
    set_request_window(this);
}

mainframe::~mainframe()
{
    gate.drop_all();
    running_uploads::unwatch(uploads_watch);
    watch_template_roll_backs({});
    notice_timer.Stop();
    clear_request_window(this);
    // The pages go while every member is still whole (their destroy handlers
    // may reach them) and before the image lists their controls show; the
    // listing page takes its phone capture server with it. Completions of
    // their work find their owner gone.
    for (wxWindow* page : client_pages(*this))
        delete page;
}

void mainframe::build_menus()
{
    auto add = [this](wxMenu* menu, const wxString& label, void (mainframe::*handler)(wxCommandEvent&),
                      int id = wxID_ANY) {
        wxMenuItem* item = menu->Append(id, label);
        Bind(wxEVT_MENU, handler, this, item->GetId());
    };

    auto* file = new wxMenu;
    add(file, "&Settings", &mainframe::on_settings);
    add(file, "&Reset", &mainframe::on_reset);
    if (setting::use_salvagedesk.on())
        add(file, "&Change lister", &mainframe::on_change_lister);
    add(file, "&Update categories", &mainframe::on_update_categories);
    add(file, "Log&out", &mainframe::on_logout);
    add(file, "E&xit", &mainframe::on_exit, wxID_EXIT);
#ifdef __WXGTK__
    // GTK gives the standard exit id its stock shortcut; the menus have none.
    platform::remove_widget_accelerators(file->FindItem(wxID_EXIT)->GetMenuItem());
#endif

    Bind(edit_model_event, &mainframe::on_thread_edit_model, this);
    Bind(edit_part_event, &mainframe::on_thread_edit_part, this);
    Bind(choose_category_event, &mainframe::on_thread_choose_category, this);

    auto* tools = new wxMenu;
    add(tools, "&History", &mainframe::on_history);
    add(tools, "&Blacklist", &mainframe::on_blacklist);
    add(tools, "&Show", &mainframe::on_show_types);
    add(tools, "&Inventory", &mainframe::on_inventory);

    auto* help = new wxMenu;
    add(help, "&Contact Us", &mainframe::on_contact);
    add(help, "&Tutorials", &mainframe::on_tutorials);

    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(tools, "&Tools");
    bar->Append(help, "&Help");
    SetMenuBar(bar);
}

void mainframe::build_toolbar()
{
    toolbar = CreateToolBar(-1, wxID_ANY, "toolbar");
    toolbar->SetMargins(0, 0);
    toolbar->SetBackgroundColour(*wxBLACK);

    const wxBitmap back = load_png(102);
    const wxBitmap home = load_png(104);
    const wxBitmap next = load_png(103);
    toolbar->SetToolBitmapSize(wxSize(std::max({back.GetWidth(), home.GetWidth(), next.GetWidth()}),
                                      std::max({back.GetHeight(), home.GetHeight(), next.GetHeight()})));

    toolbar->AddStretchableSpace();
    wxToolBarToolBase* back_tool = toolbar->AddTool(wxID_ANY, " ", back);
    Bind(wxEVT_TOOL, &mainframe::on_back, this, back_tool->GetId());
    toolbar->AddStretchableSpace();
    home_tool = toolbar->AddTool(wxID_HOME, "", home);
    Bind(wxEVT_TOOL, &mainframe::on_home, this, wxID_HOME);
    toolbar->AddStretchableSpace();
    wxToolBarToolBase* next_tool = toolbar->AddTool(wxID_ANY, " ", next);
    Bind(wxEVT_TOOL, &mainframe::on_next, this, next_tool->GetId());
    toolbar->AddStretchableSpace();
    toolbar->Realize();
    // The tools are not in the tab order: the keys GTK users know for them
    // send the same commands, so they run the very same handlers.
    wxAcceleratorEntry keys[] = {{wxACCEL_ALT, WXK_LEFT, back_tool->GetId()},
                                 {wxACCEL_ALT, WXK_RIGHT, next_tool->GetId()},
                                 {wxACCEL_ALT, WXK_HOME, wxID_HOME}};
    SetAcceleratorTable(wxAcceleratorTable(int(std::size(keys)), keys));
#ifdef __WXGTK3__
    // The GTK toolbar draws its own theme background over the colour above.
    platform::apply_widget_css(toolbar->GTKGetToolbar(), "toolbar { background: black; }");
#endif
}

void mainframe::start_prefetches()
{
    get_users(true);
    get_parts(true);
}

void mainframe::show_listing_page(listing_session chosen, const wxString& title, const wxString& description,
                                  const std::function<void(listing_page&)>& fill)
{
    // Both steps below as one move: the page in view goes, and the new one
    // comes.
    if (held_for_loops([this, chosen, title, description, fill] { show_listing_page(chosen, title, description, fill); }))
        return;
    listing_wizard.show(std::move(chosen), title, description, fill);
}

void mainframe::show_listing_page(listing_page* page)
{
    record_page(page, page_kind::listing);
    SendSizeEvent();
}

wxWindow* mainframe::page_in_view() const
{
    return shown.window.get();
}

page_kind mainframe::kind() const
{
    return shown.window ? shown.kind : page_kind::none;
}

wizard_page* mainframe::wizard_in_view() const
{
    return shown.window ? shown.wizard : nullptr;
}

listing_page* mainframe::listing_in_view() const
{
    return shown.window ? shown.listing : nullptr;
}

void mainframe::record_page(const built_page& built, page_kind kind)
{
    wxWindow* const page = built.window;
    shown.window = page;
    shown.kind = page ? kind : page_kind::none;
    shown.wizard = built.listing ? &listing_wizard : built.wizard;
    shown.listing = built.listing;
    // What the page before waited for is over.
    if (!closing.waiting())
        show_waiting(wxString());
    // The keyboard goes on in the new page: one that chose no control of its
    // own gets the focus on its first, else it would stay with the page
    // that goes and the keys would reach nothing.
    wxWindow* focus = FindFocus();
    if (page && (!focus || !page->IsDescendant(focus)))
        page->SetFocus();
}

void mainframe::show_waiting(const wxString& text)
{
    if (GetStatusBar())
        SetStatusText(text);
}

void mainframe::withdraw_waiting(const wxString& text)
{
    if (GetStatusBar() && GetStatusBar()->GetStatusText() == text)
        show_waiting(wxString());
}

void mainframe::show_uploads()
{
    if (GetStatusBar())
        SetStatusText(wxString::FromUTF8(running_uploads::describe(running_uploads::all())), 1);
    closing.uploads_changed();
}

void mainframe::show_notice_line(const wxString& text)
{
    if (!GetStatusBar())
        return;
    // A second notice within the first's time keeps what was there before both.
    if (!notice_timer.IsRunning() || GetStatusBar()->GetStatusText() != notice_shown)
        status_before_notice = GetStatusBar()->GetStatusText();
    notice_shown = text;
    SetStatusText(text);
    notice_timer.StartOnce(3000);
}

bool mainframe::held_for_loops(std::function<void()> move)
{
    if (!page_gate::loops_open())
        return false;
    // The move is for the page it was asked over: that page, or the same
    // page rebuilt in place (its kind and session), not another of its kind.
    page_gate::move held;
    held.run = std::move(move);
    held.applies = [this, from = page_mark::in_view(*this)] { return from.shown_by(*this); };
    held.dropped = "A page asked for while a dialog or menu was open was not shown: another page came first.";
    gate.pass(std::move(held));
    return true;
}

bool mainframe::may_leave_listing_page_for(const wxString& name, const std::function<void()>& again,
                                           pictures_on_leaving pictures)
{
    if (listing_wizard.follow(name, again))
        return false;
    if (may_leave_listing_page(pictures))
        return true;
    // The hand-over may have begun while the question was open.
    listing_wizard.follow(name, again);
    return false;
}

bool mainframe::may_replace_page_unpressed()
{
    if (!listing_in_view())
        return true;
    if (listing_wizard.handing_over())
        return false;
    return may_leave_listing_page(pictures_on_leaving::dropped);
}

bool mainframe::may_leave_listing_page(pictures_on_leaving pictures)
{
    listing_page* page = listing_in_view();
    if (!page) {
        // Pictures that Back took along live in the session.
        if (pictures == pictures_on_leaving::go_along || session.pictures.empty())
            return true;
        return platform::message_box(pictures_question, wxString::FromUTF8(programname), wxYES_NO | wxICON_QUESTION,
                                     this) == wxYES;
    }
    if (page->assembling() && !page->can_leave_assembly()) {
        listing_wizard.wait();
        return false;
    }
    // The seller who pressed Next believes the part is being listed; typed
    // changes and pictures are the seller's work: none goes without a Yes.
    const bool listing = page->listing_requested();
    const bool work =
        pictures == pictures_on_leaving::go_along ? page->form()->edited() : page->has_sellers_work();
    if (listing || work) {
        wxWeakRef<wxWindow> asked(page);
        const int answer =
            platform::message_box(listing ? "Stop listing this part?" : discard_changes_question,
                                  wxString::FromUTF8(programname), wxYES_NO | wxICON_QUESTION, this);
        // The page may have been submitted meanwhile.
        if (answer != wxYES || !asked || asked.get() != page_in_view())
            return false;
    }
    if (!page->leave_assembly()) {
        listing_wizard.wait();
        return false;
    }
    return true;
}

wxWindow* mainframe::go_on(listing_session chosen, page_kind kind,
                           const std::function<built_page(const page_context&)>& build)
{
    // Asked for inside a loop, the page comes once the loops have ended:
    // nothing is built from `build` later but what it copied.
    if (held_for_loops([this, chosen, kind, build] { go_on(chosen, kind, build); }))
        return nullptr;
    wxWindow* const old = page_in_view();
    const std::vector<wxWindow*> before = client_pages(*this);
    listing_session previous = std::exchange(session, std::move(chosen));
    built_page page;
    try {
        page = build(context());
    } catch (...) {
        session = std::move(previous);
        for (wxWindow* made : client_pages(*this))
            if (std::find(before.begin(), before.end(), made) == before.end())
                made->Destroy();
        throw;
    }
    if (old && old != page.window)
        old->Destroy();
    record_page(page, kind);
    SendSizeEvent();
    return page.window;
}

void mainframe::show_parts(listing_session chosen, const std::set<wxString>& mpn_parts)
{
    partspage::show(page_context{*this, *this, std::move(chosen)}, mpn_parts);
}

void mainframe::show_conditions(listing_session chosen, bool fresh)
{
    conditionspage::show(page_context{*this, *this, std::move(chosen)}, fresh);
}

void mainframe::delete_page_in_view()
{
    if (held_for_loops([this] { delete_page_in_view(); }))
        return;
    if (wxWindow* page = page_in_view())
        page->Destroy();
}

void mainframe::on_home(wxCommandEvent&)
{
    if (!may_leave_listing_page_for("Home", [this] {
            wxCommandEvent again(wxEVT_TOOL, wxID_HOME);
            on_home(again);
        }))
        return;
    go_home();
}

void mainframe::go_home()
{
    // The session Home starts from is the one current when it is carried out.
    if (held_for_loops([this] { go_home(); }))
        return;
    homepage::go_home(context());
}

void mainframe::on_exit(wxCommandEvent&)
{
    Close();
}

void mainframe::on_inventory(wxCommandEvent&)
{
    inventory dialog(this);
    dialog.ShowModal();
}
