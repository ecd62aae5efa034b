#pragma once
// The program's embedded resources (pictures, pages, sound, icon), built from
// resources/resources.txt.
namespace platform {

struct resource_entry {
    const char* type;   // "PNG", "HTML", "WAVE", "ICON"
    int id;
    const char* begin;
    const char* end;
};

// Ends with an entry whose type is null.
extern const resource_entry resource_table[];

}
