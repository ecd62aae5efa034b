#pragma once
// Drop-downs that change their value only when the user opens their list or
// types into them. A closed GTK drop-down takes the mouse wheel and the keys
// Up, Down, Page Up, Page Down, Home and End to step through its items: the
// wheel that scrolls a long form then changes the services it passes over,
// and a key meant for the page picks an item nobody looked at.
//
// GUI thread only.
class wxWindow;

namespace platform {

// Makes one closed drop-down (wxChoice, wxComboBox and their kin; any other
// window is left alone) pass the wheel on to the window around it, which
// scrolls, and ignore the stepping keys without Shift, Ctrl or Alt (a
// combo's text still takes Home and End; Alt+Down still opens the list).
// Doing it twice does no more.
void quiet_dropdown(wxWindow* control);

// Does the same for every drop-down of the program as it is realized on
// screen. Once, at start-up.
void quiet_closed_dropdowns();

}
