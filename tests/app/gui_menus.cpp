// Menu commands and the catalogue lists' context menus under a display, on
// the stand-in: Log out, the category update, the maker's pages, the Show
// filter, and the menus of the parts and condition lists opened by mouse and
// keyboard.
#include "app/conditionspagetest.h"
#include "controls/checklist.h"
#include "controls/icongrid.h"
#include "app/mainframe.h"
#include "app/openframe.h"
#include "app/pagetiles.h"
#include "app/partsmenu.h"
#include "app/modellistpage.h"
#include "app/modelmenu.h"
#include "app/modelroad.h"
#include "app/relistcommand.h"
#include "app/uploadwindow.h"
#include "controls/tilewindow.h"

#include "core/cataloguereset.h"
#include "core/modelstore.h"
#include "core/mpndatabase.h"
#include "core/partstore.h"
#include "core/settings.h"
#include "core/taglists.h"
#include "ebay/categories.h"
#include "ebay/ebaydetails.h"
#include "editors/customize.h"
#include "editors/dialogdriver.h"
#include "editors/editmodel.h"
#include "editors/editpartdlg.h"
#include "editors/partpicturesection.h"
#include "listing/listingformpanel.h"
#include "listing/listingpage.h"
#include "listing/specificaspects.h"
#include "platform/background.h"
#include "platform/contextmenu.h"
#include "platform/httprequest.h"
#include "platform/weblinks.h"
#include "standin/standin.h"
#include "support/pageseen.h"
#include "support/deadline.h"
#include "support/ebayreplies.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "support/stalledserver.h"
#include "support/threadhold.h"
#include "support/tempsettings.h"
#include "menusenv.h"
#include "windowenv.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/imagbmp.h>
#include <wx/thread.h>
#include <wx/weakref.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using testing_support::box_recorder;
using testing_support::pump_events;
using testing_support::wait_until;

TEST(MenuCommands, LogOutForgetsTheSignInAndClosesTheWindow)
{
    menus_env m;
    for (const char* name : {"eBay Refresh Token", "eBay user", "First Name", "Last Name", "My PayPal", "Phone"})
        write_registry_string("something", name);
    write_registry_string("90210", "My Postal Code");
    // It asks first; No (the default) keeps everything.
    struct answer_logout : wxModalDialogHook {
        int answer = wxID_NO;
        std::vector<std::string> asked;
        long style = 0;
        answer_logout() { Register(); }
        ~answer_logout() override { Unregister(); }
        int Enter(wxDialog* d) override
        {
            auto* box = dynamic_cast<wxMessageDialog*>(d);
            if (!box)
                return wxID_NONE;
            asked.push_back((box->GetTitle() + ": " + box->GetMessage()).utf8_string());
            style = box->GetMessageDialogStyle();
            return answer;
        }
        void Exit(wxDialog*) override {}
    } answers;
    m.command("File", "Logout");
    EXPECT_EQ(answers.asked, (std::vector<std::string>{"Partwright: Are you sure you want to log out?"}));
    EXPECT_TRUE(answers.style & wxNO_DEFAULT);
    EXPECT_EQ(read_registry_string("eBay user"), "something");
    EXPECT_TRUE(m.frame);
    answers.answer = wxID_YES;
    m.command("File", "Logout");
    for (const char* name :
         {"eBay Access Token", "eBay Refresh Token", "eBay user", "First Name", "Last Name", "My PayPal", "Phone"})
        EXPECT_EQ(read_registry_string(name), "") << name;
    EXPECT_EQ(read_registry_string("My Postal Code"), "90210");
    EXPECT_EQ(read_registry_dword("eBay Access Token Expires At", 0), 2000000000);
    ASSERT_TRUE(wait_until([&] { return !m.frame; }));
}

TEST(MenuCommands, UpdateCategoriesRunsInTheBackgroundAndSaysHowItWent)
{
    menus_env m;
    write_registry_string(wxString::FromUTF8(m.env.standin.base_url()), "eBay URL");
    box_recorder boxes;
    m.command("File", "Update categories");
    ASSERT_TRUE(wait_until([&] { return !boxes.boxes.empty(); }));
    EXPECT_EQ(boxes.boxes, (std::vector<std::string>{"Message: Categories updated."}));
    EXPECT_FALSE(load_category_tree().empty());

    // A refused tree keeps the file and says so.
    const std::string kept = testing_support::read_file(category_tree_path());
    standin::scripted_reply refused;
    refused.status = 404;
    refused.body = "{}";
    m.env.standin.server().script("GET", "/commerce/taxonomy/v1/category_tree/100/get_category_subtree", refused);
    m.command("File", "Update categories");
    ASSERT_TRUE(wait_until([&] { return boxes.boxes.size() == 2; }));
    EXPECT_NE(boxes.boxes[1].find("Message: Failed to get category specifics: eBay does not know what was asked for."), std::string::npos)
        << boxes.boxes[1];
    EXPECT_EQ(testing_support::read_file(category_tree_path()), kept);

    // A second press while an update runs says so in one line; the update
    // under way gives its one answer.
    testing_support::thread_hold reply;
    m.env.standin.server().before_scripted_replies([&reply] { reply.wait(); });
    m.command("File", "Update categories");
    ASSERT_TRUE(wait_until([&] { return reply.reached.load(); }));
    m.command("File", "Update categories");
    EXPECT_EQ(m.frame->GetStatusBar()->GetStatusText(),
              "The categories are being updated: the update already under way tells when it is done.");
    reply.release();
    ASSERT_TRUE(wait_until([&] { return boxes.boxes.size() == 3 && platform::background_work_idle(); }));
    m.env.standin.server().before_scripted_replies({});
    pump_events();
    EXPECT_EQ(boxes.boxes.size(), 3u);
}

TEST(MenuCommands, MakersPagesOpenOnlyOverHttp)
{
    menus_env m;
    std::vector<wxString> opened;
    const web_opener previous = set_web_opener([&](const wxString& url) { opened.push_back(url); });
    m.command("Tools", "Blacklist");
    m.command("Help", "Contact Us");
    m.command("Help", "Tutorials");
    ASSERT_EQ(opened.size(), 3u);
    const wxString site = wxString::FromUTF8(m.env.standin.base_url());
    EXPECT_EQ(opened[0], site + "/blacklist");
    // Contact and tutorials are on the maker's own site, which the stand-in serves.
    EXPECT_EQ(opened[1], site + "/contact/");
    EXPECT_EQ(opened[2], site + "/tutorials/");
    for (const wxString& page : {opened[1], opened[2]}) {
        HttpRequest request("127.0.0.1", page.Mid(site.size()).utf8_string(), true);
        request.port = m.env.standin.port();
        testing_support::off_gui_thread([&request] { return request.send(); });
        EXPECT_EQ(request.status_code(), 200u) << page;
    }
    // The server's host, not the path its requests start from.
    write_registry_string("https://server.example:8443/api/v2", "Server URL");
    m.command("Help", "Contact Us");
    m.command("Help", "Tutorials");
    ASSERT_EQ(opened.size(), 5u);
    EXPECT_EQ(opened[3], "https://server.example:8443/contact/");
    EXPECT_EQ(opened[4], "https://server.example:8443/tutorials/");
    write_registry_string("file:///etc", "Server URL");
    m.command("Tools", "Blacklist");
    m.command("Help", "Contact Us");
    EXPECT_EQ(opened.size(), 5u);
    set_web_opener(previous);
}

