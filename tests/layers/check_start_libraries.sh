#!/bin/sh
# The program loads at its start only the libraries its first window needs:
# the network's, the printing system's, the barcodes', the cameras' and the
# picture engine's libraries are opened on their first use
# (src/platform/curllibrary.h, cupslibrary.h, zintlibrary.h,
# qrencodelibrary.h, gphoto2library.h, pictureengine.h). Fails, naming
# them, when the program's file asks the loader for one of them at start.
program="$1"
if ! command -v readelf >/dev/null 2>&1; then
    echo "readelf is missing"
    exit 1
fi
needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
if [ -z "$needed" ]; then
    echo "$program: no libraries read"
    exit 1
fi
loaded_at_start=$(printf '%s\n' "$needed" | grep -E '^lib(curl|curl-gnutls|cups|vips|vips-cpp|zint|qrencode|gphoto2|gphoto2_port)\.so' || true)
if [ -n "$loaded_at_start" ]; then
    echo "$program loads at its start what it opens on first use:"
    printf '  %s\n' $loaded_at_start
    exit 1
fi
echo "none of libcurl, libcups, libvips, libzint, libqrencode, libgphoto2 among $(printf '%s\n' "$needed" | wc -l) libraries loaded at start"
