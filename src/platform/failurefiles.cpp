#include "platform/failurefiles.h"

#include "platform/replacefile.h"

#include "platform/asciitext.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <system_error>
#include <vector>

namespace platform {

namespace {

const char* const mask = "********";

// The text with ASCII letters in lower case, character for character, so
// that places found in it are places in the text: names are looked for
// ignoring case in the lowered text.
std::string ascii_lowered(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        c = ascii_lower(c);
    return out;
}

// A copy of a text with some values masked, made in one pass over it: the
// values to mask are given in increasing order and never overlap. Nothing is
// copied until a value is masked.
class masked_copy {
public:
    explicit masked_copy(const std::string& text) : text_(text) {}

    // Masks text[begin, end) and returns end, where looking goes on.
    size_t mask_value(size_t begin, size_t end)
    {
        if (!masked_)
            out_.reserve(text_.size());
        masked_ = true;
        out_.append(text_, copied_, begin - copied_);
        out_ += mask;
        copied_ = end;
        return end;
    }

    // Replaces the text with the copy when a value was masked, and its
    // lowered form with the copy's; else leaves both as they are.
    void finish(std::string& text, std::string& lowered)
    {
        if (!masked_)
            return;
        out_.append(text_, copied_, std::string::npos);
        text = std::move(out_);
        lowered = ascii_lowered(text);
    }

private:
    const std::string& text_;
    std::string out_;
    size_t copied_ = 0;
    bool masked_ = false;
};

size_t value_end(const std::string& text, size_t from, const char* stops)
{
    size_t e = text.find_first_of(stops, from);
    return e == std::string::npos ? text.size() : e;
}

std::string mask_header_lines(std::string text)
{
    std::string lowered = ascii_lowered(text);
    for (const char* name : {"X-Access-Token", "X-EBAY-API-IAF-TOKEN", "Authorization"}) {
        const std::string n = name;
        masked_copy copy(text);
        const std::string name_lowered = ascii_lowered(n);
        for (size_t at = lowered.find(name_lowered); at != std::string::npos; at = lowered.find(name_lowered, at + 1)) {
            if (at > 0 && text[at - 1] != '\n')
                continue;
            size_t p = at + n.size();
            while (p < text.size() && (text[p] == ' ' || text[p] == '\t'))
                ++p;
            if (p >= text.size() || text[p] != ':')
                continue;
            ++p;
            while (p < text.size() && (text[p] == ' ' || text[p] == '\t'))
                ++p;
            at = copy.mask_value(p, value_end(text, p, "\r\n"));
        }
        copy.finish(text, lowered);
    }
    return text;
}

std::string mask_form_fields(std::string text)
{
    std::string lowered = ascii_lowered(text);
    for (const char* name : {"token=", "password=", "refresh_token=", "code="}) {
        const std::string n = name;
        masked_copy copy(text);
        const std::string name_lowered = ascii_lowered(n);
        for (size_t at = lowered.find(name_lowered); at != std::string::npos; at = lowered.find(name_lowered, at + 1)) {
            if (at > 0 && text[at - 1] != '&' && text[at - 1] != '?' && text[at - 1] != '\n')
                continue;
            size_t p = at + n.size();
            at = copy.mask_value(p, value_end(text, p, "&\r\n"));
        }
        copy.finish(text, lowered);
    }
    return text;
}

// The first place at or after from where `what` stands, remembering the last
// place found: asked with a growing from, the text is looked through once.
class next_occurrence {
public:
    next_occurrence(const std::string& text, const char* what) : text_(text), what_(what) {}

