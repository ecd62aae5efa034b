#include "platform/failurefiles.h"

#include "platform/asciitext.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cctype>

namespace platform {

namespace {

const char* const mask = "********";

// Case-insensitive search.
size_t ci_find(const std::string& text, const std::string& what, size_t from)
{
    if (what.empty() || text.size() < what.size())
        return std::string::npos;
    for (size_t i = from; i + what.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < what.size() && ascii_lower(text[i + k]) == ascii_lower(what[k]))
            ++k;
        if (k == what.size())
            return i;
    }
    return std::string::npos;
}

// Replaces text[begin, end) by the mask and returns the index after it.
size_t put_mask(std::string& text, size_t begin, size_t end)
{
    text.replace(begin, end - begin, mask);
    return begin + std::string(mask).size();
}

size_t value_end(const std::string& text, size_t from, const char* stops)
{
    size_t e = text.find_first_of(stops, from);
    return e == std::string::npos ? text.size() : e;
}

void mask_header_lines(std::string& text)
{
    for (const char* name : {"X-Access-Token", "X-EBAY-API-IAF-TOKEN", "Authorization"}) {
        std::string n = name;
        for (size_t at = ci_find(text, n, 0); at != std::string::npos; at = ci_find(text, n, at + 1)) {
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
            at = put_mask(text, p, value_end(text, p, "\r\n"));
        }
    }
}

void mask_form_fields(std::string& text)
{
    for (const char* name : {"token=", "password=", "refresh_token=", "code="}) {
        std::string n = name;
        for (size_t at = ci_find(text, n, 0); at != std::string::npos; at = ci_find(text, n, at + 1)) {
            if (at > 0 && text[at - 1] != '&' && text[at - 1] != '?' && text[at - 1] != '\n')
                continue;
            size_t p = at + n.size();
            at = put_mask(text, p, value_end(text, p, "&\r\n"));
        }
    }
}

void mask_multipart_fields(std::string& text)
{
    for (const char* name : {"token", "password", "refresh_token", "code"}) {
        for (const std::string& n : {std::string("name=") + name, std::string("name=\"") + name + "\""}) {
            for (size_t at = ci_find(text, n, 0); at != std::string::npos; at = ci_find(text, n, at + 1)) {
                size_t after = at + n.size();
                if (after < text.size() && text[after] != '\r' && text[after] != '\n' && text[after] != ';')
                    continue;   // a longer name such as "tokens"
                size_t blank = text.find("\r\n\r\n", after);
                size_t skip = 4;
                size_t lf = text.find("\n\n", after);
                if (lf != std::string::npos && (blank == std::string::npos || lf < blank)) {
                    blank = lf;
                    skip = 2;
                }
                if (blank == std::string::npos)
                    break;
                size_t p = blank + skip;
                at = put_mask(text, p, value_end(text, p, "\r\n"));
            }
        }
    }
}

void mask_xml_elements(std::string& text)
{
    for (const char* name : {"<eBayAuthToken>", "<Password>", "<token>"}) {
        std::string n = name;
        for (size_t at = ci_find(text, n, 0); at != std::string::npos; at = ci_find(text, n, at + 1)) {
            size_t p = at + n.size();
            at = put_mask(text, p, value_end(text, p, "<"));
        }
    }
}

void mask_json_members(std::string& text)
{
    for (const char* name : {"\"access_token\"", "\"refresh_token\"", "\"token\"", "\"password\""}) {
        std::string n = name;
        for (size_t at = ci_find(text, n, 0); at != std::string::npos; at = ci_find(text, n, at + 1)) {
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
            at = put_mask(text, b, std::min(p, text.size()));
        }
    }
}

}

std::string mask_secrets(const std::string& text)
{
    std::string out = text;
    mask_header_lines(out);
    mask_multipart_fields(out);
    mask_form_fields(out);
    mask_xml_elements(out);
    mask_json_members(out);
    return out;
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
    return true;
}

void write_failure_files(const std::string& request, const std::string& reply)
{
    write_private_file("last_failed_request.xml", mask_secrets(request));
    write_private_file("last_failed_reply.xml", mask_secrets(reply));
}

}
