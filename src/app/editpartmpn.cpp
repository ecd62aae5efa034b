// "MPN..." of the parts page: the MPN entry of the part for the chosen model
// line and the year of the setting "Year".
#include "app/editpartmpn.h"

#include "app/pagecontext.h"
#include "core/settings.h"
#include "editors/mpneditor.h"

#include <wx/frame.h>

void edit_part_mpn(const page_context& ctx, part& p)
{
    const modelrange* line = ctx.chosen_range();
    if (!line)
        return;
    edit_mpn_of_part(&ctx.frame, p.title, p.category, ctx.session.vehicle, line->name, line->submodel,
                     setting::year.get());
}
