#include "app/showfilter.h"

#include "core/settings.h"

int read_show_setting()
{
    return read_registry_dword("Show", default_show);
}

bool class_shown(int show, catalogue_kind kind, bool builtin, bool hidden)
{
    const int bit = hidden ? 0x04 : builtin ? 0x01 : 0x02;
    return (show & (bit << static_cast<int>(kind))) != 0;
}
