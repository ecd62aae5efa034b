#include "app/mainframe.h"

#include "app/donorvehiclespage.h"
#include "app/homepage.h"
#include "app/startup.h"
#include "app/workerrequests.h"
#include "core/partstore.h"
#include "core/resources.h"
#include "core/settings.h"
#include "core/users.h"
#include "platform/gtkwidgets.h"
#include "listing/listingformpanel.h"
#include "listing/listingpage.h"
#include "listing/mpnselection.h"
#include "listing/uploadthread.h"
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

namespace {

wxSize four_fifths_of_screen()
{
    const wxSize screen = wxGetDisplaySize();
    return wxSize(screen.GetWidth() * 4 / 5, screen.GetHeight() * 4 / 5);
}

}

bool with_frame(const std::shared_ptr<frame_guard>& guard, const std::function<void(mainframe&)>& fn)
{
    if (!guard)
        return false;
    wxCriticalSectionLocker lock(guard->lock);
    if (!guard->alive || !guard->window)
        return false;
    fn(*guard->window);
    return true;
}

void frame_call_after(std::shared_ptr<frame_guard> guard, std::function<void(mainframe&)> fn)
{
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app || !guard)
        return;
    // `alive` changes only on the GUI thread, where this runs.
    app->CallAfter([guard = std::move(guard), fn = std::move(fn)] {
        if (guard->alive && guard->window)
            fn(*guard->window);
    });
}

mainframe::mainframe()
    : wxFrame(nullptr, wxID_ANY, wxString::FromUTF8(programname), wxDefaultPosition, four_fifths_of_screen(),
              wxDEFAULT_FRAME_STYLE, "frame"),
      guard(std::make_shared<frame_guard>()),
      frame_lock(guard->lock)
{
    guard->window = this;
    session.year = setting::year.get();
    build_menus();
    build_toolbar();
    CreateStatusBar(1, wxSTB_DEFAULT_STYLE, wxID_ANY, "statusbar");
    Bind(wxEVT_CLOSE_WINDOW, &mainframe::on_close, this);
    close_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (listing_work_running())
            return;
        close_timer.Stop();
        Close();
    });
    homepage::show_vehicle_types(context());
    start_prefetches();
    set_request_window(this);
}

mainframe::~mainframe()
{
    close_timer.Stop();
    // From here no completion touches the window: those that come later find
    // the guard dead. The lock itself lives on with the guard.
    {
        wxCriticalSectionLocker lock(frame_lock);
        guard->alive = false;
        guard->window = nullptr;
    }
    clear_request_window(this);
    // The pages go while every member is still whole (their destroy handlers
    // may reach them) and before the image lists their controls show; the
    // listing page takes its phone capture server with it.
    while (wxWindow* page = page_in_view())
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

void mainframe::show_listing_page(wxString title, wxString description)
{
    delete_page_in_view();
    listing_page_services services = default_listing_page_services();
    // The MPN entries of the part for this vehicle and year, as the listing
    // was prepared.
    const listing_session prepared = session;
    services.mpn_entries = [prepared] {
        if (!prepared.chosen_part)
            return std::vector<mpnentry>{};
        return mpn_entries_for(prepared.chosen_part->title, prepared.vehicle,
                               prepared.vehicle.range_at(prepared.range), prepared.year);
    };
    page_built(new listing_page(this, session, title, description, std::move(services)), page_kind::listing);
    SendSizeEvent();
}

wxWindow* mainframe::page_in_view() const
{
    for (auto* node = GetChildren().GetLast(); node; node = node->GetPrevious()) {
        wxWindow* child = node->GetData();
        if (!child->IsTopLevel() && IsClientAreaChild(child) && !child->IsBeingDeleted())
            return child;
    }
    return nullptr;
}

page_kind mainframe::kind() const
{
    wxWindow* page = page_in_view();
    return page && page == built_page.get() ? built_kind : page_kind::none;
}

void mainframe::page_built(wxWindow* page, page_kind kind)
{
    built_page = page;
    built_kind = kind;
    // What the page before waited for is over.
    if (!close_when_done)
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

bool mainframe::listing_work_running() const
{
    if (upload_threads_running() > 0)
        return true;
    auto* page = dynamic_cast<listing_page*>(page_in_view());
    return page && page->assembling();
}

bool mainframe::may_leave_listing_page()
{
    auto* page = dynamic_cast<listing_page*>(page_in_view());
    if (!page)
        return true;
    if (page->assembling() && !page->can_leave_assembly()) {
        show_waiting("Handing the listing to its upload...");
        return false;
    }
    if (page->form()->edited()) {
        wxWeakRef<wxWindow> asked(page);
        const int answer = wxMessageBox("Discard the changes to this listing?", wxString::FromUTF8(programname),
                                        wxYES_NO | wxICON_QUESTION, this);
        // The page may have been submitted meanwhile.
        if (answer != wxYES || !asked || asked.get() != page_in_view())
            return false;
    }
    if (!page->leave_assembly()) {
        show_waiting("Handing the listing to its upload...");
        return false;
    }
    return true;
}

void mainframe::on_close(wxCloseEvent& event)
{
    if (event.CanVeto() && listing_work_running()) {
        event.Veto();
        if (close_when_done)
            return;
        const int answer =
            wxMessageBox("A listing is still being prepared or uploaded.\n"
                         "Close Partwright once it is done?",
                         wxString::FromUTF8(programname), wxYES_NO | wxICON_QUESTION, this);
        if (answer != wxYES)
            return;
        close_when_done = true;
        show_waiting("Partwright closes once the listing is uploaded.");
        close_timer.Start(250);
        return;
    }
    if (event.CanVeto()) {
        auto* page = dynamic_cast<listing_page*>(page_in_view());
        if (page && page->form()->edited()
            && wxMessageBox("Discard the changes to this listing?", wxString::FromUTF8(programname),
                            wxYES_NO | wxICON_QUESTION, this)
                   != wxYES) {
            event.Veto();
            return;
        }
    }
    event.Skip();
}

wxWindow* mainframe::replace_page(page_kind kind, const std::function<wxWindow*()>& build)
{
    wxWindow* const old = page_in_view();
    wxWindow* page = nullptr;
    try {
        page = build();
    } catch (...) {
        while (wxWindow* made = page_in_view()) {
            if (made == old)
                break;
            made->Destroy();
        }
        throw;
    }
    if (old && old != page)
        old->Destroy();
    page_built(page, kind);
    SendSizeEvent();
    return page;
}

void mainframe::delete_page_in_view()
{
    if (wxWindow* page = page_in_view())
        page->Destroy();
}

void mainframe::on_home(wxCommandEvent&)
{
    if (!may_leave_listing_page())
        return;
    go_home();
}

void mainframe::go_home()
{
    wxCriticalSectionLocker lock(frame_lock);
    set_current_model(model());
    session.chosen_part.reset();
    session.variation_titles.Clear();
    session.specifics.clear();
    SetTitle(wxString::FromUTF8(programname));
    if (!setting::enable_rideroster.on()) {
        homepage::show_vehicle_types(context());
        return;
    }
    // Home has forgotten the vehicle the page in view was for; the donor
    // vehicles come off the GUI thread.
    delete_page_in_view();
    donor_vehicles_page::show_recent(context());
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
