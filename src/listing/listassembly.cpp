// Next on the listing page. Stand-in until the listing assembly is built.
#include "app/mainframe.h"
#include "app/notbuilt.h"

void mainframe::list_item()
{
    show_not_built("Submitting a listing");
}
