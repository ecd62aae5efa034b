# Sourced by scripts/run and scripts/test: installs the Debian packages the
# build needs, only those that are missing (apt-get update once).
PARTWRIGHT_PACKAGES="cmake ninja-build g++ pkg-config libwxgtk3.2-dev libwxgtk-webview3.2-dev
nlohmann-json3-dev libcurl4-openssl-dev libpugixml-dev duktape-dev libgumbo-dev uuid-dev
libqrencode-dev libcpp-httplib-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool
ccache libgphoto2-dev libcups2-dev libcairo2-dev libpango1.0-dev libvips-dev libvips-tools libzbar-dev libzint-dev
libpoppler-glib-dev"

install_missing_packages() {
    local missing=() installed p
    # One question for every package: the names of those installed.
    # shellcheck disable=SC2086
    installed=" $(dpkg-query -W -f='${Package} ${Status}\n' $PARTWRIGHT_PACKAGES 2>/dev/null |
        awk '/ install ok installed$/ { printf "%s ", $1 }')"
    for p in $PARTWRIGHT_PACKAGES; do
        case "$installed" in
            *" $p "*) ;;
            *) missing+=("$p") ;;
        esac
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}"
        local sudo=""
        [ "$(id -u)" -ne 0 ] && sudo="sudo"
        $sudo apt-get update -qq
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
}

# build_tree DIR [cmake options...] [-- targets...]: configures (once) and
# builds with all cores: everything, or only the targets named after "--".
build_tree() {
    local dir=$1
    shift
    local options=() targets=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        options+=("$1")
        shift
    done
    [ $# -gt 0 ] && shift
    targets=("$@")
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S "$ROOT" -B "$dir" -G Ninja "${options[@]}"
    fi
    if [ ${#targets[@]} -gt 0 ]; then
        cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}"
    else
        cmake --build "$dir" -j "$(nproc)"
    fi
}
