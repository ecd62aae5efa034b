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
// Throws when the request fails, the reply is not JSON or a name is not a
// text; the list then stays empty. Any thread.
std::vector<std::string> get_mpn_parts();

// Whether the part's tree holds a whole answer of the server (a tree that
// only holds entries saved meanwhile, or a refusal read, is not loaded).
bool mpn_part_loaded(const char* part);

// The part's tree (make level), downloaded from "/media/mpn/by-part/" +
// the part name ('/' made '_', percent-encoded) + ".json" when it is not
// loaded yet. Only an answer of the server (a 2xx JSON reply read whole)
// is put in place (entries of saves still on their way stay as the seller
// saved them), so after any failure the part stays without entries and the
// next call downloads again. Never throws: an outage was told where it was
// found and adds nothing; a refused reply shows "Failed to load MPN
// database for part <name>: <status>", a reply that is no answer what the
// maker's door says of it, one that cannot be read "Failed to load MPN
// database: <error>"; one message each time.
mpn_tree_ref get_mpn_database(const char* part);

// Like get_mpn_database for a caller that must not go on without the
// server's entries (an editor whose save would replace them): throws what
// get_mpn_database would show (platform::unreachable_error for an outage,
// told already), and shows nothing. An empty tree read from a good reply
// is returned.
mpn_tree_ref load_mpn_database(const char* part);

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
