#pragma once
// One donor vehicle of the tracker, as the maker's server keeps it
// ("/recent.json").
#include "core/model.h"
#include "core/money.h"

#include <cstdint>
#include <string>

struct recentbike {
    model vehicle;   // the make and exactly one range: model name, submodel, first and last year
    std::uint32_t year = 0;
    money purchase_price;
    std::uint32_t title_mileage = 0;
    std::uint32_t speedo_mileage = 0;
    std::string video_url;
};