TEST(MenuCommands, ShowFilterWritesTheMaskAndSavesOnlyChangedTemplates)
{
    menus_env m;
    m.frame->show_parts();
    pump_events();
    ASSERT_TRUE(m.listed("Riding Jacket"));
    ASSERT_TRUE(m.listed("Fuel Tank"));
    size_t engine_shown = 0;
    for (const part& p : m.catalogue())
        engine_shown += p.group == "Engine" && !p.hidden;
    ASSERT_GE(engine_shown, 1u);
    m.env.standin.server().clear_received();

    // The dialog: hidden templates ticked too, the groups "Engine" (built-in
    // templates) and "*" (the user's own Riding Jacket) unticked.
    struct answer : wxModalDialogHook {
        std::map<wxString, bool> groups_seen;
        answer() { Register(); }
        ~answer() override { Unregister(); }
        int Enter(wxDialog* dialog) override
        {
            auto* c = dynamic_cast<customize*>(dialog);
            if (!c)
                return wxID_CANCEL;
            groups_seen = c->groups;
            EXPECT_TRUE(c->parts_builtin && c->parts_custom && !c->parts_hidden && !c->variations);
            c->parts_hidden = true;
            for (auto& [name, shown] : c->groups)
                shown = name != "Engine" && name != "*";
            return wxID_OK;
        }
        void Exit(wxDialog*) override {}
    } dialog;
    m.command("Tools", "Show");
    EXPECT_EQ(read_registry_dword("Show", 0), 219 | 4);
    ASSERT_TRUE(dialog.groups_seen.count("Engine"));

    std::vector<part> parts;
    const part* jacket = m.in_catalogue("Riding Jacket", parts);
    ASSERT_NE(jacket, nullptr);
    EXPECT_EQ(jacket->group, "");
    EXPECT_FALSE(jacket->hidden);
    for (const part& p : parts)
        if (p.group == "Engine") {
            EXPECT_TRUE(p.hidden) << p.title;
        }
    // Only the templates that changed were sent: the Engine templates that
    // were shown, and Riding Jacket.
    ASSERT_TRUE(wait_until(
        [&] { return m.env.standin.server().received("/parts.json").size() >= engine_shown + 1; }));
    wait_until([&] { return m.standin_idle(); });
    const auto sent = m.env.standin.server().received("/parts.json");
    ASSERT_EQ(sent.size(), engine_shown + 1);
    for (const auto& request : sent)
        EXPECT_TRUE(request.body.find("\"group\" : \"Engine\"") != std::string::npos ||
                    request.body.find("Riding Jacket") != std::string::npos);
    // The parts page was built again with the new mask: hidden templates listed.
    EXPECT_TRUE(wait_until([&] { return m.listed("Timing Chain Kit"); }));
}

TEST(PartsMenu, HideTakesATemplateOffThePageAndShowBringsItBack)
{
    menus_env m;
    m.frame->show_parts();
    pump_events();
    ASSERT_TRUE(m.listed("Muffler"));

    // Nothing selected: only "&Add".
    m.list()->Select(-1, false);
    for (long row = 0; row < m.list()->GetItemCount(); ++row)
        m.list()->Select(row, false);
    m.right_click(m.list(), wxPoint(-1000, -1000));
    ASSERT_EQ(m.offered.size(), 1u);
    EXPECT_EQ(m.offered.back(), (std::vector<wxString>{"&Add"}));

    m.select("Muffler");
    m.pick = "&Hide";
    m.right_click(m.list(), m.list()->GetItemRect(m.list()->GetNextSelected(-1)).GetPosition() + wxPoint(4, 4));
    EXPECT_EQ(m.offered.back(), (std::vector<wxString>{"&Add", "&Edit...", "&MPN...", "&Duplicate", "&Hide"}));
    EXPECT_FALSE(m.listed("Muffler"));
    ASSERT_TRUE(wait_until([&] { return !m.env.standin.server().received("/parts.json").empty(); }));

    // Listed again while the mask shows hidden templates; Show from the keyboard.
    write_registry_dword("Show", 219 | 4);
    m.frame->show_parts();
    pump_events();
    ASSERT_TRUE(m.listed("Muffler"));
    m.select("Muffler");
    m.pick = "&Show";
    m.key(m.list(), WXK_MENU);
    EXPECT_EQ(m.offered.back(), (std::vector<wxString>{"&Add", "&Edit...", "&MPN...", "&Duplicate", "&Show"}));
    write_registry_dword("Show", 219);
    m.frame->show_parts();
    pump_events();
    EXPECT_TRUE(m.listed("Muffler"));

    // Shift+F10 opens the menu as well; other keys do not.
    const auto menus = m.offered.size();
    m.pick.clear();
    m.key(m.list(), WXK_F10, wxMOD_SHIFT);
    EXPECT_EQ(m.offered.size(), menus + 1);
    m.key(m.list(), WXK_F10);
    EXPECT_EQ(m.offered.size(), menus + 1);
}

TEST(PartsMenu, DuplicatesFollowTheirSourceAndDeleteTakesThePictureAlong)
{
    menus_env m;
    m.frame->show_parts();
    pump_events();
    // The source's picture arrives with the thumbnails.
    ASSERT_TRUE(wait_until([&] {
        std::vector<part> parts;
        const part* p = m.in_catalogue("Headlight", parts);
        return p && std::filesystem::exists(p->image_file().utf8_string());
    }));
    m.pick = "&Duplicate";
    for (int i = 0; i < 2; ++i) {
        m.select("Headlight");
        m.key(m.list(), WXK_MENU);
    }
    // The copies join once their pictures are made, and the page shows them.
    ASSERT_TRUE(wait_until([&] {
        const auto t = m.titles();
        return std::count(t.begin(), t.end(), "Headlight (Copy)") == 2;
    }));
    std::vector<part> parts = m.catalogue();
    auto source = std::find_if(parts.begin(), parts.end(), [](const part& p) { return p.title == "Headlight"; });
    ASSERT_NE(source, parts.end());
    ASSERT_LT(source + 2, parts.end());
    EXPECT_EQ(source[1].title, "Headlight (Copy)");
    EXPECT_EQ(source[2].title, "Headlight (Copy)");
    EXPECT_FALSE(source[1].builtin);
    const std::string copy_picture = source[1].image_file().utf8_string();
    EXPECT_TRUE(std::filesystem::exists(copy_picture));
    EXPECT_TRUE(m.listed("Headlight (Copy)"));

    // The copies are the user's own: Delete is offered, and takes the picture.
    m.select("Headlight (Copy)");
    ASSERT_EQ(m.offered.size(), 2u);
    m.pick = "&Delete";
    m.key(m.list(), WXK_MENU);
    EXPECT_TRUE(wait_until([&] { return !m.listed("Headlight (Copy)"); }));
    EXPECT_FALSE(std::filesystem::exists(copy_picture));
    std::vector<part> after;
    EXPECT_EQ(m.in_catalogue("Headlight (Copy)", after), nullptr);
    EXPECT_NE(m.in_catalogue("Headlight", after), nullptr);
    ASSERT_TRUE(wait_until([&] {
        for (const auto& r : m.env.standin.server().received("/parts.json"))
            if (r.method == "DELETE")
                return true;
        return false;
    }));
}

