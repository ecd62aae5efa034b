// "Save for part" of the shipping block. Stand-in until it is built.
#include "app/mainframe.h"

void mainframe::on_save_shipping_for_part(wxCommandEvent&)
{
}
