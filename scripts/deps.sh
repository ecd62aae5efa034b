# Sourced by scripts/run and scripts/test: installs the Debian packages the
# build needs, only those that are missing (apt-get update once), and builds.
# Every step that fails says which it was and what to do, and the script ends
# with a non-zero status: never silently.
PARTWRIGHT_PACKAGES="cmake ninja-build g++ pkg-config libwxgtk3.2-dev libwxgtk-webview3.2-dev
nlohmann-json3-dev libcurl4-openssl-dev libpugixml-dev duktape-dev libgumbo-dev uuid-dev
libqrencode-dev libcpp-httplib-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool
ccache libgphoto2-dev libcups2-dev libcairo2-dev libpango1.0-dev libvips-dev libvips-tools libzbar-dev libzint-dev
libpoppler-glib-dev liblcms2-dev libglib2.0-dev"

# fail STEP ADVICE: says what failed and what to do, then ends the script.
fail() {
    echo "partwright: $1 failed${2:+ ($2)}" >&2
    exit 1
}

install_missing_packages() {
    local missing=() installed="" p sudo=""
    # One question for every package: the names of those installed. dpkg-query
    # exits 1 when any of them is not installed, which is what a fresh machine
    # is expected to answer; the lines it printed for the others still count.
    # shellcheck disable=SC2086
    installed=" $(dpkg-query -W -f='${Package} ${Status}\n' $PARTWRIGHT_PACKAGES 2>/dev/null |
        awk '/ install ok installed$/ { printf "%s ", $1 }' || true)"
    for p in $PARTWRIGHT_PACKAGES; do
        case "$installed" in
            *" $p "*) ;;
            *) missing+=("$p") ;;
        esac
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    echo "Installing: ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null 2>&1 ||
            fail "installing ${missing[*]}" "not root and no sudo: run as root, or install them with apt-get"
        sudo="sudo"
    fi
    $sudo apt-get update -qq ||
        fail "apt-get update" "run as root or with sudo, and check that the package sources can be reached"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" ||
        fail "apt-get install of ${missing[*]}" "run as root or with sudo; apt-get's own message above says more"
}

# build_tree DIR [cmake options...] [-- targets...]: configures (once) and
# builds with all cores: everything, or only the targets named after "--".
build_tree() {
    # A checkout in another folder (a fresh clone, CI's) shares the compiler
    # cache: paths below the checkout are cached as relative ones.
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$ROOT}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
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
        cmake -S "$ROOT" -B "$dir" -G Ninja "${options[@]}" ||
            fail "configuring the build in $dir" "cmake's message above says what is missing; remove $dir and try again"
    fi
    if [ ${#targets[@]} -gt 0 ]; then
        cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}" ||
            fail "building ${targets[*]} in $dir" "the compiler's message above says where"
    else
        cmake --build "$dir" -j "$(nproc)" ||
            fail "building in $dir" "the compiler's message above says where"
    fi
}
