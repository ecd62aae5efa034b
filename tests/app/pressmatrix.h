#pragma once
// The press matrix's frame, shared by its files (gui_pressmatrix.cpp and
// the rows of the editors' and the listing page's presses): the peers of a
// cell, one of them failing; what the seller saw of one press; a row; and
// the two ways each row is pressed: in an outage (each way a peer fails,
// and a second press in the same outage), and refused or answered with a
// page that is no answer.
#include "app/openframe.h"
#include "support/loopback.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <wx/frame.h>
#include <wx/weakref.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

class editpartdlg;

namespace press_matrix {

// A gateway's own error page: never quoted to the seller (its status line,
// "502 Bad Gateway", is the program's to name).
inline constexpr const char* gateway_page = "<html><body><h1>Proxy Error</h1>upstream gave no answer</body></html>";

// eBay's taxonomy, asked for the category's aspects.
inline constexpr const char* aspects_path = "/commerce/taxonomy/v1/category_tree/100/get_item_aspects_for_category";

inline constexpr const char* trading_ns = "urn:ebay:apis:eBLBaseComponents";

// eBay's words in an answer whose Ack the program does not know: never
// quoted to the seller.
inline constexpr const char* odd_ack_words = "Held for manual review";

// eBay's Trading calls as the presses make them: each call answers well,
// or with the status the cell gives it.
class fake_ebay {
public:
    fake_ebay()
    {
        server_.http().Post("/ws/api.dll", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string call = req.get_header_value("X-EBAY-API-CALL-NAME");
            {
                std::lock_guard lock(mutex_);
                if (auto odd = odd_acks_.find(call); odd != odd_acks_.end()) {
                    res.set_content(odd_ack_reply(call, odd->second), "text/xml");
                    return;
                }
                auto failing = failing_.find(call);
                if (failing != failing_.end()) {
                    res.status = failing->second;
                    res.set_content(gateway_page, "text/html");
                    return;
                }
            }
            res.set_content(good_reply(call, req.body), "text/xml");
        });
        server_.start();
    }
    void fail(const std::string& call, int status)
    {
        std::lock_guard lock(mutex_);
        failing_[call] = status;
    }
    // The call answers well formed, without Errors, but with an Ack that is
    // neither Success nor Warning, and words of eBay's own beside it.
    void answer_with_ack(const std::string& call, const std::string& ack)
    {
        std::lock_guard lock(mutex_);
        odd_acks_[call] = ack;
    }
    std::string base_url() const { return server_.base_url(); }

private:
    static std::string odd_ack_reply(const std::string& call, const std::string& ack)
    {
        return "<" + call + "Response xmlns=\"" + trading_ns + "\"><Ack>" + ack + "</Ack><Message>" +
               odd_ack_words + "</Message></" + call + "Response>";
    }
    static std::string item_id_of(const std::string& body)
    {
        const size_t open = body.find("<ItemID>"), close = body.find("</ItemID>");
        return open == std::string::npos || close == std::string::npos ? "" : body.substr(open + 8, close - open - 8);
    }
    static std::string good_reply(const std::string& call, const std::string& body)
    {
        const std::string head = "<" + call + "Response xmlns=\"" + trading_ns + "\"><Ack>Success</Ack>";
        const std::string tail = "</" + call + "Response>";
        if (call == "AddItem")
            return head + "<ItemID>110000000001</ItemID><Fees></Fees>" + tail;
        if (call == "GetItem") {
            const std::string id = item_id_of(body);
            return head + "<Item><ItemID>" + id + "</ItemID><Title>Front Brake Caliper</Title><SKU>SKU-77</SKU>" +
                   "<ListingDetails><ViewItemURL>https://www.ebay.com/itm/" + id +
                   "</ViewItemURL></ListingDetails><SellingStatus><ListingStatus>Active</ListingStatus>" +
                   "</SellingStatus></Item>" + tail;
        }
        return head + tail;
    }
    testing_support::loopback_server server_;
    std::mutex mutex_;
    std::map<std::string, int> failing_;
    std::map<std::string, std::string> odd_acks_;
};

