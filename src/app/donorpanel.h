#pragma once
// The donor-vehicle panel of the tracker: six labelled boxes ("Name of
// Bike:", "Purchase Price:", "Year:", "Speedo Mileage:", "Title Mileage:",
// "Video:") in place of the year page. GUI thread only.
class mainframe;

// Builds the panel as the page in view (the caller has removed the previous
// one) and points the frame's tracker_* members at its boxes; they turn null
// again when the panel goes.
void show_donor_panel(mainframe& frame);
