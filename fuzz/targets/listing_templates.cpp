// A listing template file (the seller's own or one copied in), and the
// numbers and titles templates are found by.
#include "core/listingtemplates.h"
#include "fuzzinput.h"

PW_FUZZ_TARGET({
    fuzz::write_file("template.html", input);
    read_listing_template("template.html");
    utf8_or_windows_1252(input);
    leading_decimal(input);
    template_index_from_title(input);
})