// What the seller saw of one press.
struct seen {
    std::vector<std::string> boxes;   // message boxes and notices shown as boxes
    std::vector<std::string> lines;   // lines: notifications, a dialog's status line
    size_t words() const { return boxes.size() + lines.size(); }
    std::string all() const
    {
        std::string text;
        for (const std::string& b : boxes)
            text += "[box] " + b + "\n";
        for (const std::string& l : lines)
            text += "[line] " + l + "\n";
        return text;
    }
};

// The cell's world: eBay and the maker's server, one of them failing.
struct press_env {
    testing_support::standin_fixture maker;
    fake_ebay ebay;
    std::string nowhere = testing_support::nowhere();
    // Where the failing peer is: "eBay URL" or "Server URL".
    const char* failing_setting = "eBay URL";
    // What the row's press left beside the boxes and notices.
    std::vector<std::string> own_words;
    // The main window of a row that is pressed in one.
    std::unique_ptr<open_frame> window;
    // The window of an editor made before the press; destroyed with the
    // cell.
    wxWeakRef<wxFrame> frame;
};

// One press of a row: made in `env`, it adds what it showed of its own
// (the upload's questions, a dialog's status line, the label prompts) to
// env.own_words as lines.
struct press_row {
    const char* name;
    // The peer that fails and the call or path that fails.
    bool maker = false;
    const char* call;   // eBay's Trading call, or the maker's path
    std::function<void(press_env&)> press;
    // The call follows another call of the same peer in the press, whose
    // answer ends the outage: only the statuses fail this call alone, and a
    // second press meets a new outage (its word may be a box again).
    bool after_an_answer = false;
    // Words the first press's word names.
    std::vector<std::string> named;
    // How the call fails with a status, when not as eBay's Trading call or
    // the maker's POST: the peer played by the stand-in.
    std::function<void(press_env&, int status)> fail_with = {};
    // Readies the row's world while the peers still answer (a main window).
    std::function<void(press_env&)> prepare = {};
};

inline void PrintTo(const press_row& row, std::ostream* out)
{
    *out << row.name;
}

// eBay played by the stand-in, whose request `method` `path` fails with the
// status.
void fail_on_standin_ebay(press_env& env, const char* method, const char* path, int status);

// The maker's request `method` `path` fails with the status.
std::function<void(press_env&, int)> fail_maker(const char* method, const char* path);

// A window of the editors' own presses, shown like the page they are made
// over; closed once the work of the press came back.
wxFrame* press_frame();
void close_frame(wxFrame* frame);

// The main window, made before the fault and shown once what it loads as it
// starts has come (no press).
void main_window(press_env& env);

// The part editor made while the peers answer (env.frame), and found
// there; its choosers' lists are downloaded when a chooser's button is
// pressed, in the outage.
void part_editor_ready(press_env& env);
editpartdlg* part_editor_of(press_env& env);

// The main window with the parts page of a chosen vehicle in view; with its
// conditions page.
void main_window_with_parts(press_env& env);
void main_window_with_conditions(press_env& env);

// The row pressed twice in each outage: the first press's one word names
// row.named; the second's is one line, never a second box.
void press_in_an_outage(const press_row& row);

// The row pressed once refused outright (400: 500 is out of service, an
// outage), once answered with a page that is no answer (200 with a
// gateway's page): one word each, the failure's own, never a second box
// beside it, never none, and never quoting the page that came instead of
// the answer nor naming its status. A row of eBay's GetItem or ReviseItem is
// pressed once more answered with an Ack the program does not know: one
// word, which quotes neither the Ack nor eBay's words beside it.
void press_refused_or_answered_unreadably(const press_row& row);

std::string row_name(const testing::TestParamInfo<press_row>& info);

}
