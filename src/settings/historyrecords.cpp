#include "settings/historyrecords.h"

#include "core/settings.h"
#include "core/textutil.h"
#include "platform/settingsstore.h"
#include "settings/inventorytags.h"

#include <wx/image.h>
#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {

const std::string history_root = "History";

std::string record_key(const std::string& key)
{
    return history_root + "\\" + key;
}

}

std::vector<history_row> history_rows(bool errors_only)
{
    std::vector<std::string> keys = platform::reg_subkeys(history_root);
    std::sort(keys.begin(), keys.end());
    std::vector<history_row> rows;
    for (const std::string& key : keys) {
        const std::string record = record_key(key);
        const wxString id = read_registry_string(record, "id");
        if (!id.empty() && errors_only)
            continue;
        rows.push_back({key, id, read_registry_string(record, "title"),
                        first_picture(read_registry_string(record, "images"))});
    }
    return rows;
}

wxString first_picture(const wxString& images)
{
    if (images.empty())
        return {};
    const wxArrayString paths = wxSplit(images, ';', '\\');
    return paths.empty() ? wxString() : paths[0];
}

wxString reprint_price(int bin_cents, int start_cents)
{
    const int cents = std::max(bin_cents, start_cents);
    return wxString::FromUTF8(to_text(float(cents * 0.01)));
}

void reprint_history_record(const std::string& key)
{
    const std::string record = record_key(key);
    auto text = [&](const char* name) { return read_registry_string(record, name); };
    const wxString images = text("images");
    std::optional<wxImage> picture;
    if (!images.empty()) {
        wxLogNull quiet;   // a picture that is gone leaves the tag's picture blank
        picture.emplace();
        picture->LoadFile(first_picture(images), wxBITMAP_TYPE_ANY);
    }
    const wxString price = reprint_price(read_registry_dword(record, "bin price", 0),
                                         read_registry_dword(record, "start price", 0));
    print_inventory_tag(text("id"), text("title"), text("url"), text("label"), picture ? &*picture : nullptr,
                        text("stock number"), {}, price, {}, text("make"), text("model"), {}, {}, {}, {},
                        text("part"));
}

wxString history_record_url(const std::string& key)
{
    return read_registry_string(record_key(key), "url");
}

void delete_history_record(const std::string& key)
{
    if (!key.empty())
        platform::reg_delete_key(record_key(key));
}

long long item_number_in(const wxString& text)
{
    const std::string bytes = text.utf8_string();
    const long long leading = std::strtoll(bytes.c_str(), nullptr, 10);
    if (leading != 0)
        return leading;
    long long largest = 0;
    for (size_t at = 0; at < bytes.size(); ++at)
        largest = std::max(largest, std::strtoll(bytes.c_str() + at, nullptr, 10));
    return largest;
}

std::vector<std::string> item_numbers_in(const wxString& text)
{
    std::vector<std::string> numbers;
    if (text.empty())
        return numbers;
    for (const wxString& part : wxSplit(text, ',', '\\'))
        numbers.push_back(std::to_string(item_number_in(part)));
    return numbers;
}

std::optional<history_listing> read_history_listing(const std::string& key)
{
    const std::string record = record_key(key);
    if (key.empty() || !platform::reg_key_exists(record))
        return std::nullopt;
    auto text = [&](const char* name) { return read_registry_string(record, name); };
    auto number = [&](const char* name) { return read_registry_dword(record, name, 0); };
    history_listing out;
    out.title = text("title");
    out.description = text("description");
    out.part = text("part");
    out.make = text("make");
    out.models = text("model");
    out.years = text("years");
    const wxString images = text("images");
    if (!images.empty())
        for (const wxString& path : wxSplit(images, ';', '\\'))
            out.pictures.push_back(path);
    out.bin_price = number("bin price");
    out.start_price = number("start price");
    out.best_offer = number("best offer") != 0;
    out.quantity = number("quantity");
    out.domestic_flat = number("domestic flat") != 0;
    out.domestic_rate = number("domestic rate");
    out.domestic_service = text("domestic service");
    out.international_flat = number("international flat") != 0;
    out.international_rate = number("international rate");
    out.international_service = text("international service");
    out.depth = number("depth");
    out.length = number("length");
    out.width = number("width");
    out.weight_major = number("weight major");
    out.weight_minor = number("weight minor");
    return out;
}

const part* find_history_part(const std::vector<part>& parts, const history_listing& record)
{
    for (const part& p : parts)
        if (p.title == record.part)
            return &p;
    return nullptr;
}

std::optional<model> find_history_vehicle(const std::vector<model>& models, const history_listing& record)
{
    const std::string models_text = record.models.utf8_string();
    const std::string years = record.years.utf8_string();
    for (const model& m : models) {
        if (m.models_text() != models_text)
            continue;
        for (const modelrange& range : m.ranges) {
            if (range.years_text() == years) {
                model copy = m;
                copy.ranges = {range};
                return copy;
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}
