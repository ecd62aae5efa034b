#include "core/scriptengine.h"

#include "core/scriptwatchdog.h"

#include <algorithm>
#include <duktape.h>

#include <csetjmp>

// Inside a run (between sigsetjmp in ScriptEngine::run and its end) the
// functions below keep no objects with destructors in their own frames: a stop
// jumps over them. They write their results into the job, which lives outside
// the run.
struct ScriptEngine::job {
    const char* text = nullptr;
    std::size_t length = 0;
    ScriptSite* site = nullptr;
    unsigned* cached = nullptr;

    duk_context* created = nullptr;  // set up by setup_heap
    bool setup_failed = false;

    bool ok = false;  // the script completed
    script_value::kind kind = script_value::kind::empty;
    double number = 0;
    bool boolean = false;
    std::string raw;    // a text result or the script's error, as the engine holds it
    std::string error;  // why a run was stopped or the heap could not be set up
};

namespace {

constexpr unsigned max_cached_equations = 256;
constexpr const char* cache_key = "equations";

// Texts inside the engine are CESU-8: characters beyond the 16-bit range are
// kept as two encoded surrogates, and a lone surrogate can occur. Turns that
// into valid UTF-8 (a lone surrogate or a broken sequence becomes U+FFFD).
std::string to_utf8(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const unsigned char* end = p + s.size();
    auto put = [&out](char32_t c) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    };
    // Decodes one sequence at q; returns its length (0 when broken).
    auto decode = [end](const unsigned char* q, char32_t& c) -> int {
        unsigned char b = q[0];
        int n;
        char32_t min;
        if (b < 0x80) {
            c = b;
            return 1;
        } else if (b >= 0xC2 && b <= 0xDF) {
            n = 2, c = b & 0x1F, min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            n = 3, c = b & 0x0F, min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            n = 4, c = b & 0x07, min = 0x10000;
        } else {
            return 0;
        }
        if (end - q < n) return 0;
        for (int i = 1; i < n; ++i) {
            if ((q[i] & 0xC0) != 0x80) return 0;
            c = (c << 6) | (q[i] & 0x3F);
        }
        if (c < min || c > 0x10FFFF) return 0;
        return n;
    };
    while (p < end) {
        char32_t c;
        int n = decode(p, c);
        if (n == 0) {
            put(0xFFFD);
            ++p;
            continue;
        }
        p += n;
        if (c >= 0xD800 && c <= 0xDBFF) {
            char32_t low;
            int m = p < end ? decode(p, low) : 0;
            if (m == 3 && low >= 0xDC00 && low <= 0xDFFF) {
                put(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                p += m;
            } else {
                put(0xFFFD);
            }
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            put(0xFFFD);
        } else {
            put(c);
        }
    }
    return out;
}

}  // namespace

void ScriptEngine::setup_heap(duk_context*, job& j) {
    // The engine's own object reaches finalizers, the garbage collector and
    // error hooks: nothing a price equation needs.
    auto setup_body = [](duk_context* ctx, void*) -> duk_ret_t {
        duk_push_global_object(ctx);
        duk_del_prop_string(ctx, -1, "Duktape");
        return 0;
    };
    j.created = j.site->create_heap();
    if (!j.created) return;
    j.setup_failed = duk_safe_call(j.created, setup_body, nullptr, 0, 1) != DUK_EXEC_SUCCESS;
    duk_pop(j.created);
}

void ScriptEngine::exec_work(duk_context* ctx, job& j) {
    auto exec_body = [](duk_context* ctx, void* data) -> duk_ret_t {
        auto& j = *static_cast<job*>(data);
        duk_eval_lstring_noresult(ctx, j.text, j.length);
        return 0;
    };
    j.ok = duk_safe_call(ctx, exec_body, &j, 0, 1) == DUK_EXEC_SUCCESS;
    duk_pop(ctx);
}

