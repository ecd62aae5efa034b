// Item-specific rows of the conditions page. Stand-in until they are built.
#include "app/mainframe.h"

void mainframe::add_specific_row(const wchar_t*, const wchar_t*)
{
}
