#include "settings/inventorytags.h"

#include "core/resources.h"
#include "core/settings.h"
#include "ebay/listingcalls.h"
#include "platform/httprequest.h"
#include "platform/picturedecode.h"
#include "platform/picturereply.h"
#include "platform/weblinks.h"
#include "platform/labelfile.h"
#include "platform/labelprinters.h"
#include "platform/notices.h"
#include "platform/offthread.h"
#include "platform/outages.h"
#include "platform/programfolder.h"
#include "settings/labelprompts.h"

#include <wx/log.h>
#include <wx/mstream.h>

#include <charconv>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <stdexcept>

namespace {

// Prints the selected layouts; stops at the first failure or when there is
// no label printer (false).
bool print_layouts(label::printing_system& printers, int files, const std::map<std::string, wxString>& values,
                   const std::string* picture_png)
{
    for (int n = 0; n < 5; ++n) {
        if (!(files & (1 << n)))
            continue;
        label::document tag = label::document::open(label_template_path(n).utf8_string());
        const std::vector<std::string> names = tag.object_names();
        for (const std::string& name : names) {
            if (name == "GRAPHIC" && picture_png) {
                tag.set_picture(name, *picture_png);
                continue;
            }
            const auto value = values.find(name);
            if (value != values.end())
                tag.set_text(name, value->second.utf8_string());
        }
        const std::vector<label::destination> found = printers.label_printers();
        if (found.empty())
            return false;
        printers.print(tag, found.front());
    }
    return true;
}

struct web_address {
    bool secure = false;
    std::string host;
    int port = 80;
    std::string path;
};

// Splits an http(s) address into host, port and path; the query and the
// fragment are dropped.
web_address split_address(const std::string& url)
{
    web_address a;
    const size_t scheme_end = url.find("://");
    a.secure = wxString::FromUTF8(url.substr(0, scheme_end)).Lower() == "https";
    a.port = a.secure ? 443 : 80;
    const size_t host_start = scheme_end + 3;
    const size_t path_start = url.find_first_of("/?#", host_start);
    std::string authority = url.substr(host_start, path_start == std::string::npos ? std::string::npos
                                                                                    : path_start - host_start);
    const size_t host_end = authority.starts_with('[') ? authority.find(']') : 0;
    if (const size_t colon = authority.find(':', host_end == std::string::npos ? 0 : host_end);
        colon != std::string::npos) {
        const std::string_view digits = std::string_view(authority).substr(colon + 1);
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), a.port);
        if (ec != std::errc() || end != digits.data() + digits.size() || a.port <= 0 || a.port > 65535)
            throw std::runtime_error("the picture address " + url + " has no valid port.");
        authority.resize(colon);
    }
    a.host = authority;
    if (path_start != std::string::npos && url[path_start] == '/') {
        const size_t end = url.find_first_of("?#", path_start);
        a.path = url.substr(path_start, end == std::string::npos ? std::string::npos : end - path_start);
    }
    if (a.path.empty())
        a.path = "/";
    return a;
}

platform::picture_reading label_reading()
{
    platform::picture_reading how;
    how.fit = wxSize(label_picture_side, label_picture_side);
    // A picture cut short leaves the tag without one, never printed grey.
    how.whole = true;
    return how;
}

// The picture at that address; an invalid image when the reply is not a
// whole picture. A transfer failure throws, in the seller's words.
wxImage fetch_picture(const std::string& url)
{
    const web_address a = split_address(url);
    HttpRequest request(a.host, a.path, true);
    request.secure = a.secure;
    request.port = a.port;
    request.quiet = true;
    platform::expect_picture(request, platform::ebay_picture_formats);
    std::string bytes;
    try {
        bytes = request.send();
    } catch (const platform::reply_error&) {
        return wxImage();
    } catch (const std::exception&) {
        throw std::runtime_error("its picture could not be downloaded from " + url + ".");
    }
    return platform::decode_picture_bytes(bytes, label_reading());
}

}

wxString label_template_path(int n)
{
    const std::string folder = platform::program_folder();
    if (n == 0)
        return wxString::FromUTF8(folder + "/custom.label");
    return wxString::FromUTF8(folder + "/template" + std::to_string(n - 1) + ".label");
}

wxString printer_alert_text()
{
    return "Partwright cannot reach the printing system, so no label was printed.\n"
           "The printing system CUPS is not running or not installed on this computer.\n"
           "1. Install it, if it is missing: sudo apt install cups\n"
           "2. Start it, and have it start with the computer: sudo systemctl enable --now cups\n"
           "3. Add the label printer in the printer settings (Dymo printers need the package "
           "printer-driver-dymo).\n"
           "Then print the tag again (a listed item's tag: Tools > History, Reprint).";
}

