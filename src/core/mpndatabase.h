#pragma once
// The MPN database: the maker's manufacturer part numbers per part, make,
// model, submodel and year, downloaded per part on first use into the
// process-wide store (mpn_store), and saved back one entry at a time.
//
// The store (tree, part names and the saves' bookkeeping) is one guarded
// value with a recursive lock (platform/guarded.h). get_mpn_database and
// save_mpn take it while they change the tree, and so do the saves, which
// write the server's id and picture address into the saved entry, or put
// back what the server holds when it refused the save. Readers hold it while
// they read the tree or entries in it (mpn_tree_ref): a refused new entry is
// removed again, and a part's tree is replaced whole by its download (the
// part's own tree object stays).
#include "platform/guarded.h"
#include "core/mpnjson.h"

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using mpntree = std::map<wxString, mpnmakes>;   // part name -> its tree

// The place of one entry in the tree (lower-cased keys).
struct mpnplace {
    wxString part;
    wxString make;
    wxString model;
    wxString submodel;
    int year = 0;
};

// An entry with saves on their way: what the server holds (nothing for an
// entry it does not have yet) and the entry as the seller last saved it.
struct mpn_outstanding {
    std::optional<mpnentry> held;
    mpnentry latest;
};
using mpn_place_key = std::tuple<wxString, wxString, wxString, wxString, int>;

struct mpn_data {
    // Part keys: as given to get_mpn_database; lower-cased by save_mpn.
    // Keys below the part are lower-cased.
    mpntree tree;
    // The names of the parts that have MPN data; changes only from empty to
    // its downloaded names.
    std::vector<std::string> parts;
    // The parts whose tree holds a whole answer of the server (a save's
    // entry alone does not make a part loaded).
    std::set<wxString> loaded;
    // The entries with saves on their way; emptied whenever the saves are
    // all answered.
    std::map<mpn_place_key, mpn_outstanding> outstanding;
};
// Never destroyed: a save may still run while the process ends.
guarded<mpn_data, std::recursive_mutex>& mpn_store();

// A part's tree with the store's lock held for the life of the object.
class mpn_tree_ref {
public:
    explicit mpn_tree_ref(const wxString& part);
    mpnmakes& operator*() const { return *tree_; }
    mpnmakes* operator->() const { return tree_; }

private:
    guarded<mpn_data, std::recursive_mutex>::handle store_;
    mpnmakes* tree_;
};

// A copy of the part names, downloaded ("/mpn/parts.json", member "parts")
// when the list is empty; the lock is not held while the server is asked.
// Throws when the request fails, or "Failed to load MPN database: <why>"
// when the reply is not JSON or a name is not a text; the list then stays
// empty. Any thread.
std::vector<std::string> get_mpn_parts();

// Whether the maker's list of parts with MPN data (get_mpn_parts) names the
// part, its title compared lower-cased: the server's word that a part it
// does not name has no entries, so that its tree is not asked for. Throws
// what get_mpn_parts throws. Any thread.
bool mpn_part_listed(const wxString& part_title);

// Whether the part's tree holds a whole answer of the server (a tree that
// only holds entries saved meanwhile, or a refusal read, is not loaded).
bool mpn_part_loaded(const char* part);

// The part's tree (make level), downloaded from "/media/mpn/by-part/" +
// the part name ('/' made '_', percent-encoded) + ".json" when it is not
// loaded yet. Only an answer of the server (a 2xx JSON reply read whole)
// is put in place (entries of saves still on their way stay as the seller
// saved them); an empty tree is the server's word that it holds none. Any
// failure is thrown and shows nothing, so that no caller takes it for a part
// without entries: an outage as platform::unreachable_error (told where it
// was found), a refusal as "Failed to load MPN database for part <name>:
// <status>", a reply that is no answer in the maker's door's words, one that
// cannot be read as "Failed to load MPN database: <error>". The part then
// stays without entries and the next call downloads again.
mpn_tree_ref get_mpn_database(const char* part);

// Stores a copy of the entry under the lower-cased keys (what the readers
// of the tree see from now on) and queues its post to the server behind the
// earlier saves of entries (core/savequeue.h: one at a time, in order, off
// the calling thread, which must not hold the store's lock): "/mpn.json", fields
// "mpn" and "token", the picture as the file "img_<key>", or "rmimg_<key>" =
// "1" when the entry's imagefile is "x". Once the server took it (a 2xx
// status), the part's entries are asked for again and the entry takes the
// server's id and picture (a new entry has neither yet). A refusal shows "Failed to save MPN: <reply>"
// (with the later saves it drops), and the entry goes back to what the
// server holds: the one it had, or none for an entry the server never took.
void save_mpn(int year, const mpnentry& entry, wxString part, wxString make, wxString model, wxString submodel);

// Empties the tree and the part names (tests only).
void reset_mpn_for_tests();
