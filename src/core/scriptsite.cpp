/*
 * Backs one engine heap with malloc'd blocks, each behind a header that links it into a ring
 * around the sentinel `head_` and records its size, so `used_` is the sum of the sizes of the
 * blocks in the ring. The engine reaches the site only through the static callbacks, which get it
 * back from their user pointer; `release_all` frees the same ring without the engine.
 */
#include "core/scriptsite.h"

#include "core/scriptwatchdog.h"

#include <duktape.h>

#include <cstdlib>

ScriptSite::ScriptSite(std::size_t budget) : budget_(budget) {}

ScriptSite::~ScriptSite() { release_all(); }

duk_context* ScriptSite::create_heap() {
    // The site itself is passed as the heap's user data, which is how the static callbacks find
    // their `ScriptSite`.
    return duk_create_heap(&ScriptSite::allocate, &ScriptSite::reallocate, &ScriptSite::release, this,
                           &ScriptSite::fatal);
}

void ScriptSite::release_all() {
    block* b = head_.next;
    while (b != &head_) {
        block* next = b->next;
        std::free(b);
        b = next;
    }
    head_.prev = head_.next = &head_;
    used_ = 0;
}

void ScriptSite::link(block* b) {
    b->prev = &head_;
    b->next = head_.next;
    head_.next->prev = b;
    head_.next = b;
    used_ += b->size;
}

void ScriptSite::unlink(block* b) {
    b->prev->next = b->next;
    b->next->prev = b->prev;
    used_ -= b->size;
}

// Each entry point first lets the watchdog stop an overdue run: nothing of the
// site is being changed at that moment.
void* ScriptSite::allocate(void* site, std::size_t size) {
    script_watchdog::checkpoint();
    auto* s = static_cast<ScriptSite*>(site);
    // When `used_` is above `budget_`, the unsigned difference in the first test would wrap to a
    // huge value, so the second test refuses the request in that case.
    if (size > s->budget_ - s->used_ || s->used_ > s->budget_) return nullptr;
    auto* b = static_cast<block*>(std::malloc(sizeof(block) + size));
    if (!b) return nullptr;
    b->size = size;
    s->link(b);
    return b + 1;
}

void* ScriptSite::reallocate(void* site, void* ptr, std::size_t size) {
    script_watchdog::checkpoint();
    auto* s = static_cast<ScriptSite*>(site);
    if (!ptr) return allocate(site, size);
    block* b = static_cast<block*>(ptr) - 1;
    if (size == 0) {
        release(site, ptr);
        return nullptr;
    }
    // Only growth is held against the budget: with budget 100, used 90 and an 8-byte block, asking
    // for 20 needs 12 more than the 10 left and fails, while shrinking always goes ahead.
    if (size > b->size && size - b->size > s->budget_ - s->used_) return nullptr;
    // Unlinked first because realloc may move the block and free the old address that its
    // neighbours point to; afterwards either the moved or the old block is linked back.
    s->unlink(b);
    auto* moved = static_cast<block*>(std::realloc(b, sizeof(block) + size));
    if (!moved) {
        s->link(b);  // the old block is still valid
        return nullptr;
    }
    moved->size = size;
    s->link(moved);
    return moved + 1;
}

void ScriptSite::release(void* site, void* ptr) {
    script_watchdog::checkpoint();
    if (!ptr) return;
    auto* s = static_cast<ScriptSite*>(site);
    block* b = static_cast<block*>(ptr) - 1;
    s->unlink(b);
    std::free(b);
}

// Instead of returning to the engine, the current run is ended with the message kept for the
// caller.
void ScriptSite::fatal(void*, const char* message) { script_watchdog::fail_current(message); }
