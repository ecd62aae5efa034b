// "MPN..." of the parts page: the MPN entry of the part for the chosen model
// line and the year of the setting "Year".
#include "app/mainframe.h"
#include "core/settings.h"
#include "editors/mpneditor.h"

void mainframe::edit_part_mpn(part& p)
{
    const modelrange* line = chosen_range();
    if (!line)
        return;
    edit_mpn_of_part(this, p.title, p.category, session.vehicle, line->name, line->submodel,
                     setting::year.get());
}