    size_t at_or_after(size_t from)
    {
        if (!searched_ || (found_ != std::string::npos && found_ < from)) {
            found_ = text_.find(what_, from);
            searched_ = true;
        }
        return found_;
    }

private:
    const std::string& text_;
    const char* what_;
    bool searched_ = false;
    size_t found_ = std::string::npos;
};

std::string mask_multipart_fields(std::string text)
{
    std::string lowered = ascii_lowered(text);
    for (const char* name : {"token", "password", "refresh_token", "code"}) {
        for (const std::string& n : {std::string("name=") + name, std::string("name=\"") + name + "\""}) {
            masked_copy copy(text);
            next_occurrence crlf_blank(text, "\r\n\r\n"), lf_blank(text, "\n\n");
            const std::string name_lowered = ascii_lowered(n);
            for (size_t at = lowered.find(name_lowered); at != std::string::npos;
                 at = lowered.find(name_lowered, at + 1)) {
                size_t after = at + n.size();
                if (after < text.size() && text[after] != '\r' && text[after] != '\n' && text[after] != ';')
                    continue;   // a longer name such as "tokens"
                size_t blank = crlf_blank.at_or_after(after);
                size_t skip = 4;
                size_t lf = lf_blank.at_or_after(after);
                if (lf != std::string::npos && (blank == std::string::npos || lf < blank)) {
                    blank = lf;
                    skip = 2;
                }
                if (blank == std::string::npos)
                    break;
                size_t p = blank + skip;
                at = copy.mask_value(p, value_end(text, p, "\r\n"));
            }
            copy.finish(text, lowered);
        }
    }
    return text;
}

std::string mask_xml_elements(std::string text)
{
    std::string lowered = ascii_lowered(text);
    for (const char* name : {"<eBayAuthToken>", "<Password>", "<token>"}) {
        const std::string n = name;
        masked_copy copy(text);
        const std::string name_lowered = ascii_lowered(n);
        for (size_t at = lowered.find(name_lowered); at != std::string::npos; at = lowered.find(name_lowered, at)) {
            size_t p = at + n.size();
            at = copy.mask_value(p, value_end(text, p, "<"));
        }
        copy.finish(text, lowered);
    }
    return text;
}

std::string mask_json_members(std::string text)
{
    std::string lowered = ascii_lowered(text);
    for (const char* name : {"\"access_token\"", "\"refresh_token\"", "\"token\"", "\"password\""}) {
        const std::string n = name;
        masked_copy copy(text);
        const std::string name_lowered = ascii_lowered(n);
        for (size_t at = lowered.find(name_lowered); at != std::string::npos; at = lowered.find(name_lowered, at + 1)) {
            size_t p = at + n.size();
            while (p < text.size() && std::isspace((unsigned char)text[p]))
                ++p;
            if (p >= text.size() || text[p] != ':')
                continue;
            ++p;
            while (p < text.size() && std::isspace((unsigned char)text[p]))
                ++p;
            if (p >= text.size() || text[p] != '"')
                continue;
            size_t b = ++p;
            while (p < text.size() && text[p] != '"')
                p += text[p] == '\\' ? 2 : 1;
            at = copy.mask_value(b, std::min(p, text.size()));
        }
        copy.finish(text, lowered);
    }
    return text;
}

}

std::string mask_secrets(const std::string& text)
{
    // Most texts hold no secret at all: one look for every name first.
    static const char* const names[] = {"x-access-token", "x-ebay-api-iaf-token", "authorization", "name=",
                                        "token=", "password=", "code=", "<ebayauthtoken>", "<password>",
                                        "<token>", "_token\"", "\"token\"", "\"password\""};
    const std::string lowered = ascii_lowered(text);
    if (std::none_of(std::begin(names), std::end(names),
                     [&](const char* name) { return lowered.find(name) != std::string::npos; }))
        return text;
    return mask_json_members(mask_xml_elements(mask_form_fields(mask_multipart_fields(mask_header_lines(text)))));
}

bool write_private_file(const std::string& path, const std::string& content)
{
    // A temporary name of this write's own, so that writers on several
    // threads never write into one file; made with mode 0600.
    std::string tmp = path + ".XXXXXX";
    int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0600);
    const char* p = content.data();
    size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n <= 0) {
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    // So that a power cut cannot bring back the file before this write.
    (void)sync_folder_of(path);
    return true;
}

void remove_unfinished_writes(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".";
    std::error_code ec;
    std::vector<std::filesystem::path> doomed;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // mkostemp's six letters and digits after the name and a dot.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        if (!std::all_of(name.begin() + long(prefix.size()), name.end(),
                         [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
            continue;
        if (entry.is_regular_file(ec) && !entry.is_symlink(ec))
            doomed.push_back(entry.path());
    }
    for (const auto& file : doomed)
        std::filesystem::remove(file, ec);
}

void write_failure_files(const std::string& request, const std::string& reply, const std::string& status)
{
    write_private_file("last_failed_request.xml", mask_secrets(request));
    write_private_file("last_failed_reply.xml", mask_secrets(reply));
    write_private_file("last_failed_status.txt", status.empty() ? std::string() : status + "\n");
}

}
