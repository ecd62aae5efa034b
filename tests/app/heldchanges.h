#pragma once
// The changes at a peer under way outside an upload, each started against a
// held peer: what the program's end and the window's close wait for.
#include "app/wizardsteps.h"
#include "core/model.h"
#include "core/moneytext.h"
#include "core/settings.h"
#include "editors/resetsteps.h"
#include "listing/mpnimagepost.h"
#include "listing/researchmenu.h"
#include "pictures/picturefiles.h"
#include "settings/inventorycheck.h"
#include "support/loopback.h"
#include "support/stalledserver.h"
#include "support/tempsettings.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace held_changes {

// One kind of change: starts it against a held peer, tells how many of its
// requests are held now and whether one reached the peer, and lets the held
// ones go.
struct held_change {
    std::function<void()> start;      // runs on a thread of its own
    std::function<size_t()> waiting;
    std::function<void()> release;
    std::function<bool()> reached;
};

// The donor panel's post of the donor vehicle, held by the server.
inline std::shared_ptr<held_change> donor_vehicle(testing_support::standin_fixture& standin, const std::string&)
{
    auto stalled = std::make_shared<testing_support::stalled_server>(standin.base_url());
    stalled->hold("/updatebike");
    write_registry_string(wxString::FromUTF8(stalled->base_url()), "Server URL");
    auto change = std::make_shared<held_change>();
    change->start = [] {
        donor_fields fields;
        fields.name = "Red CBR";
        fields.year = "2006";
        post_donor_vehicle(fields, donor_numbers_of(fields));
    };
    change->waiting = [stalled] { return stalled->waiting(); };
    change->release = [stalled] { stalled->release(); };
    change->reached = [&standin] { return standin.server().received("/updatebike").size() == 1; };
    return change;
}

// "Enter new price": the revision of the item's price, held by eBay.
inline std::shared_ptr<held_change> new_price(testing_support::standin_fixture& standin, const std::string&)
{
    auto stalled = std::make_shared<testing_support::stalled_server>(standin.base_url());
    stalled->hold("/ws/api.dll");
    set_ebay_access_token("seller-token");
    write_registry_dword("eBay Access Token Expires At", 2000000000);
    write_registry_string(wxString::FromUTF8(stalled->base_url()), "eBay URL");
    auto change = std::make_shared<held_change>();
    change->start = [] { send_price_in_turn("110", money::from_cents(4250), take_price_turn("110")); };
    change->waiting = [stalled] { return stalled->waiting(); };
    change->release = [stalled] { stalled->release(); };
    change->reached = [&standin] { return standin.server().received("/ws/api.dll").size() == 1; };
    return change;
}

// The offer of a listing's first picture to the part numbers' pictures,
// held by the server.
inline std::shared_ptr<held_change> part_number_picture(testing_support::standin_fixture& standin, const std::string& home)
{
    auto stalled = std::make_shared<testing_support::stalled_server>(standin.base_url());
    stalled->hold("/mpn-images/", "ok", "text/plain");
    write_registry_string(wxString::FromUTF8(stalled->base_url()), "Server URL");
    set_ebay_access_token("seller-token");
    write_registry_dword("eBay Access Token Expires At", 2000000000);
    const std::string picture = home + "/first.jpg";
    testing_support::write_file(picture, picture_files::jpeg_bytes(picture_files::quarters(8, 8)));
    auto change = std::make_shared<held_change>();
    change->start = [picture] {
        part fender;
        fender.title = "Front Fender";
        model bike;
        bike.make = "Honda";
        bike.ranges.push_back({"CBR600RR", "", 2003, 2006});
        post_mpn_image(fender, bike, 2005, {wxString::FromUTF8(picture)});
    };
    change->waiting = [stalled] { return stalled->waiting(); };
    change->release = [stalled] { stalled->release(); };
    change->reached = [stalled] { return stalled->arrived() == 1 && stalled->waiting() == 0; };
    return change;
}

// The inventory check's revise of an item's SKU, held by eBay.
inline std::shared_ptr<held_change> sku_revise(testing_support::standin_fixture&, const std::string&)
{
    struct gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
        size_t waiting = 0;
        bool revised = false;
    };
    auto g = std::make_shared<gate>();
    auto change = std::make_shared<held_change>();
    change->start = [g] {
        inventory_ebay ebay;
        ebay.get_item = [](const std::string& number) {
            ebay::item it;
            it.item_id = number;
            it.listing_status = "Active";
            it.sku = "17";
            return it;
        };
        ebay.revise_sku = [g](const std::string&, const std::string&) {
            std::unique_lock lock(g->mutex);
            ++g->waiting;
            g->changed.wait(lock, [&] { return g->open; });
            --g->waiting;
            g->revised = true;
        };
        check_item("110", "#B_1", ebay);
    };
    change->waiting = [g] {
        std::lock_guard lock(g->mutex);
        return g->waiting;
    };
    change->release = [g] {
        {
            std::lock_guard lock(g->mutex);
            g->open = true;
        }
        g->changed.notify_all();
    };
    change->reached = [g] {
        std::lock_guard lock(g->mutex);
        return g->revised;
    };
    return change;
}

// The Reset dialog's "Reset Parts": the server puts the seller's part
// templates back to its defaults, held by the server (the dialog may have
// closed meanwhile: the reset belongs to the application).
inline std::shared_ptr<held_change> parts_reset(testing_support::standin_fixture&, const std::string&)
{
    auto stalled = std::make_shared<testing_support::stalled_server>();
    stalled->hold("/reset/parts", "ok", "text/plain");
    write_registry_string(wxString::FromUTF8(stalled->base_url()), "Server URL");
    set_ebay_access_token("seller-token");
    write_registry_dword("eBay Access Token Expires At", 2000000000);
    auto change = std::make_shared<held_change>();
    change->start = [] { send_catalogue_reset(catalogue_resets[1].path); };
    change->waiting = [stalled] { return stalled->waiting(); };
    change->release = [stalled] { stalled->release(); };
    change->reached = [stalled] { return stalled->arrived() == 1 && stalled->waiting() == 0; };
    return change;
}

// Every kind, with the words the failure files use and what a close waiting
// for it says it waits for.
struct change_kind {
    const char* name;
    std::string named;      // the words the failure files use
    std::string awaited;    // "Partwright closes once ..."
    std::function<std::shared_ptr<held_change>(testing_support::standin_fixture&, const std::string& home)> make;
};

inline std::vector<change_kind> every_kind()
{
    return {
        {"new price",
         "The new price of eBay item 110 did not finish when Partwright ended: whether eBay has it is not known.",
         "eBay has the new price of eBay item 110", new_price},
        {"donor vehicle",
         "The donor vehicle \"Red CBR\" did not finish when Partwright ended: whether the server has it is not "
         "known.",
         "the server has the donor vehicle \"Red CBR\"", donor_vehicle},
        {"part number picture",
         "The picture of the part numbers of \"Front Fender\" (Honda CBR600RR 2005) did not finish when Partwright "
         "ended: whether the server has it is not known.",
         "the server has the picture of the part numbers of \"Front Fender\" (Honda CBR600RR 2005)",
         part_number_picture},
        {"SKU revise",
         "The SKU \"17 #B_1\" of eBay item 110 did not finish when Partwright ended: whether eBay has it is not "
         "known.",
         "eBay has the SKU \"17 #B_1\" of eBay item 110", sku_revise},
        {"catalogue reset",
         "The reset of the part templates to the server's defaults did not finish when Partwright ended: whether "
         "the server has it is not known.",
         "the server has the reset of the part templates to the server's defaults", parts_reset},
    };
}

}
