#pragma once
// The host side of one script engine heap: what the program gives the engine.
//
// It gives memory and nothing else: no host objects, no functions, no access
// to files, the network or processes. Every allocation of the heap comes from
// the site, within a byte budget (a script that asks for more gets the engine's
// out-of-memory error), and the site knows every block it handed out, so a heap
// that a stop left inconsistent is thrown away by freeing its blocks without
// the engine's help (`release_all`). The engine's fatal-error callback lands
// here too and ends the current run (script_watchdog::fail_current) instead of
// the process.
//
// A site belongs to one engine and is used by one thread at a time.
#include <cstddef>

struct duk_hthread;
typedef struct duk_hthread duk_context;

class ScriptSite {
public:
    explicit ScriptSite(std::size_t budget);
    ~ScriptSite();
    ScriptSite(const ScriptSite&) = delete;
    ScriptSite& operator=(const ScriptSite&) = delete;

    // A new engine heap over this site's memory; null when the engine could
    // not set one up within the budget. Call inside a run (script_watchdog).
    duk_context* create_heap();

    // Frees every block still handed out, without calling the engine.
    void release_all();

    std::size_t in_use() const { return used_; }
    std::size_t budget() const { return budget_; }

private:
    struct alignas(16) block {
        block* prev;
        block* next;
        std::size_t size;
    };

    static void* allocate(void* site, std::size_t size);
    static void* reallocate(void* site, void* ptr, std::size_t size);
    static void release(void* site, void* ptr);
    static void fatal(void* site, const char* message);

    void link(block* b);
    void unlink(block* b);

    block head_{&head_, &head_, 0};  // sentinel of the ring of blocks
    std::size_t used_ = 0;
    std::size_t budget_;
};
