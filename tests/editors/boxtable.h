#pragma once
// A table over an editor's boxes: which box shows which value of the record
// the editor opens on, and where OK puts what the seller typed into it. A
// row's value is put into the record before the editor opens; the test
// checks the boxes and types into them (open_with, then show_and_type),
// presses OK, and checks the record (stored).
#include "core/money.h"
#include "core/moneytext.h"

#include <wx/string.h>
#include <wx/textentry.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace testing_support {

// A value of the record, read and written as the text a box holds: a text,
// a whole number or a price.
class record_value {
public:
    record_value(wxString& text) : at_(&text) {}
    record_value(int& number) : at_(&number) {}
    record_value(money& price) : at_(&price) {}

    void put(const std::string& text) const
    {
        if (auto* const* s = std::get_if<wxString*>(&at_))
            **s = wxString::FromUTF8(text);
        else if (auto* const* n = std::get_if<int*>(&at_))
            **n = std::stoi(text);
        else
            *std::get<money*>(at_) = money_value(text).value();
    }
    std::string text() const
    {
        if (auto* const* s = std::get_if<wxString*>(&at_))
            return (*s)->utf8_string();
        if (auto* const* n = std::get_if<int*>(&at_))
            return std::to_string(**n);
        return money_text(*std::get<money*>(at_));
    }

private:
    std::variant<wxString*, int*, money*> at_;
};

template <class Dialog, class Record>
struct box_row {
    const char* name;
    std::function<wxTextEntry*(Dialog&)> box;
    std::function<record_value(Record&)> value;
    const char* opened;   // the record's value when the editor opens
    const char* shown;    // what the box shows then
    const char* typed;    // what the seller types; OK stores it
};

template <class Dialog, class Record>
using box_table = std::vector<box_row<Dialog, Record>>;

template <class Dialog, class Record>
void open_with(Record& record, const box_table<Dialog, Record>& rows)
{
    for (const auto& r : rows)
        r.value(record).put(r.opened);
}

template <class Dialog, class Record>
void show_and_type(Dialog& dialog, const box_table<Dialog, Record>& rows)
{
    for (const auto& r : rows) {
        wxTextEntry* box = r.box(dialog);
        ASSERT_NE(box, nullptr) << r.name;
        EXPECT_EQ(box->GetValue().utf8_string(), r.shown) << r.name;
        box->ChangeValue(wxString::FromUTF8(r.typed));
    }
}

template <class Dialog, class Record>
void stored(Record& record, const box_table<Dialog, Record>& rows)
{
    for (const auto& r : rows)
        EXPECT_EQ(r.value(record).text(), r.typed) << r.name;
}

}
