/*
 * Checks the script engine that evaluates price equations over research statistics: exec runs
 * statements and reports any failure as false, while eval returns a script_value and throws
 * script_error on failure. Many tests first load one of the statistics strings below, which set
 * the globals max, min, mymax, mymin, med, avg and n and define IF, then evaluate equations
 * against them. Other tests cover the time limit and memory cap given through script_limits, what
 * survives a stopped run, and engines used on separate threads or moved between them.
 */
#include "core/scriptengine.h"
#include "core/scriptwatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>

namespace {

using namespace std::chrono_literals;
using kind = script_value::kind;

// What the price research hands the engine for offers of 10, 20 and 60 with
// both bound boxes empty.
const char* const statistics_10_20_60 =
    "max=60;min=10;mymax=3.40282e+38;mymin=0;med=20;avg=30;n=3;"
    "function IF(a, b, c) {if (a) return b; return c;}";

// Offers of 10, 20, 60 and 100 with "$ max" 80 and "$ min" 15.
const char* const statistics_even_count =
    "max=100;min=10;mymax=80;mymin=15;med=60;avg=47.5;n=4;"
    "function IF(a, b, c) {if (a) return b; return c;}";

// A single offer of 0: max keeps its start value, the smallest normal float.
const char* const statistics_single_zero =
    "max=1.17549e-38;min=0;mymax=3.40282e+38;mymin=0;med=0;avg=0;n=1;"
    "function IF(a, b, c) {if (a) return b; return c;}";

// Whole milliseconds on the steady clock, so the timing checks ignore wall-clock changes;
// duration_cast truncates, so 199.9 ms reads as 199 and the lower bounds below stay strict.
std::chrono::milliseconds elapsed_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

// One equation evaluated over one statistics string, with the number and the type code the result
// must report.
struct number_case {
    const char* statistics;
    const char* equation;
    double value;
    int type_number;  // 3 a whole 32-bit value, 5 any other number
};

TEST(ScriptEngine, EquationsOverTheStatistics) {
    // Worked cases: over 10, 20, 60, (max + min) / 2 * 0.9 is 70 / 2 * 0.9 = 31.5, not whole, so
    // type 5; avg * 100000000 is 3e9, whole but above 2147483647, so also 5; over the even count,
    // IF(n > 3, med, avg) - 0.01 takes med, 60 - 0.01 = 59.99.
    const number_case cases[] = {
        {statistics_10_20_60, "avg", 30, 3},
        {statistics_10_20_60, "max*2", 120, 3},
        {statistics_10_20_60, "min", 10, 3},
        {statistics_10_20_60, "n", 3, 3},
        {statistics_10_20_60, "IF(n > 5, med, avg)", 30, 3},
        {statistics_10_20_60, "IF(n > 2, med, avg)", 20, 3},
        {statistics_10_20_60, "IF(avg > mymax, mymax, avg)", 30, 3},
        {statistics_10_20_60, "IF(avg < mymin, mymin, IF(avg > mymax, mymax, avg))", 30, 3},
        {statistics_10_20_60, "(max + min) / 2 * 0.9", 31.5, 5},
        {statistics_10_20_60, "Math.round(avg * 1.1)", 33, 3},
        {statistics_10_20_60, "avg < 50 ? 50 : avg", 50, 3},
        {statistics_10_20_60, "mymax", 3.40282e+38, 5},
        {statistics_10_20_60, "avg * 100000000", 3e9, 5},  // beyond the 32-bit range
        {statistics_10_20_60, "avg // the usual one\n", 30, 3},
        {statistics_even_count, "med", 60, 3},
        {statistics_even_count, "avg", 47.5, 5},
        {statistics_even_count, "IF(avg > mymax, mymax, avg)", 47.5, 5},
        {statistics_even_count, "IF(max > mymax, mymax, max)", 80, 3},
        {statistics_even_count, "IF(min < mymin, mymin, min)", 15, 3},
        {statistics_even_count, "IF(n > 3, med, avg) - 0.01", 59.99, 5},
        {statistics_single_zero, "max", 1.17549e-38, 5},
        {statistics_single_zero, "min + max * 0", 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.equation);
        // A fresh engine per case, so no global or kept equation from an earlier case reaches the
        // next.
        ScriptEngine engine;
        EXPECT_TRUE(engine.exec(c.statistics));
        script_value v = engine.eval(c.equation);
        ASSERT_EQ(v.type(), kind::number);
        // EXPECT_DOUBLE_EQ allows a few units in the last place, so 60 - 0.01 matches the literal
        // 59.99 despite rounding.
        EXPECT_DOUBLE_EQ(v.number(), c.value);
        EXPECT_EQ(v.type_number(), c.type_number);
    }
}

TEST(ScriptEngine, ResultsThatAreNotNumbersKeepTheirKind) {
    struct other_case {
        const char* equation;
        script_value value;
        int type_number;
    };
    // Codes seen here: 0 for undefined, also for an empty text or a lone comment; 1 null; 8
    // string; 9 object, which covers arrays and functions; 11 boolean.
    const other_case cases[] = {
        {"", script_value(), 0},
        {"  // nothing but a comment", script_value(), 0},
        {"undefined", script_value(), 0},
        {"null", script_value::null(), 1},
        {"'avg'", script_value("avg"), 8},
        {"\"$\" + avg", script_value("$30"), 8},
        {"n > 1", script_value(true), 11},
        {"avg == max", script_value(false), 11},
        {"[avg, max]", script_value::object(), 9},
        {"IF", script_value::object(), 9},
        {"Math.floor", script_value::object(), 9},
    };
    // One engine loaded once serves every case, since none of these equations assigns a global.
    ScriptEngine engine;
    ASSERT_TRUE(engine.exec(statistics_10_20_60));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.equation);
        script_value v = engine.eval(c.equation);
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(v.type_number(), c.type_number);
    }
}

