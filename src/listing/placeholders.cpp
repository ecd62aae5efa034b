// Stand-in until the description template is built: the text stays as it is.
#include "listing/placeholders.h"

void expand_placeholders(wxString&, const model&, const modelrange*, const part&, wxString)
{
}
