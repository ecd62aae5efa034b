// The maker's server: the donor-vehicle records ("/recent.json").
#include "app/recentbikes.h"
#include "fuzzinput.h"

PW_FUZZ_TARGET({
    const nlohmann::json reply = nlohmann::json::parse(input);
    wxArrayString hidden;
    hidden.Add("Hidden Bike");
    std::map<std::string, recentbike> records;
    apply_recent_reply(reply, hidden, records);
    apply_recent_reply(reply, hidden, records);   // the second reply over the kept records
})
