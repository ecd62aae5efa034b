// A kept report of a listing, as the settings file holds it.
#include "core/settingkeys.h"
#include "fuzzinput.h"
#include "listing/keptreports.h"
#include "platform/settingsstore.h"

PW_FUZZ_TARGET({
    platform::reg_set(setting::unsent_reports_key, "000000001", platform::reg_value::of_text(input));
    kept_reports();
})
