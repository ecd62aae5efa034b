/*
 * Turns the bytes a phone sent into a new file in a folder. picture_kind_of identifies the format
 * from the bytes' leading signature, never from the sent name. received_picture_name and
 * chosen_extension reduce the sent name to a safe last component with an extension that fits that
 * format. save_received_picture tries that name first and then numbered timestamp names, each
 * through write_new_file, which only ever creates a file and never opens an existing one. The
 * extensions table is the single source both for a kind's usual extension and for the extensions
 * accepted from the sender.
 */
#include "pictures/phoneupload.h"

#include "platform/knownfolders.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

bool starts_with(std::string_view bytes, std::string_view prefix)
{
    // substr clamps to the view's size, so bytes shorter than the prefix just compare unequal
    // instead of throwing.
    return bytes.substr(0, prefix.size()) == prefix;
}

std::string lower(std::string_view text)
{
    // Lowercases ASCII A-Z only; every other byte, including parts of UTF-8 sequences, passes
    // unchanged, so the result does not depend on the C locale.
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// The extensions of each kind, the usual one first.
struct kind_extensions {
    picture_kind kind;
    // Slots after the listed names are zero-filled null pointers, which extension_fits skips;
    // names[0] is set for every entry, which picture_extension relies on.
    const char* names[3];
};
const kind_extensions extensions[] = {
    {picture_kind::jpeg, {".jpg", ".jpeg", ".jpe"}},
    {picture_kind::png, {".png"}},
    {picture_kind::gif, {".gif"}},
    {picture_kind::bmp, {".bmp"}},
    {picture_kind::tiff, {".tif", ".tiff"}},
    {picture_kind::webp, {".webp"}},
};

bool extension_fits(std::string_view extension, picture_kind kind)
{
    // The extension arrives with its leading dot and is compared lowercased, so ".JPG" matches the
    // jpeg entry ".jpg".
    const std::string e = lower(extension);
    for (const kind_extensions& k : extensions)
        if (k.kind == kind)
            for (const char* name : k.names)
                if (name && e == name)
                    return true;
    return false;
}

// The extension a saved picture gets: the received one when it fits the
// picture, else the kind's usual one.
std::string chosen_extension(std::string_view received, picture_kind kind)
{
    // Example: received "DCIM\\IMG.JPG" with kind jpeg gives base "IMG.JPG", the dot at 3 and
    // ".JPG", which is all letters and fits, so ".JPG" is kept with its case; "photo.png" for a
    // jpeg gives ".jpg".
    const size_t slash = received.find_last_of("/\\");
    const std::string_view base = slash == std::string_view::npos ? received : received.substr(slash + 1);
    const size_t dot = base.rfind('.');
    // dot > 0 treats a name like ".jpg" as a stem with no extension, so the kind's usual one is
    // used.
    if (dot != std::string_view::npos && dot > 0) {
        const std::string_view extension = base.substr(dot);
        bool plain = true;
        // Only letters may follow the dot; "a.jp2" or "a." fails this test or the fit and falls
        // back to the usual extension.
        for (char c : extension.substr(1))
            plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
        if (plain && extension_fits(extension, kind))
            return std::string(extension);
    }
    return picture_extension(kind);
}

// Creates the file only when no file of that name exists and writes the
// bytes; 0 on success, else the error number (EEXIST: the name is taken).
int write_new_file(const std::string& path, std::string_view bytes)
{
    // O_CREAT with O_EXCL fails with EEXIST when the name is taken, which the caller reads as "try
    // the next name"; O_NOFOLLOW refuses a symbolic link as the final component.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return errno;
    int error = 0;
    // write may take fewer bytes than offered, so the rest is written on the next pass; EINTR is
    // retried, and a zero return becomes EIO so the loop cannot spin forever.
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            break;
        }
        bytes.remove_prefix(size_t(n));
    }
    // A close error is kept only when writing went well, so the first error is the one returned.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(path.c_str());
        // The file was created by this call, so a partial one is removed; an EEXIST arising after
        // creation is turned into EIO so that save_received_picture does not take it for a taken
        // name and go on to another.
        return error == EEXIST ? EIO : error;
    }
    return 0;
}

}

