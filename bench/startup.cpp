// Start-up: from the program's process start to its main window mapped and
// drawn (the X server's first damage to it after it was mapped), with
// the stand-in on loopback as the maker's server and eBay and a settings
// folder that lets the program start straight into its main window (a
// profile, tokens, the reference data and the category tree in place, as a
// seller has them from the second start on: a first, untimed start fetches
// the reference data into the folder, which each timed start then finds). The
// figures to hold: under 0.35 s (the counter of_bound: the mean time over
// that bound), and within 1.5 times the floor, the least wxWidgets program
// showing one frame (bench/floor), started alternately with the program in
// the same run (of_floor: the ratio of their medians; floor_ms and
// program_ms the medians themselves). Needs a display: run under xvfb-run.
#include "median.h"

#include "standin/standin.h"

#include <benchmark/benchmark.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/damagewire.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const double bound_seconds = 0.35;
const double floor_bound = 1.5;

std::string hex(long long value)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08llx", value & 0xffffffffLL);
    return buf;
}

// A settings folder as the demo's: endpoints, profile, tokens, category tree.
void write_settings(const std::string& home, const std::string& url, int port)
{
    fs::create_directories(home + "/config/Partwright");
    fs::create_directories(home + "/data/Partwright");
    fs::permissions(home + "/config/Partwright", fs::perms::owner_all, fs::perm_options::replace);
    const long long now = std::time(nullptr);
    std::ofstream reg(home + "/config/Partwright/registry.reg", std::ios::trunc);
    reg << "Windows Registry Editor Version 5.00\n\n"
        << "[HKEY_CURRENT_USER\\Software\\Partwright]\n"
        << "\"Server URL\"=\"" << url << "\"\n"
        << "\"eBay URL\"=\"" << url << "\"\n"
        << "\"eBay user\"=\"cedarflats_parts\"\n"
        << "\"First Name\"=\"Morgan\"\n"
        << "\"Last Name\"=\"Ellery\"\n"
        << "\"Phone\"=\"(740) 555-0142\"\n"
        << "\"My PayPal\"=\"orders@cedarflats.example\"\n"
        << "\"My Postal Code\"=\"43701\"\n"
        << "\"eBay Access Token\"=\"demo-access-token\"\n"
        << "\"eBay Access Token Expires At\"=dword:" << hex(now + 7200) << "\n"
        << "\"eBay Refresh Token\"=\"demo-refresh-token\"\n"
        << "\"eBay Refresh Token Expires At\"=dword:" << hex(now + 47304000) << "\n"
        << "\"CCAPI Host\"=\"127.0.0.1\"\n"
        << "\"CCAPI Port\"=dword:" << hex(port) << "\n"
        << "\"eBay Dev ID\"=\"demo-dev-id\"\n"
        << "\"eBay App ID\"=\"demo-app-id\"\n"
        << "\"eBay Cert ID\"=\"demo-cert-id\"\n"
        << "\"eBay RuName\"=\"Partwright_Demo-RuName\"\n";
    reg.close();
    fs::permissions(home + "/config/Partwright/registry.reg", fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace);
    fs::copy_file(std::string(STANDIN_DATA_DIR) + "/categories.json", home + "/data/Partwright/categories.json",
                  fs::copy_options::overwrite_existing);
}

pid_t start_program(const char* program, const std::string& home)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    ::setenv("NO_AT_BRIDGE", "1", 1);
    ::setenv("GTK_A11Y", "none", 1);
    if (::chdir(home.c_str()) != 0)
        ::_exit(127);
    ::execl(program, program, static_cast<char*>(nullptr));
    ::_exit(127);
}

// The process that owns a window (_NET_WM_PID, set by the toolkit).
long window_pid(Display* display, Window window)
{
    static const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && count == 1)
        pid = *reinterpret_cast<long*>(data);
    if (data)
        XFree(data);
    return pid;
}

// The X Damage extension, through the library the toolkit itself loads (its
// functions and its event as libXdamage declares them): a window's first
// damage is its first drawing.
struct damage_notify_event {
    int type;
    unsigned long serial;
    Bool send_event;
    Display* display;
    Drawable drawable;
    XID damage;
    int level;
    Bool more;
    Time timestamp;
    XRectangle area;
    XRectangle geometry;
};

