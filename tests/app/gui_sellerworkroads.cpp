// The steps of the vehicle roads whose page waits for a download, under the
// hazards of the seller's work (sellerworkcell.h).
#include "app/sellerworkcell.h"
#include "app/conditionspagetest.h"
#include "app/databasepage.h"
#include "app/donorpanel.h"
#include "app/donorpaneltest.h"
#include "app/homepage.h"
#include "app/pageworktest.h"
#include "app/maketilemenu.h"
#include "app/mainframe.h"
#include "app/modellistpage.h"
#include "app/modelmenu.h"
#include "app/modelroad.h"
#include "app/openframe.h"
#include "app/partfilter.h"
#include "app/partsmenu.h"
#include "app/partspage.h"
#include "app/programend.h"
#include "app/relistcommand.h"
#include "app/sellerwork.h"
#include "app/taglistmenu.h"
#include "app/tile.h"
#include "app/windowenv.h"
#include "app/wizarddialogs.h"
#include "app/workerrequests.h"
#include "controls/checklist.h"
#include "controls/icongrid.h"
#include "core/cataloguereset.h"
#include "core/cataloguestores.h"
#include "core/modelstore.h"
#include "core/money.h"
#include "core/partstore.h"
#include "core/peerchanges.h"
#include "core/runninguploads.h"
#include "core/savequeues.h"
#include "core/settings.h"
#include "core/taglists.h"
#include "core/vehicles.h"
#include "editors/backup.h"
#include "editors/customize.h"
#include "editors/dialogdriver.h"
#include "editors/editmodel.h"
#include "editors/editpartdlg.h"
#include "ebay/accesstoken.h"
#include "listing/assemblelisting.h"
#include "listing/listingformpanel.h"
#include "listing/listingpage.h"
#include "listing/listingpageservices.h"
#include "listing/researchpanel.h"
#include "listing/shippingsection.h"
#include "platform/background.h"
#include "platform/contextmenu.h"
#include "platform/guithread.h"
#include "platform/notices.h"
#include "platform/offthread.h"
#include "support/pageseen.h"
#include "support/ebayreplies.h"
#include "support/guitest.h"
#include "support/loopback.h"
#include "support/threadhold.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/modalhook.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace seller_work_test {

namespace {

// The steps of the vehicle roads whose page follows once what it is built
// from was downloaded (the catalogue reset first): the page pressed on
// stands for the step. An upload's "Edit model" is no hazard of theirs: the
// page it leads to waits for the same download, held with theirs.
const std::vector<work_row>& road_rows()
{
    static const std::vector<work_row> all{
        {"a vehicle type tile of the home page (the vehicles database downloaded first)", page_kind::home,
         [](work_cell& c) {
             home_in_view(c.frame);
             reset_vehicles_for_tests();
             const tile_pick sportbike{"Sportbike", std::nullopt};
             hold_outcome(0, [&] { homepage::on_vehicle_type(c.frame.context(), &sportbike); });
         },
         [](work_cell& c) { return dynamic_cast<database_page*>(c.frame.page_in_view()) != nullptr; },
         [](work_cell&) { return wxString("The vehicles database was not shown"); }},
        {"the home page's \"My Vehicles\" tile (the models downloaded first)", page_kind::home,
         [](work_cell& c) {
             home_in_view(c.frame);
             reset_database();
             hold_outcome(0, [&] { homepage::on_vehicle_type(c.frame.context(), nullptr); });
         },
         [](work_cell& c) { return dynamic_cast<model_list_page*>(c.frame.page_in_view()) != nullptr; },
         [](work_cell&) { return wxString("The vehicle models were not shown"); }},
        {"the home page's \"Apparel\" tile (the part templates downloaded first)", page_kind::home,
         [](work_cell& c) {
             home_in_view(c.frame);
             reset_parts_for_tests();
             reset_database();
             const tile_pick apparel{"Apparel", std::nullopt};
             hold_outcome(0, [&] { homepage::on_vehicle_type(c.frame.context(), &apparel); });
         },
         [](work_cell& c) { return c.frame.kind() == page_kind::parts; },
         [](work_cell&) { return wxString("The parts page was not shown"); }},
        {"a part picked on the parts page (the condition lists downloaded first)", page_kind::parts,
         [](work_cell& c) {
             ASSERT_NE(parts_ready(c.frame), nullptr);
             tag_store().locked()->clear();
             hold_outcome(0, [&] { c.frame.context().go_on_to_conditions(true); });
         },
         [](work_cell& c) { return c.frame.kind() == page_kind::conditions; },
         [](work_cell&) { return wxString("The conditions page was not shown"); }},
    };
    return all;
}

}

// A step of the vehicle roads (a tile pressed) whose page waits for a
// download: the page follows on the page pressed on, or one line says it
// was not shown.
TEST(SellerWork, AStepOfTheVehicleRoadsReachesItsPageOrSaysWhatWasNotShown)
{
    work_env env;
    for (const work_row& row : road_rows())
        for (hazard h : {hazard::rebuilt, hazard::home_back, hazard::closed, hazard::signal}) {
            check_cell(env, row, h);
            if (testing::Test::HasFatalFailure())
                return;
        }
}

}  // namespace seller_work_test
