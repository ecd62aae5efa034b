#pragma once
// "last_failed_request.xml" and "last_failed_reply.xml": what was sent and
// received when a reply could not be processed. Secrets never reach them.
#include <string>

namespace platform {

// Masks tokens and passwords in request or reply text: header lines
// (X-Access-Token, X-EBAY-API-IAF-TOKEN, Authorization), multipart and
// url-encoded form fields (token, password, refresh_token, code), XML elements
// (eBayAuthToken, Password, token) and JSON members (access_token,
// refresh_token). Everything else is left as it is.
std::string mask_secrets(const std::string& text);

// Writes both files (masked) into the current directory with mode 0600,
// and "last_failed_status.txt" with the reply's status ("HTTP status 404
// Not Found"; empty when not known). Failures are ignored.
void write_failure_files(const std::string& request, const std::string& reply, const std::string& status = {});

// Writes a file with mode 0600 through a temporary file ("<path>.XXXXXX")
// and a rename, then flushes the folder. Returns false on failure.
bool write_private_file(const std::string& path, const std::string& content);

// Removes the temporary files of write_private_file for `path` that a crash
// or power cut left behind ("<path>." and six letters or digits). Only when
// nothing else can be writing it (at start, once this process is the one of
// its settings folder).
void remove_unfinished_writes(const std::string& path);

}
