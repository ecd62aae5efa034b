#pragma once
// The MPN database: the maker's manufacturer part numbers per part, make,
// model, submodel and year, downloaded per part on first use into the
// process-wide tree mpndatabase, and saved back one entry at a time.
//
// mpnlock (recursive) guards the tree. get_mpn_database and save_mpn take it
// while they change the tree, and so does the completion of a save, which
// writes the server's id and picture address into the saved entry from a
// network thread. Readers hold it while they read the tree or entries in it
// (pointers to entries stay valid: nothing removes an entry).
#include "core/mpnjson.h"

#include <mutex>
#include <string>
#include <vector>

class HttpRequest;

using mpntree = std::map<wxString, mpnmakes>;   // part name -> its tree

std::recursive_mutex& mpnlock();
// Part keys: as given to get_mpn_database; lower-cased by save_mpn. Keys
// below the part are lower-cased.
mpntree& mpndatabase();
// The names of the parts that have MPN data; mpnlock guards the list, which
// changes only from empty to its downloaded names.
std::vector<std::string>& mpnparts();

// mpnparts, downloaded ("/mpn/parts.json", member "parts") when it is empty;
// the lock is not held while the server is asked. Throws when the request
// fails, the reply is not JSON or a name is not a text; the list then stays
// empty. Any thread.
std::vector<std::string>& get_mpn_parts();

// The part's tree (make level), downloaded from "/media/mpn/by-part/" +
// the part name ('/' made '_', percent-encoded) + ".json" when it holds no
// make yet. Never throws: a refused reply shows "Failed to load MPN database
// for part <name>: <status>" (and is read all the same when it is JSON), any other failure
// "Failed to load MPN database: <error>"; what was read stays.
mpnmakes& get_mpn_database(const char* part);

// Like get_mpn_database for a caller that must not go on without the
// server's entries (an editor whose save would replace them): throws
// std::runtime_error with the same message when the download fails or is
// refused (a refusal is not read), and shows nothing. An empty tree read
// from a good reply is returned.
mpnmakes& load_mpn_database(const char* part);

// The place of one entry in the tree (lower-cased keys).
struct mpnplace {
    wxString part;
    wxString make;
    wxString model;
    wxString submodel;
    int year = 0;
};

// Stores a copy of the entry under the lower-cased keys and posts it to the
// server in the background ("/mpn.json": fields "mpn" and "token"; the
// picture as the file "img_<key>", or "rmimg_<key>" = "1" when the entry's
// imagefile is "x"). The token (renewed when it has expired) is read and the
// request made off the calling thread.
void save_mpn(int year, const mpnentry& entry, wxString part, wxString make, wxString model, wxString submodel);

// Completion of a save: a status outside 2xx shows "Failed to save MPN:
// <reply>". Otherwise the part's entries are asked for again, and the saved
// entry takes the server's id and picture (a new entry has neither yet).
void on_mpn_saved(HttpRequest* request, const std::string& reply, const mpnplace& place);

// Empties the tree and the part names (tests only).
void reset_mpn_for_tests();
