// "MPN..." of the parts page: the MPN entry of the part for the chosen model
// line and the year of the setting "Year".
#include "app/mainframe.h"
#include "app/partsmenu.h"
#include "core/settings.h"
#include "editors/mpneditor.h"

void edit_part_mpn(mainframe& frame, part& p)
{
    const modelrange* line = frame.chosen_range();
    if (!line)
        return;
    edit_mpn_of_part(&frame, p.title, p.category, frame.session.vehicle, line->name, line->submodel,
                     setting::year.get());
}