class damage_watch {
public:
    explicit damage_watch(Display* display) : display(display)
    {
        void* library = ::dlopen("libXdamage.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return;
        const auto query_extension =
            reinterpret_cast<Bool (*)(Display*, int*, int*)>(::dlsym(library, "XDamageQueryExtension"));
        const auto query_version =
            reinterpret_cast<Status (*)(Display*, int*, int*)>(::dlsym(library, "XDamageQueryVersion"));
        create = reinterpret_cast<XID (*)(Display*, Drawable, int)>(::dlsym(library, "XDamageCreate"));
        subtract = reinterpret_cast<void (*)(Display*, XID, XID, XID)>(::dlsym(library, "XDamageSubtract"));
        int error_base = 0, major = 1, minor = 1;
        if (!query_extension || !query_version || !create || !subtract ||
            !query_extension(display, &event_base, &error_base) || !query_version(display, &major, &minor))
            create = nullptr;
    }

    bool usable() const { return create != nullptr; }

    // Reports each drawing to window from now on (a window just created:
    // before the toolkit can draw it).
    void watch(Window window) { create(display, window, XDamageReportNonEmpty); }

    // The window event drew to, if it is a damage report (then the next
    // drawing is reported again); 0 when it is another event.
    Window drawn(const XEvent& event)
    {
        if (event.type != event_base + XDamageNotify)
            return 0;
        const auto& damage = reinterpret_cast<const damage_notify_event&>(event);
        subtract(display, damage.damage, None, None);
        return damage.drawable;
    }

private:
    Display* display;
    int event_base = 0;
    XID (*create)(Display*, Drawable, int) = nullptr;
    void (*subtract)(Display*, XID, XID, XID) = nullptr;
};

// A window that went while it was looked at is none of the program's.
int ignore_x_error(Display*, XErrorEvent*)
{
    return 0;
}

// Waits for a top-level window of the process, at least half the screen
// wide (the main window; the small starting window does not count), to be
// mapped and then drawn (the map alone comes before the window's contents
// are out). False when the process ends first.
bool wait_for_main_window(Display* display, damage_watch& damage, pid_t pid)
{
    const int half_width = DisplayWidth(display, DefaultScreen(display)) / 2;
    Window main_window = 0;
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == CreateNotify) {
                // Watched from its making, so that no drawing is missed.
                damage.watch(event.xcreatewindow.window);
                continue;
            }
            if (const Window drawn = damage.drawn(event)) {
                if (main_window && drawn == main_window)
                    return true;
                continue;
            }
            if (event.type != MapNotify || main_window)
                continue;
            const Window window = event.xmap.window;
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display, window, &attributes) || attributes.width < half_width)
                continue;
            if (window_pid(display, window) == pid)
                main_window = window;
        }
        int status;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return false;
        // Until the X server has something to say, or a moment passes.
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(ConnectionNumber(display), &fds);
        timeval tick{0, 2000};
        ::select(ConnectionNumber(display) + 1, &fds, nullptr, nullptr, &tick);
    }
}

void stop_program(pid_t pid)
{
    ::kill(pid, SIGTERM);
    int status;
    for (int i = 0; i < 500; ++i) {
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return;
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
}

// Starts the program with the settings folder and times it until its main
// window is drawn, then ends it; negative when it ended first.
double seconds_to_main_window(Display* display, damage_watch& damage, const char* program, const std::string& home)
{
    XSync(display, True);   // no map or drawing of an earlier run is counted
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = start_program(program, home);
    const bool mapped = wait_for_main_window(display, damage, pid);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    stop_program(pid);
    return mapped ? seconds : -1;
}

std::string registry_file(const std::string& home)
{
    return home + "/config/Partwright/registry.reg";
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The settings of a seller who has started the program before: those above,
// to which a first start, untimed, added the eBay reference data it fetched
// (a start fetches it only while it is missing). Empty when that start ended
// before its main window showed.
std::string returning_seller_settings(Display* display, damage_watch& damage, const std::string& home,
                                     const std::string& url, int port)
{
    write_settings(home, url, port);
    if (seconds_to_main_window(display, damage, PARTWRIGHT_PROGRAM, home) < 0)
        return {};
    return read_file(registry_file(home));
}

// Puts the settings back as they were before the timed starts, so that each
// start finds the same folder.
void put_back_settings(const std::string& home, const std::string& settings)
{
    std::ofstream reg(registry_file(home), std::ios::binary | std::ios::trunc);
    reg << settings;
    reg.close();
    fs::permissions(registry_file(home), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
}

void BM_StartUpToMainWindow(benchmark::State& state)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        state.SkipWithError("no display: run under xvfb-run");
        return;
    }
    XSetErrorHandler(ignore_x_error);
    damage_watch damage(display);
    if (!damage.usable()) {
        state.SkipWithError("the X server or libXdamage has no Damage extension: no drawing can be seen");
        XCloseDisplay(display);
        return;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    standin::server server;
    const int port = server.start();
    char folder[] = "/tmp/pw-bench-startup-XXXXXX";
    const std::string home = ::mkdtemp(folder);
    std::vector<double> program, floor;
    const std::string settings = returning_seller_settings(display, damage, home, server.base_url(), port);
    if (settings.empty())
        state.SkipWithError("the program ended before its main window showed");
    for (auto _ : state) {
        if (settings.empty())
            break;
        // The two alternate which goes first, so that neither always finds
        // the machine's caches warmed by the other.
        const bool floor_first = program.size() % 2 == 1;
        put_back_settings(home, settings);
        const double floor_before = floor_first ? seconds_to_main_window(display, damage, ONE_FRAME_PROGRAM, home) : 0;
        const double seconds = seconds_to_main_window(display, damage, PARTWRIGHT_PROGRAM, home);
        const double floor_after = floor_first ? 0 : seconds_to_main_window(display, damage, ONE_FRAME_PROGRAM, home);
        if (seconds < 0 || floor_before < 0 || floor_after < 0) {
            state.SkipWithError(seconds < 0 ? "the program ended before its main window showed"
                                            : "the one-frame program ended before its window showed");
            break;
        }
        state.SetIterationTime(seconds);
        program.push_back(seconds);
        floor.push_back(floor_first ? floor_before : floor_after);
    }
    if (!program.empty()) {
        double total = 0;
        for (double seconds : program)
            total += seconds;
        state.counters["of_bound"] = total / double(program.size()) / bound_seconds;
        state.counters["program_ms"] = 1000 * median(program);
        state.counters["floor_ms"] = 1000 * median(floor);
        state.counters["of_floor"] = median(program) / median(floor);
        state.counters["of_floor_bound"] = median(program) / median(floor) / floor_bound;
    }
    std::error_code ignored;
    fs::remove_all(home, ignored);
    XCloseDisplay(display);
}
BENCHMARK(BM_StartUpToMainWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}
