#pragma once
// Helpers of the hand-written catalogue JSON writers.
#include "core/specific.h"

#include <wx/string.h>

#include <ostream>
#include <string>

// The text with every backslash doubled, every double quote preceded by a
// backslash, tab written as \t, and every other control character escaped
// (\n, \r, \b, \f, or \u00XX), so the result is always a valid JSON string body.
wxString json_escape(const wxString& text);

// Appends the UTF-8 form of json_escape(text) to out.
void append_json_escaped(std::string& out, const wxString& text);
// Appends '"', the escaped text and '"'.
void append_json_string(std::string& out, const wxString& text);

// Writes {"name": "<name>","value": "<value>"} (both escaped; the user id is not written).
void write_specific_json(std::ostream& out, const specific& s);