wxImage load_label_picture(const wxString& path)
{
    return platform::decode_picture(path.utf8_string(), label_reading());
}

std::string label_picture_png(const wxImage& picture)
{
    if (!picture.IsOk())
        return {};
    wxImage scaled = picture;
    const int side = std::max(picture.GetWidth(), picture.GetHeight());
    if (side > label_picture_side) {
        const double scale = double(label_picture_side) / side;
        scaled = picture.Scale(std::max(1, int(picture.GetWidth() * scale)), std::max(1, int(picture.GetHeight() * scale)),
                               wxIMAGE_QUALITY_HIGH);
    }
    ensure_png_handler();
    wxMemoryOutputStream out;
    if (!scaled.SaveFile(out, wxBITMAP_TYPE_PNG))
        return {};
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

namespace {

// How printing one tag ended: why it was not printed (empty: it was, or no
// layout is chosen) and the caption of its message, or that the printing
// system cannot be reached.
struct tag_printing {
    std::string text;
    std::string caption = "Message";
    bool no_printing_system = false;
};

tag_printing print_tag_layouts(const inventory_tag& tag, const label_prompts& prompts)
{
    tag_printing out;
    try {
        const int options = setting::inventory_options.get();
        if ((options & 1) && is_http_address(tag.url))
            prompts.open_page(tag.url);
        const int files = (options >> 1) & 0x1f;
        if (!files)
            return out;
        std::unique_ptr<label::printing_system> printers;
        try {
            printers = label::connect_printing_system();
        } catch (const label::unavailable&) {
            out.no_printing_system = true;
            return out;
        }
        const std::map<std::string, wxString> values = {
            {"ITEM_NUMBER", tag.item},
            {"CUSTOM_LABEL", tag.label},
            {"TITLE", tag.title},
            {"STOCK_NUMBER", tag.stock_number},
            {"MPN", tag.mpn},
            {"PRICE", tag.price},
            {"BRAND", tag.brand},
            {"MAKE", tag.make},
            {"MODEL", tag.model},
            {"YEAR", tag.year},
            {"BATCH_NAME", tag.batch_name},
            {"STOCK_LOCATION", tag.stock_location},
            {"MILEAGE", tag.mileage},
            {"PART_TYPE", tag.part_type},
        };
        // A picture that failed to load still counts as given: its bytes
        // are empty and the label's picture stays blank.
        std::string png;
        if (tag.picture)
            png = label_picture_png(*tag.picture);
        if (!print_layouts(*printers, files, values, tag.picture ? &png : nullptr))
            out.text = "No label printers found.";
    } catch (const label::error& e) {
        out.text = e.description();
        out.caption = e.caption();
    } catch (const std::exception& e) {
        out.text = e.what();
    }
    return out;
}

}

void print_inventory_tag(const inventory_tag& tag)
{
    const label_prompts prompts = get_label_prompts();
    const tag_printing printed = print_tag_layouts(tag, prompts);
    if (printed.no_printing_system) {
        if (setting::printer_alert.on() && prompts.printer_alert(printer_alert_text(), true))
            setting::printer_alert.set(0);
    } else if (!printed.text.empty()) {
        prompts.message(wxString::FromUTF8(printed.text), wxString::FromUTF8(printed.caption));
    }
}

namespace {

// The tag of the item as eBay has it; throws why it could not be read. A
// picture that could not be had is said in `picture_problem`, and the tag
// goes without.
inventory_tag item_tag_from_ebay(const std::string& number, std::string& picture_problem)
{
    if (number.size() < 4)
        throw std::runtime_error("the item number \"" + number + "\" is too short.");
    inventory_tag tag;
    ebay::item it;
    it.item_id = number;
    ebay::get_item(get_ebay_access_token().utf8_string(), it);
    tag.title = wxString::FromUTF8(it.title);
    tag.url = wxString::FromUTF8(it.view_url);
    tag.label = wxString::FromUTF8(it.sku);
    if (!it.pictures.empty()) {
        const std::string& address = it.pictures.front();
        wxImage fetched;
        if (is_http_address(wxString::FromUTF8(address)))
            fetched = fetch_picture(address);
        if (fetched.IsOk())
            tag.picture = fetched;
        else
            picture_problem = "Failed to download image from " + address;
    }
    tag.item = wxString::FromUTF8(number);
    tag.stock_number = wxString::FromUTF8(number.substr(number.size() - 4));
    return tag;
}

// "1, 2 and 3".
std::string numbers_text(const std::vector<std::string>& numbers)
{
    std::string text;
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0)
            text += i + 1 == numbers.size() ? " and " : ", ";
        text += numbers[i];
    }
    return text;
}

}

