#pragma once
// A choice control of eBay shipping services (the items of
// shipping_choice_items, ebay/shippingchoice.h).
class wxChoice;

// Refills the choice from the cached eBay details, keeping the service its
// selected text named where it can; a service's item carries its code as
// string client data. GUI thread.
void fill_shipping_services(wxChoice* choice, bool flat, bool international, bool add_dash, bool add_empty);