TEST(ScriptEngine, DefinitionsStayForLaterCallsAndEquationsSeeNewValues) {
    ScriptEngine engine;
    ASSERT_TRUE(engine.exec(statistics_10_20_60));
    EXPECT_EQ(engine.eval("IF(n > 2, med, avg)").number(), 20);
    // The same equation again over new statistics: a kept compiled equation
    // must not keep the old value.
    ASSERT_TRUE(engine.exec("n=1;avg=42"));
    EXPECT_EQ(engine.eval("IF(n > 2, med, avg)").number(), 42);
    // The new IF swaps its branches: with n = 1 the test is false, so it now returns b, med, still
    // 20 from the first load.
    ASSERT_TRUE(engine.exec("function IF(a, b, c) {return a ? c : b;}"));
    EXPECT_EQ(engine.eval("IF(n > 2, med, avg)").number(), 20);
    // An assignment inside an equation is seen by the next one.
    EXPECT_EQ(engine.eval("k = avg + 1").number(), 43);
    EXPECT_EQ(engine.eval("k").number(), 43);
}

// 600 distinct texts a round, run twice: the second round asks again for equations a cache of
// compiled ones may have dropped, and each must still give 2 * i.
TEST(ScriptEngine, ManyDistinctEquationsStayCorrectPastTheCompiledCache) {
    ScriptEngine engine;
    ASSERT_TRUE(engine.exec("avg=2"));
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 600; ++i)
            ASSERT_EQ(engine.eval("avg * " + std::to_string(i)).number(), 2.0 * i) << i;
}

TEST(ScriptEngine, FailedEvaluationsThrowTheEnginesMessage) {
    struct failure_case {
        const char* equation;
        const char* message_part;
    };
    const failure_case cases[] = {
        {"avg +", "SyntaxError"},
        {"IF(n > 5, med", "SyntaxError"},
        {"avg avg", "SyntaxError"},
        {"foo", "ReferenceError: identifier 'foo' undefined"},
        {"IF(n > 5, median, avg)", "'median'"},
        {"avg()", "TypeError"},
        {"null.x", "TypeError"},
        {"throw new Error('no offers')", "Error: no offers"},
        {"throw 5", "5"},
        {"throw {toString: function() { return 'custom'; }}", "custom"},
        {"\xff\xfe", "SyntaxError"},
        {"ñandú", "identifier 'ñandú' undefined"},
    };
    ScriptEngine engine;
    ASSERT_TRUE(engine.exec(statistics_10_20_60));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.equation);
        try {
            engine.eval(c.equation);
            ADD_FAILURE() << "no exception";
        } catch (const script_error& e) {
            // Only a fragment is matched; a thrown non-Error value such as 5, or an object with
            // toString, comes back as its string form.
            EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << e.what();
        }
    }
    // The engine goes on with what it had.
    EXPECT_EQ(engine.eval("avg").number(), 30);
}

TEST(ScriptEngine, FaultyStatementsDoNotThrow) {
    ScriptEngine engine;
    // A syntax error runs nothing, so the max of 60 checked below comes from the next line, whose
    // run-time error stops only after max=60 ran.
    EXPECT_FALSE(engine.exec("max=60;min="));
    EXPECT_FALSE(engine.exec("max=60;min=undefined_name"));
    EXPECT_FALSE(engine.exec("throw new Error('x')"));
    // Statements before a run-time error ran; a syntax error runs nothing.
    EXPECT_EQ(engine.eval("max").number(), 60);
    // avg was never set on this engine and the syntax error keeps avg=30 from running, so avg
    // stays unbound and eval throws.
    EXPECT_FALSE(engine.exec("avg=30;avg=;"));
    EXPECT_THROW(engine.eval("avg"), script_error);
    EXPECT_TRUE(engine.exec(""));
}

