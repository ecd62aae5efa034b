#pragma once
// The listing the upload tests send: a fender of a Honda VTX1300 with its
// pictures, and its upload against the stand-in.
#include "core/model.h"
#include "core/money.h"
#include "core/part.h"
#include "listing/listing.h"
#include "listing/listingupload.h"
#include "pictures/picturefiles.h"
#include "uploadenv.h"

#include <wx/string.h>

#include <string>

namespace upload_test {

inline model vtx()
{
    model m;
    m.make = "Honda";
    m.title = "VTX1300";
    m.keywords = "vtx";
    m.vehicle_type = "Motorcycle";
    m.ranges.push_back({"VTX1300", "R", 2004, 2008});
    return m;
}

inline part fender()
{
    part p;
    p.record = 0xFE4D;   // one template, however often it is made here
    p.title = "Rear Fender";
    p.keywords = "fender";
    p.min_price = 12.5_usd;
    p.max_price = 80_usd;
    return p;
}

// A small picture of its own for each number: the upload sends only
// pictures that decode whole.
inline std::string picture_bytes(int n)
{
    return picture_files::jpeg_bytes(picture_files::quarters(8 + n, 8));
}

inline listing fender_listing(upload_env& env, int pictures)
{
    listing l;
    ebay::item& it = l.item;
    it.title = "Honda VTX1300 Rear Fender";
    it.category_id = "35583";
    it.price = 89.95_usd;
    it.sku = "PW-1042";
    it.description = "<p>$IMAGE1|$IMAGE3|$IMAGE10</p>";
    it.domestic.options.resize(1);
    it.domestic.options[0].service = "UPSGround";
    it.domestic.options[0].rate = 24.5_usd;
    it.stock_number = 77;
    it.compatibility["Honda"]["VTX1300"]["R"] = {2004, 2005};
    it.specifics["Manufacturer Part Number"] = {"61100-MEA-000"};
    for (int i = 1; i <= pictures; ++i)
        it.picture_files.push_back(wxString::FromUTF8(env.write_picture("p" + std::to_string(i) + ".jpg",
                                                                  picture_bytes(i))));
    l.batch_name = "Batch 7";
    l.stock_location = "Shelf B";
    return l;
}

inline listing_upload make_upload(upload_env& env, const listing& l)
{
    const upload_donor donor{.year = 2004, .purchase_price = 250_usd, .speedo_mileage = 12000};
    return listing_upload(l, "Rear fender, no cracks.", vtx(), fender(), donor, env.gui, env.services());
}

}
