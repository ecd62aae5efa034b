#pragma once
// The MPN database entries of one part on one vehicle and year, as copies.
#include "core/model.h"
#include "core/mpnentry.h"

#include <wx/string.h>

#include <vector>

// Copies (made under the MPN store's lock) of the entries stored for the part template
// titled part_title under the model's make, the line's model name and the
// year: only the line's submodel when the part's tree has it, else every
// submodel of that model in ascending order. Empty without a line, or when
// the part (its title compared lower-cased) is not among the parts with MPN
// data. Loads the part names and the part's tree from the maker's server on
// first use, and throws what their loads throw (get_mpn_parts,
// get_mpn_database), showing nothing: a failure is never "no entries". It
// waits for the server: any thread but the GUI thread, which asks through a
// worker.
std::vector<mpnentry> mpn_entries_for(const wxString& part_title, const model& vehicle, const modelrange* line,
                                      int year);