TEST(ScriptEngine, ScriptsReachNoHostObjects) {
    const char* names[] = {"Duktape", "require", "print",   "alert",         "console", "ActiveXObject",
                           "WScript", "process", "module",  "XMLHttpRequest", "fetch",  "setTimeout"};
    ScriptEngine engine;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // typeof on an unbound name yields the text "undefined" without a ReferenceError, so each
        // name is probed safely.
        EXPECT_EQ(engine.eval(std::string("typeof ") + name).text(), "undefined");
    }
    // The standard built-ins are there.
    EXPECT_EQ(engine.eval("Math.max(1, 7, 3)").number(), 7);
    EXPECT_EQ(engine.eval("parseFloat('12.5') + Number('1')").number(), 13.5);
}

TEST(ScriptEngine, TextsComeBackAsValidUtf8) {
    ScriptEngine engine;
    EXPECT_EQ(engine.eval("'é😀'").text(), "é😀");
    EXPECT_EQ(engine.eval("'\\ud83d\\ude00'").text(), "😀");
    // A lone surrogate cannot be encoded as UTF-8; it comes back as U+FFFD, the bytes EF BF BD.
    EXPECT_EQ(engine.eval("'a\\ud800b'").text(), "a\xEF\xBF\xBD" "b");  // a lone surrogate
    // The result is built with an explicit length of 2, as a C string would end at the zero byte
    // the script kept.
    EXPECT_EQ(engine.eval("'\\u0000x'").text(), std::string("\0x", 2));
}

TEST(ScriptEngine, HostileTextsAreRefused) {
    ScriptEngine engine;
    // 100000 nested parentheses must be refused as an error; the last line shows the engine still
    // works after all three.
    EXPECT_THROW(engine.eval(std::string(100000, '(') + "1" + std::string(100000, ')')), script_error);
    EXPECT_THROW(engine.eval("function f() { return 1 + f(); } f()"), script_error);  // call stack limit
    // The four-byte length keeps the zero byte in the source; had it been cut there, "1" would
    // evaluate instead of throwing.
    EXPECT_THROW(engine.eval(std::string("1\0+1", 4)), script_error);
    EXPECT_EQ(engine.eval("1 + 1").number(), 2);
}

// Scripts that never end on their own, each stopped at the limit.
TEST(ScriptEngine, EndlessScriptsStopAtTheTimeLimit) {
    // Without a watchdog able to stop runs every script below would spin, so the test stops here
    // at once.
    ASSERT_TRUE(script_watchdog::can_stop_runs());
    // The cases cover bare loops, steady allocation, C library calls, caught exceptions, regex
    // backtracking inside one call, and a tail call that never grows the stack: the watchdog must
    // interrupt each kind of work.
    const char* scripts[] = {
        "while(1){}",
        "for(;;);",
        "(function spin() { var i = 0; while (true) { i++; } })()",
        "var a = []; for (;;) { a.push({}); if (a.length > 1000) a = []; }",
        "for (;;) { new Date(2020, 1, 1).getTimezoneOffset(); }",
        "var d = new Date(2020, 1, 1); for (;;) { d.getTimezoneOffset(); }",  // C library time, no allocation
        "for (;;) { Math.pow(Math.random(), 2); }",
        "for (;;) { try { null.x; } catch (e) { String(e); } }",
        "/(a+)+$/.test('aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!')",
        "var s = 'x'; for (;;) { s = (s + s).substring(0, 1000); }",
        "function f() { return f(); } f()",  // a tail call: an endless loop, not a deep stack
    };
    const auto limit = 200ms;
    // 200 ms and 16 << 20 = 16777216 bytes of heap.
    ScriptEngine engine(script_limits{limit, std::size_t(16) << 20});
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        ASSERT_TRUE(engine.exec(statistics_10_20_60));
        auto start = std::chrono::steady_clock::now();
        try {
            engine.eval(script);
            ADD_FAILURE() << "no exception";
        } catch (const script_error& e) {
            // The message names the limit in milliseconds, here 200.
            EXPECT_NE(std::string(e.what()).find("ran longer than 200 ms"), std::string::npos) << e.what();
        }
        auto took = elapsed_since(start);
        EXPECT_GE(took, limit);
        // Stopped at the limit: a loaded machine may add a little; a script
        // the watchdog missed would run on until the test program's end.
        EXPECT_LT(took, limit + 3s);
        // The stopped heap was thrown away: the engine works on a fresh one.
        EXPECT_THROW(engine.eval("avg"), script_error);
        EXPECT_EQ(engine.eval("6 * 7").number(), 42);
    }
}

