// Choosing label printers among the CUPS destinations, and a scheduler that
// cannot be reached.
#include "platform/labelprinters.h"
#include "support/loopback.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

namespace {

// Reduces destinations to their queue names so whole choices compare as string lists.
std::vector<std::string> names(const std::vector<label::destination>& list)
{
    std::vector<std::string> out;
    for (const label::destination& d : list)
        out.push_back(d.name);
    return out;
}

TEST(LabelPrinters, OnlyLabelPrintersAreChosenNeverTheOfficePrinter)
{
    // The fourth field is true for office and default_label. The expected choices treat it as the
    // default flag.
    const label::destination office{"Office", "HP LaserJet 4250 Postscript (recommended)", "Front desk", true};
    const label::destination dymo{"LabelWriter-450", "DYMO LabelWriter 450", "", false};
    const label::destination turbo{"Bench", "Dymo LabelWriter 450 Turbo", "Bench printer", false};
    const label::destination zebra{"Zebra", "Zebra ZPL Label Printer", "", false};
    // The PDF queue's info says "label maker", yet it is never chosen, so info text alone does not
    // make a label printer.
    const label::destination pdf{"PDF", "Generic CUPS-PDF Printer (no options)", "label maker", false};
    const label::destination default_label{"Shelf", "DYMO LabelWriter 4XL", "", true};

    struct choice_case {
        std::vector<label::destination> all;
        std::vector<std::string> chosen;
    } cases[] = {
        {{}, {}},                                                     // no printers at all
        {{office, pdf}, {}},                                          // printers, none a label printer
        {{office, dymo}, {"LabelWriter-450"}},                        // never the default office printer
        {{dymo, zebra, office, turbo}, {"Bench", "LabelWriter-450", "Zebra"}},   // by queue name
        {{dymo, default_label, turbo}, {"Shelf", "Bench", "LabelWriter-450"}},   // a default label printer first
    };
    for (const choice_case& c : cases)
        EXPECT_EQ(names(label::choose_label_printers(c.all)), c.chosen);
}

TEST(LabelPrinters, AnUnreachableSchedulerIsUnavailable)
{
    // A port with no listener makes connect_to_cups throw label::unavailable with "CUPS" in its
    // description. The server setting is reset afterwards for later tests.
    const std::string server = "127.0.0.1:" + std::to_string(testing_support::unused_port());
    cupsSetServer(server.c_str());
    try {
        label::connect_to_cups();
        ADD_FAILURE() << "connected to nothing";
    } catch (const label::unavailable& e) {
        EXPECT_NE(e.description().find("CUPS"), std::string::npos);
    }
    cupsSetServer(nullptr);
}

TEST(LabelPrinters, TheSeamReplacesCups)
{
    struct none : label::printing_system {
        std::vector<label::destination> label_printers() override { return {}; }
        void print(const label::document&, const label::destination&) override {}
    };
    // set_printing_system_factory returns the previous factory. Restoring it keeps later tests on
    // the real printing system.
    const auto old = label::set_printing_system_factory([] { return std::make_unique<none>(); });
    EXPECT_TRUE(label::connect_printing_system()->label_printers().empty());
    label::set_printing_system_factory(old);
}

}