void ScriptEngine::eval_work(duk_context* ctx, job& j) {
    // Evaluates the text as eval code in the global scope, as duk_eval does,
    // but keeps the compiled function per text in the heap stash.
    auto eval_body = [](duk_context* ctx, void* data) -> duk_ret_t {
        auto& j = *static_cast<job*>(data);
        duk_push_heap_stash(ctx);  // 0
        if (!duk_get_prop_string(ctx, 0, cache_key) || *j.cached >= max_cached_equations) {
            duk_pop(ctx);
            duk_push_bare_object(ctx);
            duk_dup_top(ctx);
            duk_put_prop_string(ctx, 0, cache_key);
            *j.cached = 0;
        }
        // 1: the cache
        duk_push_lstring(ctx, j.text, j.length);  // 2: the text
        duk_dup(ctx, 2);
        if (!duk_get_prop(ctx, 1)) {  // 3: the compiled text
            duk_pop(ctx);
            duk_compile_lstring(ctx, DUK_COMPILE_EVAL, j.text, j.length);
            duk_dup(ctx, 2);
            duk_dup(ctx, 3);
            duk_put_prop(ctx, 1);
            ++*j.cached;
        }
        duk_push_global_object(ctx);
        duk_call_method(ctx, 0);
        return 1;
    };
    j.ok = duk_safe_call(ctx, eval_body, &j, 0, 1) == DUK_EXEC_SUCCESS;
    if (!j.ok) {
        duk_size_t n = 0;
        const char* s = duk_safe_to_lstring(ctx, -1, &n);
        j.raw.assign(s, n);
    } else {
        switch (duk_get_type(ctx, -1)) {
        case DUK_TYPE_UNDEFINED:
        case DUK_TYPE_NONE:
            j.kind = script_value::kind::empty;
            break;
        case DUK_TYPE_NULL:
            j.kind = script_value::kind::null;
            break;
        case DUK_TYPE_BOOLEAN:
            j.kind = script_value::kind::boolean;
            j.boolean = duk_get_boolean(ctx, -1);
            break;
        case DUK_TYPE_NUMBER:
            j.kind = script_value::kind::number;
            j.number = duk_get_number(ctx, -1);
            break;
        case DUK_TYPE_STRING:
            if (duk_is_symbol(ctx, -1)) {
                j.kind = script_value::kind::object;
            } else {
                j.kind = script_value::kind::string;
                duk_size_t n = 0;
                const char* s = duk_get_lstring(ctx, -1, &n);
                j.raw.assign(s, n);
            }
            break;
        default:  // objects, functions, buffers, pointers
            j.kind = script_value::kind::object;
            break;
        }
    }
    duk_pop(ctx);
}

void ScriptEngine::destroy_work(duk_context* ctx, job&) { duk_destroy_heap(ctx); }

ScriptEngine::ScriptEngine() : ScriptEngine(script_limits{}) {}

ScriptEngine::ScriptEngine(script_limits limits) : limits_(limits), site_(limits.memory) {
    script_watchdog::attach();
    job j;
    if (!ensure_heap(j)) {
        script_watchdog::detach();
        throw script_error("Failed to start the script engine: " + j.error);
    }
}

ScriptEngine::~ScriptEngine() {
    drop_heap();
    script_watchdog::detach();
}

void ScriptEngine::drop_heap() {
    if (ctx_) {
        job j;
        if (run(&ScriptEngine::destroy_work, j)) ctx_ = nullptr;
    }
    site_.release_all();
    cached_ = 0;
}

bool ScriptEngine::run(work_fn work, job& j) {
    j.site = &site_;
    j.cached = &cached_;
    script_watchdog::run r;
    // The limit is for scripts. Setting up or tearing down a heap is the
    // engine's own work, which a loaded machine may slow well past a short
    // script limit; it gets a generous bound of its own.
    const bool engine_work = work == &ScriptEngine::setup_heap || work == &ScriptEngine::destroy_work;
    const auto limit = engine_work ? std::max<std::chrono::milliseconds>(limits_.time, std::chrono::seconds(30))
                                   : limits_.time;
    script_watchdog::enter(r, limit);
    if (sigsetjmp(r.jump, 0) == 0) {
        work(ctx_, j);
        script_watchdog::leave(r);
        return true;
    }
    script_watchdog::leave(r);
    // The heap is in whatever state the stop found it: throw it away whole.
    ctx_ = nullptr;
    site_.release_all();
    cached_ = 0;
    if (r.stopped == script_watchdog::timed_out)
        j.error = "Script stopped: it ran longer than " + std::to_string(limits_.time.count()) + " ms.";
    else
        j.error = std::string("Script engine failure: ") + r.failure;
    return false;
}

bool ScriptEngine::ensure_heap(job& j) {
    if (ctx_) return true;
    j.created = nullptr;
    j.setup_failed = false;
    if (!run(&ScriptEngine::setup_heap, j)) return false;
    if (!j.created || j.setup_failed) {
        site_.release_all();
        j.error = "not enough memory.";
        return false;
    }
    ctx_ = j.created;
    cached_ = 0;
    return true;
}

bool ScriptEngine::exec(std::string_view script) {
    job j;
    j.text = script.data();
    j.length = script.size();
    if (!ensure_heap(j) || !run(&ScriptEngine::exec_work, j)) return false;
    return j.ok;
}

script_value ScriptEngine::eval(std::string_view expression) {
    job j;
    j.text = expression.data();
    j.length = expression.size();
    if (!ensure_heap(j)) throw script_error("Failed to start the script engine: " + j.error);
    if (!run(&ScriptEngine::eval_work, j)) throw script_error(j.error);
    if (!j.ok) throw script_error(to_utf8(j.raw));
    switch (j.kind) {
    case script_value::kind::empty: return script_value();
    case script_value::kind::null: return script_value::null();
    case script_value::kind::boolean: return script_value(j.boolean);
    case script_value::kind::number: return script_value(j.number);
    case script_value::kind::string: return script_value(to_utf8(j.raw));
    case script_value::kind::object: return script_value::object();
    }
    return script_value();
}