TEST(ScriptEngine, EndlessLoopStopsWithinASecondByDefault) {
    ScriptEngine engine;
    ASSERT_TRUE(engine.exec(statistics_10_20_60));
    auto start = std::chrono::steady_clock::now();
    // exec reports a stopped run as false where eval would throw.
    EXPECT_FALSE(engine.exec("while(1){}"));
    auto took = elapsed_since(start);
    EXPECT_GE(took, 1000ms);
    EXPECT_LT(took, 4000ms);   // the limit, and what a loaded machine adds
    // Usable afterwards, with the earlier definitions gone.
    EXPECT_THROW(engine.eval("IF(n > 5, med, avg)"), script_error);
    ASSERT_TRUE(engine.exec(statistics_10_20_60));
    EXPECT_EQ(engine.eval("IF(n > 5, med, avg)").number(), 30);
}

// One thread blocks every signal: stopping its run must still work, and neither engine's stop may
// end the other's run.
TEST(ScriptEngine, EndlessLoopsOnTwoThreadsStopIndependently) {
    std::atomic<int> stopped{0};
    auto spin = [&stopped](bool block_signals) {
        if (block_signals) {  // as a library's worker thread may do
            sigset_t all;
            sigfillset(&all);
            pthread_sigmask(SIG_BLOCK, &all, nullptr);
        }
        ScriptEngine engine(script_limits{150ms, std::size_t(4) << 20});
        try {
            engine.eval("for(;;){}");
        } catch (const script_error&) {
            ++stopped;
        }
        if (engine.eval("1 + 2").number() == 3) ++stopped;
    };
    std::thread a(spin, false), b(spin, true);
    a.join();
    b.join();
    // Each thread adds one for its stopped loop and one for the working eval after it, so 4.
    EXPECT_EQ(stopped, 4);
}

TEST(ScriptEngine, MemoryIsCapped) {
    const char* scripts[] = {
        "var s = 'x'; while (true) s += s;",
        "var a = []; for (;;) a.push({v: a.length});",
        "'x'.repeat(1e9)",
        "new Array(1e8).join('abc')",
        "var b = new Uint8Array(1e9)",
    };
    // The time limit is far above what filling 4 MiB takes, even under a
    // sanitizer on a loaded machine: the stop must come from the memory cap.
    ScriptEngine engine(script_limits{60000ms, std::size_t(4) << 20});
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        ASSERT_TRUE(engine.exec("avg=30"));
        auto start = std::chrono::steady_clock::now();
        try {
            engine.eval(script);
            ADD_FAILURE() << "no exception";
        } catch (const script_error& e) {
            std::string what = e.what();
            // No "ran longer" in the message, so the stop came from the memory cap, not the timer.
            EXPECT_EQ(what.find("ran longer"), std::string::npos) << what;
        }
        EXPECT_LT(elapsed_since(start), 60000ms);
        // The error is the script's own: the heap and its definitions live on.
        EXPECT_EQ(engine.eval("avg + 1").number(), 31);
    }
}

TEST(ScriptEngine, TooSmallAMemoryBudgetFailsConstruction) {
    // 1000 bytes are too few for the engine to start at all, so the constructor throws.
    EXPECT_THROW(ScriptEngine(script_limits{1000ms, 1000}), script_error);
}

TEST(ScriptEngine, EnginesOnTwoThreadsKeepTheirOwnGlobals) {
    std::atomic<int> mismatches{0};
    auto work = [&mismatches](int id) {
        ScriptEngine engine;
        engine.exec("function IF(a, b, c) {if (a) return b; return c;}");
        for (int i = 0; i < 2000; ++i) {
            // Values are unique per thread, e.g. id 2, i 5 gives 200005; a who leaked from the
            // other engine would make IF return -1 and count a mismatch.
            engine.exec("avg=" + std::to_string(id * 100000 + i) + ";who=" + std::to_string(id));
            if (engine.eval("IF(who == " + std::to_string(id) + ", avg, -1)").number() != id * 100000 + i)
                ++mismatches;
        }
    };
    std::thread a(work, 1), b(work, 2);
    a.join();
    b.join();
    EXPECT_EQ(mismatches, 0);
}

TEST(ScriptEngine, AnEngineMayMoveToAnotherThread) {
    ScriptEngine engine(script_limits{200ms, std::size_t(16) << 20});
    ASSERT_TRUE(engine.exec(statistics_10_20_60));
    std::thread([&engine] {
        EXPECT_EQ(engine.eval("avg").number(), 30);
        // The watchdog stops the run on the thread the engine was moved to, and the engine works
        // again on the first thread afterwards.
        EXPECT_THROW(engine.eval("while(1){}"), script_error);
    }).join();
    EXPECT_EQ(engine.eval("1").number(), 1);
}

}  // namespace
