/*
 * Builds, in its constructor, a filled listing form, a Honda model with one range, a front fender
 * template and the seller's settings, and points each listing service at a lambda that gives a
 * fixed answer or records what it was asked. A test can change in, vehicle, templ, fitment or
 * needs_upc before calling run or item. The lambdas read fitment and needs_upc only when the
 * assembly calls them, so late changes still count. told and looked_up fill up during the assembly
 * and are read afterwards.
 */
#pragma once
// A listing page's Next without the page: the form's texts, the model, the
// part template, the settings and the services the assembly asks, with the
// answers a seller on the demo catalogue gets.
#include "core/model.h"
#include "core/part.h"
#include "core/settings.h"
#include "listing/assemblelisting.h"
#include "support/tempsettings.h"

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace testing_support {

// Gives one service, both flat and calculated, under the key "NONE". shipping_services_of answers
// it on every call.
inline shipping_services ground_services()
{
    shippingservice ground;
    ground.service = "UPSGround";
    ground.description = "UPS Ground";
    ground.flat = ground.calculated = true;
    return {{"NONE", {ground}}};
}

struct assembly_env {
    testing_support::temp_home home;
    model vehicle;
    part templ;
    listing_inputs in;
    listing_services services;
    std::vector<std::string> told;        // paths sent to the maker's server
    std::set<wxString> looked_up;         // numbers handed to the fitment lookup
    std::set<fitmentrow> fitment;         // what the lookup answers
    bool needs_upc = false;

    assembly_env()
    {
        set_my_paypal("seller@example.com");
        set_my_postal_code("97201");
        set_template("<p>$DESCRIPTION</p>$MAKE");
        vehicle.make = "Honda";
        vehicle.ranges = {modelrange{"CBR600RR", "", 2005, 2006}};
        templ.title = "Front Fender";
        templ.category = "33596";
        listing_form& f = in.form;
        f.set(listing_fields::title, "Honda CBR600RR Front Fender");
        f.set(listing_fields::description, "Clean fender");
        f.set(listing_fields::bin_price, "49.99");
        f.set(listing_fields::quantity, "1");
        f.set(listing_fields::brand, "Honda");
        in.shipping.domestic = {{"UPS Ground", "10", {}}};
        f.set(listing_fields::batch_name, "B1");
        f.set(listing_fields::stock_number, "7");
        in.condition = "Used";
        // These lambdas capture this, so the services belong to this object. A copied or moved
        // assembly_env would still record into, and answer from, the original.
        services.lookup_fitment = [this](const std::set<wxString>& numbers) {
            looked_up = numbers;
            return fitment;
        };
        services.condition_values = [] {
            return std::map<int, std::string>{{1000, "New"}, {2500, "Seller refurbished"}, {3000, "Used"}};
        };
        services.store_categories = [] { return std::map<wxString, std::string>{{"Fenders", "111"}}; };
        services.needs_upc = [this](const std::string&) { return needs_upc; };
        services.upc_unavailable_text = [] { return std::string("Does not apply"); };
        services.shipping_services_of = [] { return ground_services(); };
        services.confirm_free_international = [] { return true; };
        services.tell_stock_number = [this](const std::string& path) { told.push_back(path); };
        // A fixed clock, so any time the assembly stamps is the same on every run.
        services.now = [] { return std::time_t(1000); };
    }

    listing_result run() { return assemble_listing(in, vehicle, templ, services); }

    listing item()
    {
        listing_result r = run();
        // A stop has already failed the test here. The empty listing returned below only lets the
        // caller's later checks run.
        if (auto* stop = std::get_if<listing_stop>(&r))
            ADD_FAILURE() << "stopped: " << stop->message;
        return std::holds_alternative<listing>(r) ? std::get<listing>(r) : listing{};
    }
};

}
