#include "listing/relist.h"

#include "core/moneytext.h"
#include "core/settings.h"

#include <wx/arrstr.h>

relist_record read_relist_record(const wxString& key)
{
    const std::string subkey = "History\\" + key.utf8_string();
    const auto text = [&](const char* name) { return read_registry_string(subkey, name); };
    const auto number = [&](const char* name) { return read_registry_dword(subkey, name, 0); };
    relist_record r;
    r.images = text("images");
    r.model = text("model");
    r.years = text("years");
    r.part = text("part");
    r.title = text("title");
    r.description = text("description");
    r.bin_price = number("bin price");
    r.start_price = number("start price");
    r.domestic_rate = number("domestic rate");
    r.international_rate = number("international rate");
    r.best_offer = number("best offer");
    r.quantity = number("quantity");
    r.domestic_flat = number("domestic flat");
    r.international_flat = number("international flat");
    r.depth = number("depth");
    r.length = number("length");
    r.width = number("width");
    r.weight_major = number("weight major");
    r.weight_minor = number("weight minor");
    r.domestic_service = text("domestic service");
    r.international_service = text("international service");
    return r;
}

std::vector<wxString> relist_pictures(const relist_record& record)
{
    std::vector<wxString> paths;
    if (record.images.empty())
        return paths;
    for (const wxString& path : wxSplit(record.images, ';', '\\'))
        if (!path.empty())
            paths.push_back(path);
    return paths;
}

wxString cents_text(int cents)
{
    return wxString::FromUTF8(money_text(cents / 100.0));
}

relist_prices relist_price_texts(const relist_record& record, bool has_buy_it_now_box)
{
    if (has_buy_it_now_box)
        return {cents_text(record.start_price), cents_text(record.bin_price)};
    return {cents_text(record.bin_price), wxString()};
}