namespace {

// The toolkit's BMP handler (a template's picture is a BMP) with a gate: a
// picture read or written on the GUI thread is counted and passes; one on
// another thread waits until the gate opens (at most a fault deadline).
struct gated_bmp_handler : wxBMPHandler {
    std::atomic<int> on_gui_thread{0};
    std::atomic<int> waited{0};
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;

    gated_bmp_handler() { SetName("gated BMP"); }
    void pass()
    {
        if (wxIsMainThread()) {
            ++on_gui_thread;
            return;
        }
        ++waited;
        std::unique_lock<std::mutex> held(lock);
        opened.wait_for(held, testing_support::fault_deadline, [this] { return open; });
    }
    void let_go()
    {
        {
            std::lock_guard<std::mutex> held(lock);
            open = true;
        }
        opened.notify_all();
    }
    bool LoadFile(wxImage* image, wxInputStream& stream, bool verbose, int index) override
    {
        pass();
        return wxBMPHandler::LoadFile(image, stream, verbose, index);
    }
    bool SaveFile(wxImage* image, wxOutputStream& stream, bool verbose) override
    {
        pass();
        return wxBMPHandler::SaveFile(image, stream, verbose);
    }
};

}

// "&Duplicate" reads the template's picture and writes the copy's off the
// GUI thread (a template's picture may be a camera's 24 megapixels), and
// the copy is made with its picture also when the page went meanwhile.
TEST(PartsMenu, DuplicateMakesTheCopysPictureOffTheGuiThreadAlsoWhenThePageWent)
{
    menus_env m;
    m.frame->show_parts();
    pump_events();
    std::vector<part> parts;
    ASSERT_TRUE(wait_until([&] {
        const part* p = m.in_catalogue("Headlight", parts);
        return p && std::filesystem::exists(p->image_file().utf8_string()) && m.listed("Headlight");
    }));
    const wxImage source_picture(m.in_catalogue("Headlight", parts)->image_file(), wxBITMAP_TYPE_BMP);
    ASSERT_TRUE(source_picture.IsOk());
    ASSERT_TRUE(wait_until([&] { return m.standin_idle(); }));
    // In place of the toolkit's own (the list takes one handler a format),
    // which is taken off the list but kept, not freed: a thumbnail's decode
    // on another thread may be inside it now. The gate is there for the rest
    // of the program, open: a thread may still be inside it when the test ends.
    [[maybe_unused]] static wxImageHandler* kept_stock = nullptr;
    if (wxImageHandler* stock = wxImage::FindHandler(wxBITMAP_TYPE_BMP)) {
        kept_stock = stock;
        wxImage::GetHandlers().DeleteObject(stock);
    }
    auto* gate = new gated_bmp_handler;
    wxImage::InsertHandler(gate);
    ASSERT_EQ(wxImage::FindHandler(wxBITMAP_TYPE_BMP), gate);

    m.pick = "&Duplicate";
    m.select("Headlight");
    m.key(m.list(), WXK_MENU);
    EXPECT_EQ(gate->on_gui_thread.load(), 0) << "the picture was read or written on the GUI thread";
    EXPECT_TRUE(wait_until([&] { return gate->waited.load() > 0; })) << "the picture work waits off the GUI thread";

    // The page goes before the picture is made.
    m.frame->show_conditions(true);
    pump_events();
    gate->let_go();
    const part* copy = nullptr;
    ASSERT_TRUE(wait_until([&] { return (copy = m.in_catalogue("Headlight (Copy)", parts)) != nullptr; }));
    EXPECT_EQ(gate->on_gui_thread.load(), 0);
    const wxImage copied(copy->image_file(), wxBITMAP_TYPE_BMP);
    ASSERT_TRUE(copied.IsOk());
    EXPECT_EQ(copied.GetSize(), source_picture.GetSize());
}

TEST(PartsMenu, ARefusedEditMovesNoPictureOverAnotherTemplates)
{
    menus_env m;
    // Another template of the user's in the same group, with a picture of its own.
    part other;
    const std::optional<part> copy = m.headlight_copy_beside([](part& p) { p.title = "Round Headlight"; }, other);
    ASSERT_TRUE(copy);
    std::vector<part> parts;
    const std::string copy_picture = copy->image_file().utf8_string();
    const std::string other_picture = other.image_file().utf8_string();
    ASSERT_NE(copy_picture, other_picture);
    const auto save_picture = [](const std::string& path, unsigned char red) {
        wxImage picture(8, 8);
        picture.SetRGB(wxRect(0, 0, 8, 8), red, 0, 0);
        ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_BMP));
    };
    save_picture(copy_picture, 10);
    save_picture(other_picture, 200);
    const std::string copy_bytes = testing_support::read_file(copy_picture);
    const std::string other_bytes = testing_support::read_file(other_picture);
    m.frame->show_parts();
    pump_events();

    // The copy renamed to the other's title: the edit is refused after OK.
    struct rename_and_answer : wxModalDialogHook {
        std::vector<std::string> boxes;
        rename_and_answer() { Register(); }
        ~rename_and_answer() override { Unregister(); }
        int Enter(wxDialog* d) override
        {
            if (auto* box = dynamic_cast<wxMessageDialog*>(d)) {
                boxes.push_back((box->GetTitle() + ": " + box->GetMessage()).utf8_string());
                return wxID_OK;
            }
            if (auto* editor = dynamic_cast<editpartdlg*>(d)) {
                wxTheApp->CallAfter([editor] {
                    editor->title_box->SetValue("Round Headlight");
                    editor->EndModal(wxID_OK);
                    if (editor->IsModal())   // a check refused OK: the boxes say which
                        editor->EndModal(wxID_CANCEL);
                });
            }
            return wxID_NONE;
        }
        void Exit(wxDialog*) override {}
    } answers;
    m.pick = "&Edit...";
    m.select("Headlight (Copy)");
    m.key(m.list(), WXK_MENU);
    pump_events();
    EXPECT_EQ(answers.boxes, (std::vector<std::string>{"Message: Part with same title and group already exists."}));
    EXPECT_EQ(testing_support::read_file(other_picture), other_bytes);
    EXPECT_EQ(testing_support::read_file(copy_picture), copy_bytes);
    EXPECT_NE(m.in_catalogue("Headlight (Copy)", parts), nullptr);
}

