#pragma once
// What the phone capture server does with one received picture: checks that
// the bytes are a picture, makes the file name and writes a new file into the
// photos folder. Nothing here touches a window or the network.
#include <ctime>
#include <string>
#include <string_view>

enum class picture_kind { none, jpeg, png, gif, bmp, tiff, webp };

// The picture format whose signature starts the bytes; none for anything
// else (text, an empty body, a format the photo list cannot show).
picture_kind picture_kind_of(std::string_view bytes);

// The usual extension of a kind, as ".jpg"; "" for none.
const char* picture_extension(picture_kind kind);

// The name a received picture is first saved under, made from the name the
// phone sent: only its last component (after the last '/' or '\\') counts;
// the stem keeps letters, digits, ' ', '-', '_' and '.', every other byte
// becomes '_', leading dots and spaces go, and it is cut to 100 bytes. The
// extension stays when it is one of the kind's own (in any case), else the
// kind's usual one replaces it. Empty when no stem remains.
std::string received_picture_name(std::string_view received, picture_kind kind);

struct saved_picture {
    std::string path;    // the new file's full path; empty when nothing was saved
    std::string error;   // why nothing was saved
};

// Writes the bytes as a new file in `folder` (created when missing), never
// replacing a file that exists: under received_picture_name(); when that is
// empty or taken, under "<now><ext>" (seconds since 1970), then
// "<now>-1<ext>", "<now>-2<ext>" and so on. A file that cannot be written
// whole is removed again and its error returned.
saved_picture save_received_picture(const std::string& folder, std::string_view received, std::string_view bytes,
                                    std::time_t now);
