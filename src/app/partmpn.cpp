// "MPN..." of the parts page. Stand-in until it is built.
#include "app/mainframe.h"
#include "platform/notbuilt.h"

void mainframe::edit_part_mpn(part&)
{
    show_not_built("The MPN editor");
}
