#pragma once
// The script engine that evaluates the part templates' price equations.
//
// The price research runs statements that define the statistics of a search
// and a conditional helper, then evaluates the template's equation over them:
//
//   ScriptEngine engine;
//   engine.exec("max=60;min=10;mymax=3.40282e+38;mymin=0;med=20;avg=30;n=3;"
//               "function IF(a, b, c) {if (a) return b; return c;}");
//   script_value v = engine.eval("IF(n > 5, med, avg)");   // number 30
//
// The language is ECMAScript (the system's duktape), which runs the catalogue's
// equations (arithmetic, comparisons, ?:, Math, helper functions defined in
// script text) as the engine they were written for did. Scripts get the
// standard built-ins only: no host bindings at all, no file, network or process
// access; the engine's own `Duktape` object (finalizers, garbage-collector and
// error hooks) is removed as well.
//
// Limits, so that a faulty or hostile equation cannot hang or exhaust the
// program:
//  - time: a run (one exec or eval) that lasts longer than `script_limits::time`
//    (1 s) is stopped by the watchdog (see scriptwatchdog.h: a signal that
//    jumps out of the engine when it interrupts the engine's own code). A
//    stopped run leaves the heap inconsistent, so the engine throws the heap
//    away and starts the next call on a fresh one: it stays usable, but the
//    variables and functions defined before the stop are gone.
//  - memory: the heap lives within `script_limits::memory` bytes (16 MiB);
//    beyond it the script gets the engine's out-of-memory error.
//
// Each engine has its own heap, so two engines never see each other's
// globals. An engine is used by one thread at a time; engines on different
// threads run independently.
//
// Equations are compiled once per engine and text and kept (up to 256
// texts), so re-evaluating the same equation over new statistics is cheap.
#include "core/scriptsite.h"
#include "core/scriptvalue.h"

#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

// A script that failed: its text does not parse, it names something undefined,
// throws, runs out of memory or time. The message is the engine's own
// ("ReferenceError: identifier 'foo' undefined").
class script_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct script_limits {
    std::chrono::milliseconds time{1000};
    std::size_t memory = std::size_t(16) << 20;
};

class ScriptEngine {
public:
    // Throws script_error when the engine cannot be set up.
    ScriptEngine();
    explicit ScriptEngine(script_limits limits);
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    // Runs UTF-8 script text as statements. What it defines stays visible to
    // later calls on this engine. Returns false when the text failed (syntax
    // error, exception, time or memory limit); it never throws.
    bool exec(std::string_view script);

    // Evaluates UTF-8 text and returns the value of its last expression
    // statement (an empty text gives an empty value). Throws script_error with
    // the engine's message when the evaluation fails.
    script_value eval(std::string_view expression);

private:
    struct job;
    using work_fn = void (*)(duk_context*, job&);

    // Runs `work` inside the engine under the time limit. Returns false when
    // the run was stopped or the engine failed fatally; the heap is then gone
    // and `job::error` says why.
    bool run(work_fn work, job& j);
    bool ensure_heap(job& j);
    void drop_heap();

    static void setup_heap(duk_context* ctx, job& j);
    static void exec_work(duk_context* ctx, job& j);
    static void eval_work(duk_context* ctx, job& j);
    static void destroy_work(duk_context* ctx, job& j);

    script_limits limits_;
    ScriptSite site_;
    duk_context* ctx_ = nullptr;
    unsigned cached_ = 0;  // compiled equations kept in the heap
};