// The seller renames a template of their own; while its save waits, they open
// an editor on it: "&Edit..." of the parts page, or an upload's "&Edit part".
// The server refuses the rename while the editor is open, and the template
// goes back to its old title (and identity). The edit confirmed with OK then
// is kept on the template, or the seller is told it was not: it is never
// dropped without a word.
TEST(PartsMenu, AnEditConfirmedAfterARefusedRenameIsNotDroppedWithoutAWord)
{
    struct edit_path {
        const char* name;
        std::function<void(menus_env&, std::uint64_t record)> open;
    };
    const edit_path paths[] = {
        {"the parts page's \"&Edit...\"",
         [](menus_env& m, std::uint64_t) {
             m.pick = "&Edit...";
             m.select("Headlight Spare");
             m.key(m.list(), WXK_MENU);
         }},
        {"an upload's \"&Edit part\"",
         [](menus_env&, std::uint64_t record) {
             window_upload_gui gui;
             auto edited = testing_support::bounded_async([&gui, record] { return gui.edit_part(record); });
             ASSERT_TRUE(wait_until(
                 [&] { return edited.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
             edited.get();
         }},
    };
    for (const edit_path& path : paths) {
        SCOPED_TRACE(path.name);
        menus_env m;
        testing_support::notice_recorder notices;
        set_ebay_details(testing_support::ebay_reply("trading/GeteBayDetails.xml"));
        m.frame->show_parts();
        pump_events();
        ASSERT_TRUE(wait_until([&] { return m.listed("Headlight"); }));
        m.pick = "&Duplicate";
        m.select("Headlight");
        m.key(m.list(), WXK_MENU);
        std::vector<part> listed;
        // The copy joins once its picture is made.
        ASSERT_TRUE(wait_until([&] { return m.in_catalogue("Headlight (Copy)", listed) != nullptr; }));
        const part* copy = m.in_catalogue("Headlight (Copy)", listed);
        ASSERT_NE(copy, nullptr);
        const std::uint64_t record = copy->record;
        const auto template_of_record = [&m, record]() -> std::optional<part> {
            for (const part& p : m.catalogue())
                if (p.record == record)
                    return p;
            return std::nullopt;
        };
        ASSERT_TRUE(wait_until([&] { return platform::background_work_idle() && m.standin_idle(); }));

        // The rename's save waits in its token renewal, then the server refuses
        // it (and takes the next save).
        m.env.standin.server().script("POST", "/parts.json", {413, "too large", "text/plain", {}, 1});
        testing_support::thread_hold hold;
        std::atomic<bool> first{true};
        set_access_token_source([&hold, &first]() -> wxString {
            if (first.exchange(false))
                hold.wait();
            return "seller-token";
        });
        {
            parts_ref parts = get_parts(false);
            for (part& p : *parts)
                if (p.record == record) {
                    p.title = "Headlight Spare";
                    p.save();
                }
        }
        ASSERT_TRUE(wait_until([&] { return hold.reached.load(); }));
        m.frame->show_parts();
        pump_events();
        ASSERT_TRUE(m.listed("Headlight Spare"));

        struct edit_during_refusal : wxModalDialogHook {
            std::vector<std::string> boxes;
            std::function<void()> meanwhile;
            edit_during_refusal() { Register(); }
            ~edit_during_refusal() override { Unregister(); }
            int Enter(wxDialog* d) override
            {
                if (auto* box = dynamic_cast<wxMessageDialog*>(d)) {
                    boxes.push_back(box->GetMessage().utf8_string());
                    return wxID_OK;
                }
                if (auto* editor = dynamic_cast<editpartdlg*>(d)) {
                    wxTheApp->CallAfter([this, editor] {
                        meanwhile();
                        editor->keywords_box->SetValue("spare lamp");
                        editor->EndModal(wxID_OK);
                        if (editor->IsModal())
                            editor->EndModal(wxID_CANCEL);
                    });
                }
                return wxID_NONE;
            }
            void Exit(wxDialog*) override {}
        } answers;
        answers.meanwhile = [&] {
            hold.release();
            EXPECT_TRUE(wait_until([&] {
                const auto now = template_of_record();
                return now && now->title == "Headlight (Copy)" && platform::background_work_idle();
            })) << "the refused rename is rolled back";
        };
        path.open(m, record);
        ASSERT_TRUE(testing_support::wait_for_background_outcomes());
        pump_events();
        set_access_token_source({});
        ASSERT_TRUE(hold.reached.load());
        ASSERT_TRUE(notices.wait_for(1));

        const auto after = template_of_record();
        ASSERT_TRUE(after);
        const bool kept = after->keywords == "spare lamp";
        std::vector<std::string> told;
        for (const std::string& text : answers.boxes)
            if (text.find("Failed to save parts") == std::string::npos)
                told.push_back(text);
        EXPECT_TRUE(kept || !told.empty())
            << "the keywords typed in the editor were dropped without a word; the template is \""
            << after->title.utf8_string() << "\" with keywords \"" << after->keywords.utf8_string() << "\"";
    }
}

// A bulk group change that would give one selected template the title and
// group of another is refused before anything is written, naming it: each
// keeps its group and its own picture.
TEST(PartsMenu, ABulkChangeOntoAnotherTemplatesTitleAndGroupIsRefused)
{
    menus_env m;
    // A template of the same title in another group, with a picture of its own.
    part other;
    const std::optional<part> copy = m.headlight_copy_beside([](part& p) { p.group += " Spare"; }, other);
    ASSERT_TRUE(copy);
    const wxString group = copy->group;
    std::vector<part> parts;
    const std::string copy_picture = copy->image_file().utf8_string();
    const std::string other_picture = other.image_file().utf8_string();
    ASSERT_NE(copy_picture, other_picture);
    for (const auto& [path, red] : {std::pair{copy_picture, 10}, std::pair{other_picture, 200}}) {
        wxImage picture(8, 8);
        picture.SetRGB(wxRect(0, 0, 8, 8), red, 0, 0);
        ASSERT_TRUE(picture.SaveFile(wxString::FromUTF8(path), wxBITMAP_TYPE_BMP));
    }
    const std::string copy_bytes = testing_support::read_file(copy_picture);
    const std::string other_bytes = testing_support::read_file(other_picture);
    m.frame->show_parts();
    pump_events();

    struct group_and_answer : wxModalDialogHook {
        wxString group;
        bool stayed_open = false;
        std::vector<std::string> boxes;
        group_and_answer() { Register(); }
        ~group_and_answer() override { Unregister(); }
        int Enter(wxDialog* d) override
        {
            if (auto* box = dynamic_cast<wxMessageDialog*>(d)) {
                boxes.push_back(box->GetMessage().utf8_string());
                return wxID_OK;
            }
            if (auto* editor = dynamic_cast<editpartdlg*>(d)) {
                wxTheApp->CallAfter([this, editor, g = group] {
                    editor->group_box->SetValue(g);
                    editor->EndModal(wxID_OK);
                    stayed_open = editor->IsModal();
                    if (stayed_open)   // the check refused OK: the box says why
                        editor->EndModal(wxID_CANCEL);
                });
            }
            return wxID_NONE;
        }
        void Exit(wxDialog*) override {}
    } answers;
    answers.group = group;
    m.pick = "&Edit...";
    m.select("Headlight (Copy)");   // both rows of that title
    m.key(m.list(), WXK_MENU);
    pump_events();
    EXPECT_TRUE(answers.stayed_open);
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_NE(answers.boxes[0].find("Headlight (Copy) (" + other.group.utf8_string() + ") -> Headlight (Copy) (" +
                                    group.utf8_string() + ")"),
              std::string::npos)
        << answers.boxes[0];
    EXPECT_EQ(testing_support::read_file(other_picture), other_bytes);
    EXPECT_EQ(testing_support::read_file(copy_picture), copy_bytes);
    parts = m.catalogue();
    EXPECT_EQ(std::count_if(parts.begin(), parts.end(),
                            [&](const part& p) { return p.title == "Headlight (Copy)" && p.group == other.group; }),
              1);
}

// A title taken by another template is refused while the editor is still
// open: the seller's edit stays, the picture just taken with it too, and OK
// after a free title stores both.
TEST(PartsMenu, ATakenTitleKeepsTheEditorOpenWithThePictureTaken)
{
    menus_env m;
    part other;
    ASSERT_TRUE(m.headlight_copy_beside([](part& p) { p.title = "Round Headlight"; }, other));
    std::vector<part> parts;
    m.frame->show_parts();
    pump_events();
    wxImage taken(300, 300);
    taken.SetRGB(wxRect(0, 0, 300, 300), 0, 0, 240);
    const std::string photo = m.env.home.path() + "/camera.png";
    ASSERT_TRUE(taken.SaveFile(wxString::FromUTF8(photo), wxBITMAP_TYPE_PNG));

    struct edit_and_answer : wxModalDialogHook {
        std::string photo;
        std::vector<std::string> boxes;
        bool stayed_open = false;
        edit_and_answer() { Register(); }
        ~edit_and_answer() override { Unregister(); }
        int Enter(wxDialog* d) override
        {
            if (auto* box = dynamic_cast<wxMessageDialog*>(d)) {
                boxes.push_back((box->GetTitle() + ": " + box->GetMessage()).utf8_string());
                return wxID_OK;
            }
            if (auto* editor = dynamic_cast<editpartdlg*>(d)) {
                wxTheApp->CallAfter([this, editor] {
                    editor->picture->set_square_picture(wxString::FromUTF8(photo));
                    testing_support::wait_until([editor] { return !editor->picture->making_picture(); });
                    editor->title_box->SetValue("Round Headlight");
                    editor->EndModal(wxID_OK);
                    stayed_open = editor->IsModal() && !editor->picture->new_picture().empty();
                    if (!editor->IsModal())
                        return;
                    editor->title_box->SetValue("Square Headlight");
                    editor->EndModal(wxID_OK);
                    if (editor->IsModal())
                        editor->EndModal(wxID_CANCEL);
                });
            }
            return wxID_NONE;
        }
        void Exit(wxDialog*) override {}
    } answers;
    answers.photo = photo;
    m.pick = "&Edit...";
    m.select("Headlight (Copy)");
    m.key(m.list(), WXK_MENU);
    ASSERT_TRUE(testing_support::wait_for_background_outcomes());
    pump_events();
    EXPECT_EQ(answers.boxes, (std::vector<std::string>{"Message: Part with same title and group already exists."}));
    EXPECT_TRUE(answers.stayed_open);
    const part* renamed = m.in_catalogue("Square Headlight", parts);
    ASSERT_NE(renamed, nullptr);
    wxImage stored;
    ASSERT_TRUE(stored.LoadFile(renamed->image_file(), wxBITMAP_TYPE_BMP));
    EXPECT_EQ(stored.GetBlue(5, 5), 240);
}

// The editor's OK passed its check, and as its loop ends another template
// takes the title and group the edit gives (a refused save's roll-back puts
// a template back from the save queue's thread at any moment): the edit is
// not stored beside it under the same title and group, and the seller is told
// it was not kept. A row per editor of the parts page.
TEST(PartsMenu, ATitleAndGroupTakenAsTheEditorClosesIsToldNotStoredTwice)
{
    struct editor_row {
        const char* name;
        std::vector<std::string> selected;   // the titles selected; none for "&Add"
        const char* entry;
        // What the seller types in the editor; the title and group the edit
        // gives, which the bystander takes as the loop ends.
        std::function<void(editpartdlg&)> type;
        std::function<std::pair<wxString, wxString>(const wxString& group)> taken;
    };
    const editor_row rows[] = {
        {"\"&Edit...\" of one template", {"Headlight (Copy)"}, "&Edit...",
         [](editpartdlg& e) { e.title_box->SetValue("Fog Lamp"); },
         [](const wxString& group) { return std::pair<wxString, wxString>("Fog Lamp", group); }},
        {"\"&Edit...\" of two templates", {"Headlight (Copy)", "Tail Lamp"}, "&Edit...",
         [](editpartdlg& e) { e.group_box->SetValue("Frame"); },
         [](const wxString&) { return std::pair<wxString, wxString>("Tail Lamp", "Frame"); }},
        // The new template as the editor returns it untouched.
        {"\"&Add\"", {}, "&Add", nullptr,
         [](const wxString&) { return std::pair<wxString, wxString>(new_part_template().title,
                                                                     new_part_template().group); }},
    };
    for (const editor_row& row : rows) {
        SCOPED_TRACE(row.name);
        menus_env m;
        part other;
        ASSERT_TRUE(m.headlight_copy_beside([](part& p) { p.title = "Tail Lamp"; }, other));
        const wxString group = other.group;
        part bystander = other;
        bystander.record = part::new_record();
        bystander.title = "Side Lamp";
        get_parts(false)->push_back(bystander);
        m.frame->show_parts();
        pump_events();

        struct taken_as_it_closes : wxModalDialogHook {
            std::vector<std::string> boxes;
            std::function<void(editpartdlg&)> type;
            std::function<void()> take;
            taken_as_it_closes() { Register(); }
            ~taken_as_it_closes() override { Unregister(); }
            int Enter(wxDialog* d) override
            {
                if (auto* box = dynamic_cast<wxMessageDialog*>(d)) {
                    boxes.push_back((box->GetTitle() + ": " + box->GetMessage()).utf8_string());
                    return wxID_OK;
                }
                if (auto* editor = dynamic_cast<editpartdlg*>(d)) {
                    if (!type) {
                        // OK at once: the check passed against the list of the
                        // moment, which changes before the entry goes on.
                        take();
                        return wxID_OK;
                    }
                    wxTheApp->CallAfter([this, editor] {
                        type(*editor);
                        editor->EndModal(wxID_OK);
                        if (editor->IsModal())
                            editor->EndModal(wxID_CANCEL);
                    });
                }
                return wxID_NONE;
            }
            void Exit(wxDialog* d) override
            {
                if (dynamic_cast<editpartdlg*>(d))
                    take();
            }
        } answers;
        answers.type = row.type;
        const auto [title, taken_group] = row.taken(group);
        const std::uint64_t record = bystander.record;
        answers.take = [record, title = title, taken_group = taken_group] {
            parts_ref parts = get_parts(false);
            for (part& p : *parts)
                if (p.record == record) {
                    p.title = title;
                    p.group = taken_group;
                }
        };
        m.pick = row.entry;
        m.list()->Select(-1, false);
        for (long r = 0; r < m.list()->GetItemCount(); ++r)
            for (const std::string& t : row.selected)
                if (m.list()->GetItemText(r).utf8_string() == t)
                    m.list()->Select(r, true);
        m.key(m.list(), WXK_MENU);
        ASSERT_TRUE(testing_support::wait_for_background_outcomes());
        pump_events();

        const std::vector<part> parts = m.catalogue();
        const auto sharing = std::count_if(parts.begin(), parts.end(), [&](const part& p) {
            return !p.builtin && p.title == title && p.group == taken_group;
        });
        EXPECT_EQ(sharing, 1) << "templates of title \"" << title.utf8_string() << "\" and group \""
                              << taken_group.utf8_string() << "\"";
        std::vector<std::string> told;
        for (const std::string& text : answers.boxes)
            if (text.find("not saved") != std::string::npos || text.find("not changed") != std::string::npos)
                told.push_back(text);
        EXPECT_EQ(told.size(), 1u) << "the edit not kept was not told; boxes: " << answers.boxes.size();
    }
}

namespace {

// The conditions page in view lists no row of this text (it was built again
// after a change of the list).
bool conditions_list_without(const mainframe& frame, const char* text)
{
    checklist* list = conditions_list_of(frame);
    if (!list)
        return false;
    for (unsigned n = 0; n < list->GetCount(); ++n)
        if (list->GetString(n) == text)
            return false;
    return true;
}

}

TEST(TagListMenu, BuiltInConditionHidesAndTheHeaderRowOffersOnlyAdd)
{
    menus_env m;
    {
        parts_ref parts = get_parts(false);
        for (const part& p : *parts)
            if (p.title == "Fuel Tank")
                edit_session(*m.frame)->chosen_part = p;
    }
    // No category: eBay's aspects, which the program keeps once asked for,
    // are not asked for here.
    edit_session(*m.frame)->chosen_part->category.clear();
    m.frame->show_conditions(true);
    ASSERT_TRUE(wait_conditions_loaded(*m.frame));
    pump_events();
    checklist* conditions = conditions_list_of(*m.frame);
    ASSERT_NE(conditions, nullptr);
    unsigned good = conditions->GetCount();
    for (unsigned n = 0; n < conditions->GetCount(); ++n)
        if (conditions->GetString(n) == "Good")
            good = n;
    ASSERT_LT(good, conditions->GetCount());

    // From the keyboard the current row counts.
    conditions->SetSelection(static_cast<int>(good));
    m.pick = "&Hide";
    m.key(conditions, WXK_MENU);
    EXPECT_EQ(m.offered.back(), (std::vector<wxString>{"&Add", "&Hide"}));
    // The list is posted off the GUI thread.
    ASSERT_TRUE(wait_until([&] {
        const auto saved = m.env.standin.server().received("/conditions.json");
        return std::count_if(saved.begin(), saved.end(), [](const auto& r) { return r.method == "POST"; }) == 1;
    }));
    ASSERT_TRUE(wait_until([] {
        const std::vector<tag> stored = get_conditions();
        return std::any_of(stored.begin(), stored.end(), [](const tag& t) { return t.title == "Good" && t.hidden; });
    }));
    pump_events();
    const std::vector<tag> now = get_conditions();
    auto entry = std::find_if(now.begin(), now.end(), [](const tag& t) { return t.title == "Good"; });
    ASSERT_NE(entry, now.end());
    EXPECT_TRUE(entry->hidden);
    // The page is built again, once the server holds the list, without the
    // hidden entry.
    EXPECT_TRUE(wait_until([&] { return conditions_list_without(*m.frame, "Good"); }));

    // Below the rows (no row) only "&Add".
    m.pick.clear();
    m.right_click(conditions_list_of(*m.frame), wxPoint(5, 5000));
    EXPECT_EQ(m.offered.back(), (std::vector<wxString>{"&Add"}));
}

TEST(ModelMenu, HideFromTheYearTilesMenuSavesTheModelsAndBuildsTheTilesAgain)
{
    menus_env m;
    model cbr;
    for (const model& each : testing_support::off_gui_thread(get_models))
        if (each.title == "Honda CBR600RR")
            cbr = each;
    ASSERT_FALSE(cbr.make.empty());
    edit_session(*m.frame)->set_current_model(model());
    edit_session(*m.frame)->vehicle.make = "Honda";
    const tile_pick text{wxString::FromUTF8(cbr.models_text()), std::nullopt};
    model_list_page::on_model_tile(m.frame->context(), &text);
    pump_events();

    const auto year_tiles = [&] {
        std::vector<tilewindow*> out;
        if (wxWindow* page = m.frame->page_in_view())
            for (wxWindow* child : page->GetChildren())
                if (auto* t = dynamic_cast<tilewindow*>(child); t && t->GetLabel() == cbr.years_text())
                    out.push_back(t);
        return out;
    };
    ASSERT_EQ(year_tiles().size(), 1u);
    m.env.standin.server().clear_received();

    // The Menu key on the tile asks for its menu; nothing chosen, nothing changes.
    m.key(year_tiles()[0], WXK_MENU);
    // The menu shows once the models are at hand (fetched off the GUI thread).
    ASSERT_TRUE(wait_until([&] { return m.offered.size() == 1u; }));
    EXPECT_EQ(m.offered[0], (std::vector<wxString>{"&Edit", "&Hide"}));   // built-in: no "&Delete"

    m.pick = "&Hide";
    m.right_click(year_tiles()[0]);
    ASSERT_TRUE(wait_until([&] { return m.offered.size() == 2u; }));
    EXPECT_TRUE(wait_until([&] { return year_tiles().empty(); }));
    const auto models = get_models();
    const model* hidden = find_model(models, cbr.hash());
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(hidden->hidden);
    ASSERT_TRUE(wait_until([&] { return !m.env.standin.server().received("/models.json").empty(); }));
}

// A change of the models whose save the server refuses while the seller has
// another model's editor open: the models go back to what the server holds,
// and the edit confirmed then is saved onto them. The save is not built on
// the models as they were when the editor opened: the server never gets the
// change it refused and the seller saw undone.
TEST(ModelMenu, AnEditorsSaveIsNotBuiltOnAChangeRefusedWhileItWasOpen)
{
    menus_env m;
    const std::vector<model> stored = testing_support::off_gui_thread([] { return get_models(); });
    ASSERT_GE(stored.size(), 2u);
    const model edited_one = stored[0];
    const model refused_one = stored[1];

    // The change of the second model is held, then refused.
    testing_support::stalled_server refusing(m.env.standin.base_url());
    write_registry_string(wxString::FromUTF8(refusing.base_url()), "Server URL");
    refusing.hold("/models.json", "denied", "text/plain");
    std::vector<model> changed = stored;
    changed[1].hidden = !changed[1].hidden;
    save_models(changed, true);
    ASSERT_TRUE(wait_until([&] { return refusing.waiting() == 1; }));

    struct edit_while_refused : wxModalDialogHook {
        std::function<void()> meanwhile;
        edit_while_refused() { Register(); }
        ~edit_while_refused() override { Unregister(); }
        int Enter(wxDialog* d) override
        {
            if (dynamic_cast<wxMessageDialog*>(d))
                return wxID_OK;
            auto* editor = dynamic_cast<editmodel*>(d);
            if (!editor)
                return wxID_NONE;
            wxTheApp->CallAfter([this, editor] {
                meanwhile();
                editor->search_box->ChangeValue("edited while refused");
                testing_support::press(*editor, wxID_OK);
                if (editor->IsModal())
                    editor->EndModal(wxID_CANCEL);
            });
            return wxID_NONE;
        }
        void Exit(wxDialog*) override {}
    } driver;
    driver.meanwhile = [&] {
        // Later saves reach the stand-in, which takes them.
        write_registry_string(wxString::FromUTF8(m.env.standin.base_url()), "Server URL");
        refusing.release();
        EXPECT_TRUE(wait_until([&] {
            const std::vector<model> now = testing_support::off_gui_thread([] { return get_models(); });
            return now.size() == stored.size() && now[1].hidden == refused_one.hidden &&
                   platform::background_work_idle();
        })) << "the refused change is undone";
    };
    run_model_entry(m.frame->context(), edited_one.hash(), model_menu_entry::edit);
    pump_events();
    ASSERT_TRUE(wait_until([] { return platform::background_work_idle(); }));

    // What the server holds now.
    reset_database();
    const std::vector<model> held = testing_support::off_gui_thread([] { return get_models(); });
    const model* now_edited = find_model(held, edited_one.hash());
    ASSERT_NE(now_edited, nullptr);
    EXPECT_EQ(now_edited->keywords, "edited while refused") << "the edit reached the server";
    const model* now_refused = find_model(held, refused_one.hash());
    ASSERT_NE(now_refused, nullptr);
    EXPECT_EQ(now_refused->hidden, refused_one.hidden)
        << "the server holds the change it refused: model " << refused_one.models_text() << " is "
        << (now_refused->hidden ? "hidden" : "shown") << " there, while the seller was told it was not saved";
}

// The tiles of a model's lines and of its submodels carry the model menu too;
// they name no model, so asking for it shows nothing and the page stays.
TEST(ModelMenu, ModelLineAndSubmodelTilesAskForTheMenuAndFindNoModel)
{
    menus_env m;
    model two_lines;
    two_lines.make = "Honda";
    two_lines.ranges = {{"CBR600RR", "ABS", 2007, 2012}, {"CBR600RR", "--", 2007, 2012}, {"CBR1000RR", "", 2008, 2011}};
    edit_session(*m.frame)->set_current_model(two_lines);
    const page_context ctx = m.frame->context();
    const auto tiles_of_page = [&] { return tiles_in_view(*m.frame); };
    const auto named_tiles_have_menus = [&](const std::vector<wxString>& names) {
        for (tilewindow* t : tiles_of_page()) {
            const bool named = std::find(names.begin(), names.end(), t->GetLabel()) != names.end();
            EXPECT_EQ(t->has_menu(), named) << t->GetLabel();
            if (!named)
                continue;
            const testing_support::page_seen page(m.frame->page_in_view());
            m.right_click(t);
            m.key(t, WXK_MENU);
            EXPECT_TRUE(m.offered.empty()) << t->GetLabel();
            EXPECT_TRUE(page.in_view(*m.frame));
        }
    };

    model_list_page::on_model_years(ctx);   // two model lines: their names
    pump_events();
    ASSERT_EQ(tiles_of_page().size(), 3u);   // two names and the "Add New..." tile
    named_tiles_have_menus({"CBR1000RR", "CBR600RR"});

    const tile_pick line{"CBR600RR", std::nullopt};
    model_list_page::on_range_name(ctx, &line);   // a line of two submodels
    pump_events();
    ASSERT_EQ(tiles_of_page().size(), 3u);
    named_tiles_have_menus({"ABS", "All Submodels"});
}

TEST(MenuCommands, RelistTakesTheRecordsPartVehicleAndPictures)
{
    menus_env m;
    write_headlight_record();
    const std::string key = "History\\1700000000";
    write_registry_string(key, "/photos/a.jpg;/photos/b\\;c.jpg", "images");

    edit_session(*m.frame)->set_current_model(model());
    relist_from_history(*m.frame, "1700000000");
    ASSERT_TRUE(wait_until([&] { return m.frame->kind() == page_kind::listing; }));
    EXPECT_EQ(m.frame->current_session().chosen_part.value().title, "Headlight");
    EXPECT_EQ(m.frame->current_session().vehicle.title, "Honda CBR600RR");
    ASSERT_EQ(m.frame->current_session().vehicle.ranges.size(), 1u);
    EXPECT_EQ(m.frame->current_session().vehicle.ranges[0].submodel, "ABS");
    EXPECT_EQ(m.frame->current_session().range, range_index(0));
    EXPECT_EQ(m.frame->current_session().pictures, (std::vector<wxString>{"/photos/a.jpg", "/photos/b;c.jpg"}));
    EXPECT_EQ(m.frame->kind(), page_kind::listing);
    // The form took the record's money (before the page's own research answers).
    auto* page = dynamic_cast<listing_page*>(m.frame->page_in_view());
    ASSERT_TRUE(page && page->form());
    wxTextCtrl* bin = page->form()->buy_it_now_box();
    EXPECT_EQ((bin ? bin : page->form()->price_box())->GetValue(), "19.99");

    // A part and a vehicle no longer in the catalogue leave the listing's as they were.
    // The page in view, which holds the seller's work (a price typed; the
    // record's pictures do not exist here and go as their copies fail), goes
    // only after the seller said Yes.
    (bin ? bin : page->form()->price_box())->SetValue("21.50");
    write_registry_string(key, "Gone", "part");
    write_registry_string(key, "1999", "years");
    testing_support::question_answers questions;
    questions.answers = {wxID_YES};
    relist_from_history(*m.frame, "1700000000");
    EXPECT_EQ(questions.asked, std::vector<std::string>{"Discard the changes to this listing?"});
    EXPECT_EQ(m.frame->current_session().chosen_part.value().title, "Headlight");
    EXPECT_EQ(m.frame->current_session().vehicle.ranges[0].submodel, "ABS");
    EXPECT_EQ(m.frame->kind(), page_kind::listing);
}

TEST(MenuCommands, ChangingSalvagedeskInSettingsLogsOutEvenOnCancel)
{
    menus_env m;
    write_registry_string("seller", "eBay user");
    struct answer : wxModalDialogHook {
        std::vector<std::string> seen;
        answer() { Register(); }
        ~answer() override { Unregister(); }
        int Enter(wxDialog* dialog) override
        {
            std::string text = dialog->GetTitle().utf8_string();
            if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog))
                text += ": " + box->GetMessage().utf8_string();
            seen.push_back(text);
            if (dialog->GetTitle() == "Settings") {
                write_registry_dword("Use Salvagedesk", 1);
                return wxID_CANCEL;
            }
            return wxID_OK;
        }
        void Exit(wxDialog*) override {}
    } dialogs;

    // Unchanged: nothing more.
    write_registry_dword("Use Salvagedesk", 1);
    m.command("File", "Settings");
    EXPECT_EQ(dialogs.seen, (std::vector<std::string>{"Settings"}));
    EXPECT_TRUE(m.frame);

    write_registry_dword("Use Salvagedesk", 0);
    m.command("File", "Settings");
    EXPECT_EQ(dialogs.seen, (std::vector<std::string>{"Settings", "Settings",
                                                       "Message: Salvagedesk option changed. You will be logged out."}));
    EXPECT_EQ(read_registry_string("eBay user"), "");
    EXPECT_TRUE(wait_until([&] { return !m.frame; }));
}

TEST(TagListMenu, TheUsersOwnConditionIsDeletedByMouse)
{
    menus_env m;
    edit_session(*m.frame)->chosen_part.emplace().title = "Headlight";
    m.frame->show_conditions(true);
    // Its rows come in off the GUI thread and move the lists about.
    ASSERT_TRUE(wait_conditions_loaded(*m.frame));
    pump_events();
    checklist* conditions = conditions_list_of(*m.frame);
    ASSERT_NE(conditions, nullptr);
    int rebuilt = -1;
    for (unsigned n = 0; n < conditions->GetCount(); ++n)
        if (conditions->GetString(n) == "Rebuilt")
            rebuilt = static_cast<int>(n);
    ASSERT_GE(rebuilt, 0);
    conditions->ScrollToRow(rebuilt);
    pump_events();
    const wxRect row = conditions->GetItemRect(rebuilt);
    ASSERT_FALSE(row.IsEmpty());
    // The row under the mouse counts, whatever row is current.
    conditions->SetSelection(0);
    m.pick = "&Delete";
    m.right_click(conditions, row.GetPosition() + wxPoint(4, 4));
    EXPECT_EQ(m.offered.back(), (std::vector<wxString>{"&Add", "&Edit", "&Delete"}));
    // The list is posted off the GUI thread; the page follows.
    EXPECT_TRUE(wait_until([] {
        const std::vector<tag> now = get_conditions();
        return std::none_of(now.begin(), now.end(), [](const tag& t) { return t.title == "Rebuilt"; });
    }));
    EXPECT_TRUE(wait_until([&] { return conditions_list_without(*m.frame, "Rebuilt"); }));
}

TEST(MenuCommands, ResetBuildsThePartsPageAgainWhenItIsInView)
{
    menus_env m;
    m.frame->show_parts();
    pump_events();
    wxWeakRef<icon_grid> before(m.list());
    ASSERT_TRUE(before);
    box_recorder dialogs;
    m.command("File", "Reset");
    EXPECT_FALSE(before);
    EXPECT_NE(m.list(), nullptr);
    EXPECT_EQ(m.frame->kind(), page_kind::parts);
}

// A seller whose catalogue holds no template or no model yet adds the first
// one: the empty list read from the server is the list, so the add neither
// downloads it again nor sends a request on the GUI thread (which the
// program refuses). A row per list, each added through its own editor.
TEST(CatalogueEditors, TheFirstTemplateOrModelOfAnEmptyCatalogueIsAddedWithoutAskingTheServerAgain)
{
    struct row {
        const char* what;
        const char* path;   // the list's download
        // Adds one through the seller's road, the editor answered with OK.
        std::function<void(menus_env&)> add;
        std::function<size_t()> count;   // in the list as the program has it
    };
    const row rows[] = {
        {"the first template, through the parts page's \"&Add\"", "/parts.json",
         [](menus_env& m) {
             m.frame->show_parts();
             pump_events();
             m.pick = "&Add";
             m.list()->Select(-1, false);
             m.key(m.list(), WXK_MENU);
             pump_events();
         },
         [] { return get_parts(false)->size(); }},
        {"the first model, through the \"Add New...\" tile", "/models.json",
         [](menus_env& m) { (void)model_list_page::add_model(m.frame->context()); },
         [] { return get_models().size(); }},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        menus_env m;
        menus_env::clean();
        m.env.standin.server().script("GET", r.path, {200, "[]", "application/json", {}, -1});
        const auto at_hand = [&] {
            return r.path == std::string("/parts.json") ? parts_at_hand().has_value() : models_at_hand().has_value();
        };
        // The program's read of the list, as its pages make it; a catalogue
        // reset forgets the list read, which is then downloaded anew.
        const auto read = [] {
            testing_support::off_gui_thread([] {
                (void)get_parts(false);
                (void)get_models();
            });
        };
        read();
        ASSERT_TRUE(at_hand()) << "an empty list read is the list at hand";
        reset_database();
        EXPECT_FALSE(at_hand()) << "after a reset";
        read();
        ASSERT_TRUE(at_hand());
        const auto asked = [&] {
            size_t n = 0;
            for (const auto& q : m.env.standin.server().received())
                n += q.method == "GET" && q.path == r.path;
            return n;
        };
        const size_t before = asked();

        struct ok_to_editors : wxModalDialogHook {
            std::vector<std::string> boxes;
            ok_to_editors() { Register(); }
            ~ok_to_editors() override { Unregister(); }
            int Enter(wxDialog* d) override
            {
                if (auto* box = dynamic_cast<wxMessageDialog*>(d)) {
                    boxes.push_back((box->GetTitle() + ": " + box->GetMessage()).utf8_string());
                    return wxID_OK;
                }
                return dynamic_cast<editpartdlg*>(d) || dynamic_cast<editmodel*>(d) ? wxID_OK : wxID_NONE;
            }
            void Exit(wxDialog*) override {}
        } answers;
        r.add(m);
        ASSERT_TRUE(testing_support::wait_for_background_outcomes());
        pump_events();
        EXPECT_TRUE(answers.boxes.empty()) << answers.boxes.front();
        EXPECT_EQ(r.count(), 1u);
        EXPECT_EQ(asked(), before) << "the list was downloaded again";
    }
}
