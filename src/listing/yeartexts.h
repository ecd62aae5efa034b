#pragma once
// How a set of model years is written in a listing title.
#include <set>
#include <string>

// True when the years leave no gap (count == max - min + 1). False for an empty set.
bool contiguous_years(const std::set<int>& years);

// The year's last two digits: 2005 -> "05", 2010 -> "10".
std::string short_year(int year);

// For a gap-free set: one year in full ("2005"), two years in full with a
// blank ("2005 2006"), three or more as a short range ("05-10").
std::string year_range_text(const std::set<int>& years);

// Any set: runs of consecutive years, each written like year_range_text,
// joined by " / " ({2001, 2002, 2004, 2005, 2006} -> "2001 2002 / 04-06").
std::string year_list_text(const std::set<int>& years);
