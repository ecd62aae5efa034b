#pragma once
// Placeholders of the listing template and the listing page's texts.
#include <wx/string.h>

struct model;
struct modelrange;
struct part;

// Replaces "$TITLE", "$ITEMTITLE", "$MAKE", "$MODEL", "$YEARS", "$YEAR",
// "$MYIMAGE", "$VIDEO", "$MILEAGE" and "$STORENAME" in text, in place, one
// after the other in that order (a value put in by an earlier one is searched
// by the later ones). Case-sensitive; values go in as they are (no escaping).
// "$DESCRIPTION" and the pictures ("$IMAGE1"...) are left for the callers.
// range is the chosen model line, null when none. Throws what store_name
// throws.
void expand_placeholders(wxString& text, const model& m, const modelrange* range, const part& p, wxString title);

// The seller's eBay store name from the stored store reply ("Store"); empty
// without one. A stored reply that is not XML throws.
wxString store_name();

// The item's description: the listing template (the setting "Template")
// with "$DESCRIPTION" replaced by the description text, then the
// placeholders expanded. Without a template: the title as a heading and the
// description text (line ends as line breaks), the placeholders expanded.
wxString listing_template_description(const wxString& description, const model& m, const modelrange* range,
                                      const part& p, const wxString& title);
