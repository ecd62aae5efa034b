/*
 * Empties each sign-out setting by writing an empty text to it.
 */
#include "app/signout.h"

#include "core/settings.h"

void clear_signin_values()
{
    for (const text_setting& value : signout_values)
        value.set(wxString());
}