namespace {

// "The tag of item 1 was" / "The tags of items 1, 2 and 3 were" not printed.
std::string not_printed_text(const std::vector<std::string>& numbers)
{
    return (numbers.size() == 1 ? "The tag of item " : "The tags of items ") + numbers_text(numbers) +
           (numbers.size() == 1 ? " was" : " were") + " not printed.";
}

void add_line(std::string& text, const std::string& line)
{
    // The same reason for several tags is said once.
    if (line.empty() || ("\n" + text + "\n").find("\n" + line + "\n") != std::string::npos)
        return;
    text += (text.empty() ? "" : "\n") + line;
}

}

item_tags_report print_item_tags(const std::vector<std::string>& numbers, std::string& not_printed)
{
    const label_prompts prompts = get_label_prompts();
    std::vector<std::string> failed;   // the numbers whose tags were not printed
    std::string said;                  // why, one line for each
    bool fetch_failed = false;
    for (size_t i = 0; i < numbers.size(); ++i) {
        const std::string& number = numbers[i];
        std::string picture_problem;
        inventory_tag tag;
        try {
            tag = item_tag_from_ebay(number, picture_problem);
        } catch (const platform::unreachable_error&) {
            // eBay cannot be reached: the rest are not tried; the press's one
            // word (the outage's) names every tag not printed.
            failed.insert(failed.end(), numbers.begin() + static_cast<std::ptrdiff_t>(i), numbers.end());
            not_printed = not_printed_text(failed);
            throw;
        } catch (const std::exception& e) {
            failed.push_back(number);
            add_line(said, std::string("Failed to fetch item:") + e.what());
            fetch_failed = true;
            continue;
        }
        add_line(said, picture_problem);
        const tag_printing printed = print_tag_layouts(tag, prompts);
        if (printed.no_printing_system) {
            failed.push_back(number);
            add_line(said, setting::printer_alert.on() ? printer_alert_text().ToStdString(wxConvUTF8)
                                                       : "Partwright cannot reach the printing system.");
        } else if (!printed.text.empty()) {
            failed.push_back(number);
            add_line(said, printed.text);
        }
    }
    item_tags_report report;
    if (!failed.empty())
        add_line(said, not_printed_text(failed));
    report.text = said;
    report.caption = fetch_failed ? "Partwright" : "Message";
    return report;
}

void print_item_tag(const std::string& number)
{
    std::string not_printed;
    const item_tags_report report = print_item_tags({number}, not_printed);
    if (!report.text.empty())
        get_label_prompts().message(wxString::FromUTF8(report.text), wxString::FromUTF8(report.caption));
}

void print_item_tags_later(wxWindow* owner, std::vector<std::string> items,
                           std::function<void(const std::string& said)> tell)
{
    // The numbers whose tags an outage of eBay left unprinted, for the press's
    // one word.
    auto not_printed = std::make_shared<std::string>();
    // The printing is the program's, not the dialog's: what it came to is
    // told also once the dialog that asked has closed, `tell` only while
    // that dialog is open, one line instead when it has gone.
    const platform::window_link asker(owner);
    platform::run_off_gui_thread<item_tags_report>(
        nullptr, [items = std::move(items), not_printed] { return print_item_tags(items, *not_printed); },
        [tell, asker](item_tags_report& report) {
            if (report.text.empty())
                return;
            if (tell && asker.alive()) {
                tell(report.text);
            } else if (tell) {
                platform::notice line;
                line.kind = platform::notice_kind::notification;
                line.text = report.text;
                line.caption = report.caption;
                line.error_icon = true;
                platform::show_notice(std::move(line));
            } else {
                get_label_prompts().message(wxString::FromUTF8(report.text), wxString::FromUTF8(report.caption));
            }
        },
        [tell, asker, not_printed](const std::string& error) {
            if (!platform::failure_already_told())
                throw std::runtime_error(error);
            if (!tell || !asker.alive()) {
                platform::add_to_press_word(*not_printed);
                return;
            }
            // Told where the seller asked, instead of the outage's box.
            platform::take_press_word();
            tell("eBay cannot be reached: " + *not_printed);
        },
        {.busy_cursor = true});
}

