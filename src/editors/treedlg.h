#pragma once
// The "Select Category" dialog: a leaf of the stored eBay category tree below
// 6028, or any number typed in. Its parent is the application's top window.
// After wxID_OK, `category` holds the chosen id; after Cancel it is 0.
#include "ebay/categories.h"

#include <wx/dialog.h>
#include <wx/treectrl.h>

#include <map>

class wxTextCtrl;

class treedlg : public wxDialog {
public:
    treedlg();
    void EndModal(int code) override;

    int category = 0;

    // The controls, for tests.
    wxTreeCtrl* tree = nullptr;
    wxTextCtrl* number = nullptr;
    // The category of every tree item, by the item's id.
    std::map<void*, int> item_ids;

private:
    categorytree tree_data_;
};
