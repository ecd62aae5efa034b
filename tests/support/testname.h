#pragma once

#include <cctype>
#include <string>

namespace testing_support {

// Words as a gtest name: what is not a letter or digit becomes '_'
// ("a modal dialog" -> "a_modal_dialog").
inline std::string as_test_name(std::string words)
{
    for (char& c : words)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return words;
}

}