// Signatures are tested in this order and the first match wins; an empty or very short body
// matches none. BMP also needs at least 26 bytes, and WEBP needs bytes 8 to 11 to read "WEBP"
// after the RIFF header.
picture_kind picture_kind_of(std::string_view bytes)
{
    using namespace std::string_view_literals;
    if (starts_with(bytes, "\xff\xd8\xff"sv))
        return picture_kind::jpeg;
    if (starts_with(bytes, "\x89PNG\r\n\x1a\n"sv))
        return picture_kind::png;
    if (starts_with(bytes, "GIF87a"sv) || starts_with(bytes, "GIF89a"sv))
        return picture_kind::gif;
    if (starts_with(bytes, "BM"sv) && bytes.size() >= 26)
        return picture_kind::bmp;
    if (starts_with(bytes, "II*\0"sv) || starts_with(bytes, "MM\0*"sv))
        return picture_kind::tiff;
    if (starts_with(bytes, "RIFF"sv) && bytes.size() >= 12 && bytes.substr(8, 4) == "WEBP"sv)
        return picture_kind::webp;
    return picture_kind::none;
}

// The first listed name is the usual one; none has no entry and so gets "".
const char* picture_extension(picture_kind kind)
{
    for (const kind_extensions& k : extensions)
        if (k.kind == kind)
            return k.names[0];
    return "";
}

std::string received_picture_name(std::string_view received, picture_kind kind)
{
    // Example: "../My Photo!.jpeg" with kind jpeg gives base "My Photo!.jpeg", stem "My Photo_"
    // and the name "My Photo_.jpeg"; only the last dot ends the stem, so "a.b.jpg" keeps the stem
    // "a.b".
    const size_t slash = received.find_last_of("/\\");
    std::string_view base = slash == std::string_view::npos ? received : received.substr(slash + 1);
    const size_t dot = base.rfind('.');
    if (dot != std::string_view::npos && dot > 0)
        base = base.substr(0, dot);
    std::string stem;
    for (char c : base) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                          c == '-' || c == '_' || c == '.';
        // Skipping happens before the safe test and only while the stem is empty: "..x" gives "x",
        // but "!.x" gives "_.x".
        if (stem.empty() && (c == '.' || c == ' '))
            continue;
        stem += safe ? c : '_';
    }
    // The 100-byte cut applies to the stem alone; the extension is added after it.
    if (stem.size() > 100)
        stem.resize(100);
    // For example "" or "..." leaves no stem, and the caller then goes straight to timestamp
    // names.
    if (stem.empty())
        return {};
    return stem + chosen_extension(received, kind);
}

saved_picture save_received_picture(const std::string& folder, std::string_view received, std::string_view bytes,
                                    std::time_t now)
{
    const picture_kind kind = picture_kind_of(bytes);
    if (kind == picture_kind::none)
        return {{}, "not a picture"};
    // The folder is made before the first attempt; failing here saves nothing.
    if (!platform::create_folders(folder))
        return {{}, "the folder " + folder + " cannot be made"};
    const std::string extension = chosen_extension(received, kind);
    const std::string seconds = std::to_string(static_cast<long long>(now));
    std::string name = received_picture_name(received, kind);
    // Attempt 0 uses the received name and is skipped when that is empty; attempt 1 uses
    // "<seconds><ext>"; attempt n > 1 uses "<seconds>-<n-1><ext>". With now 1234 and ".jpg" the
    // names run "1234.jpg", "1234-1.jpg" up to "1234-998.jpg".
    for (int attempt = name.empty() ? 1 : 0; attempt < 1000; ++attempt) {
        if (attempt == 1)
            name = seconds + extension;
        else if (attempt > 1)
            name = seconds + "-" + std::to_string(attempt - 1) + extension;
        const std::string path = platform::join_path(folder, name);
        const int error = write_new_file(path, bytes);
        if (error == 0)
            return {path, {}};
        // Only a taken name moves on to the next attempt; any other error ends the loop at once,
        // reporting the path with the system's error text.
        if (error != EEXIST)
            return {{}, path + ": " + std::strerror(error)};
    }
    return {{}, "no free file name in " + folder};
}
