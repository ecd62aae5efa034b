#pragma once
// The files behind a part template's picture in the part template editor:
// the 64 by 64 square made from any picture, a private scratch folder for
// the pictures made while the editor is open, and moving a new picture into
// place without losing the old one when something fails.
#include "core/part.h"

#include <wx/string.h>

#include <memory>
#include <string>

// The centre square of a w by h picture: the full height of a wide picture,
// the full width of a tall one (halves round down).
struct picture_square {
    int x = 0;
    int y = 0;
    int side = 0;
};
picture_square centre_square(int width, int height);

// Cuts the centre square out of the picture file at source, scales it to 64
// by 64 (high quality) and saves it as a BMP picture at target. False, with
// nothing written, when source cannot be read as a picture or does not
// decode whole (a file cut short). A large picture
// is shrunk while it is read (to a shorter side of 1024 pixels). Any thread.
bool make_square_picture(const wxString& source, const std::string& target);

// The copy of a template's picture that "Draw..." hands to the picture
// editor: the picture at `picture` read as a picture the seller adds is (a
// file cut short or no picture at all is refused) and saved as a BMP picture
// at target; a blank picture when the template has none yet. Empty when it
// was made, else what went wrong, in the seller's words. Any thread.
std::string make_drawing_copy(const wxString& picture, const std::string& target);

// A folder of its own (mode 0700) in the system's temporary folder, removed
// with everything in it when the object goes.
class picture_scratch {
public:
    picture_scratch();
    ~picture_scratch();
    picture_scratch(const picture_scratch&) = delete;
    picture_scratch& operator=(const picture_scratch&) = delete;

    // A new path in the folder that no earlier call gave ("picture-3.bmp").
    // Empty when the folder could not be made.
    std::string new_path(const std::string& extension);
    const std::string& folder() const { return folder_; }

private:
    std::string folder_;
    int count_ = 0;
};

// Puts a copy of the file at from in place of the file at to (copied, so
// that it works across file systems; the old file is replaced only once the
// copy is whole). False when nothing changed, with the reason in *error when
// given.
bool install_picture(const std::string& from, const std::string& to, std::string* error = nullptr);

// Moves the picture at from to the name to (a rename, or a copy and removal
// across file systems). Nothing happens when they are the same, from does
// not exist or a file named to exists already (it is never replaced); a
// failed move leaves from where it was. True when it moved; else the reason
// in *error when given ("a file of that name is there").
bool move_picture(const std::string& from, const std::string& to, std::string* error = nullptr);

// What the seller is told when a template's picture could not take the
// name `wanted` (`why` not) and the template kept its title and group.
wxString picture_kept_text(const wxString& wanted, const part& kept,
                           const std::string& why = "a file of that name is there");

// The picture files an editor's OK accepted for a template, taken from the
// editor on the GUI thread and put in place off it: the new picture made in
// the editor, if any (its scratch folder kept while this lives, also after
// the editor went), and the template's picture file, title and group when
// the editor opened.
struct accepted_picture {
    std::shared_ptr<picture_scratch> scratch;
    std::string new_picture;
    wxString opened_file;
    wxString opened_title;
    wxString opened_group;
};

// What placing them gave: `kept` false when the edit cannot be kept whole
// (its new picture could not be written), and the template is then to be
// left as it was; `told`: what the seller is told (empty: nothing).
struct placed_picture {
    bool kept = true;
    wxString told;
};

// Puts the picture files where `target`, the accepted template, expects
// them: a new picture in place of the old one (the template's picture
// address dropped once it is there), then the picture under the name of a
// changed title or group, never over a file that is there: when it cannot
// move, the template keeps its former title and group, so that it still
// names its own picture, and the seller is told. The caller runs it under
// the catalogue's lock, once its checks took the edit, before it stores the
// template. Writes files: any thread but the GUI thread.
placed_picture place_accepted_picture(const accepted_picture& accepted, part& target);
