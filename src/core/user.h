#pragma once
// A user of the maker's server (kept in a map from the user's id).
#include <string>

struct user {
    std::string username;
    int added = 0;
    int deleted = 0;
};
