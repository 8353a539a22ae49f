// Script VM benchmark against Lua 5.4 as the named peer: the same work written in each language
// (recursive fib(27), 10 million integer additions, insert and lookup of 1 million table keys, a table
// of 1 million string and 1 million integer keys, string building, method calls on class instances,
// sorting with the built-in order and with a script comparator), compiled once and run per iteration.
#include "squirrel.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <string>

namespace {

// Runs each workload in a fresh Squirrel or Lua interpreter and times repeated calls of its
// bench() function. Both runner classes offer the same constructor, ready() and call(), so one
// template drives either language. An untimed first call proves that the script compiles, runs and
// gives the expected number before timing starts. Benchmarks are registered at run time from the
// workload table, so main registers them before it starts the library.
struct Workload {
    const char* name;
    const char* squirrel; // defines function bench() returning an integer
    // Lua arrays start at 1, so indices are shifted by one to read the same elements: a[0] and
    // a[150000] in Squirrel are a[1] and a[150001] here.
    const char* lua;      // defines global function bench() returning an integer
    // For int_add_10M, eight consecutive values of i & 7 add up to 28, and 10,000,000 / 8 =
    // 1,250,000 such groups give 35,000,000. A change to a loop count in a script needs a new
    // value here.
    long long expected;   // result both must produce (checked once before timing)
};

// Table keys are spread (i * 31) so both languages hash them instead of using a dense array part.
const Workload kWorkloads[] = {
    {"fib27",
     "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2); }\n"
     "function bench() { return fib(27); }",
     "function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
     "function bench() return fib(27) end",
     196418},
    {"int_add_10M",
     "function bench() { local s = 0; for (local i = 0; i < 10000000; i++) s += i & 7; return s; }",
     "function bench() local s = 0 for i = 0, 9999999 do s = s + (i & 7) end return s end",
     35000000},
    {"table_1M_keys",
     "function bench() { local t = {}; for (local i = 0; i < 1000000; i++) t[i * 31] <- i;\n"
     "  local s = 0; for (local i = 0; i < 1000000; i++) s += t[i * 31] & 1; return s; }",
     "function bench() local t = {} for i = 0, 999999 do t[i * 31] = i end\n"
     "  local s = 0 for i = 0, 999999 do s = s + (t[i * 31] & 1) end return s end",
     500000},
    {"table_2M_string_int_keys",
     "function bench() { local t = {}; for (local i = 0; i < 1000000; i++) { t[\"k\" + i] <- i; t[i * 31] <- i; }\n"
     "  local s = 0; for (local i = 0; i < 1000000; i++) s += (t[\"k\" + i] & 1) + (t[i * 31] & 1); return s; }",
     "function bench() local t = {} for i = 0, 999999 do t[\"k\" .. i] = i t[i * 31] = i end\n"
     "  local s = 0 for i = 0, 999999 do s = s + (t[\"k\" .. i] & 1) + (t[i * 31] & 1) end return s end",
     1000000},
    {"sort_300k",
     "function bench() { local a = array(300000); local x = 1;\n"
     "  for (local i = 0; i < 300000; i++) { x = (x * 75 + 74) % 65537; a[i] = x; }\n"
     "  a.sort(); return a[0] + a[150000] + a[299999]; }",
     "function bench() local a = {} local x = 1\n"
     "  for i = 1, 300000 do x = (x * 75 + 74) % 65537 a[i] = x end\n"
     "  table.sort(a) return a[1] + a[150001] + a[300000] end",
     98307},
    {"sort_script_compare_100k",
     "function bench() { local a = array(100000); local x = 1;\n"
     "  for (local i = 0; i < 100000; i++) { x = (x * 75 + 74) % 65537; a[i] = x; }\n"
     "  a.sort(function(p, q) { return q - p; }); return a[0] + a[50000] * 2 + a[99999] * 3; }",
     "function bench() local a = {} local x = 1\n"
     "  for i = 1, 100000 do x = (x * 75 + 74) % 65537 a[i] = x end\n"
     "  table.sort(a, function(p, q) return p > q end) return a[1] + a[50001] * 2 + a[100000] * 3 end",
     131083},
    {"string_build",
     "function bench() { local s = \"\"; for (local i = 0; i < 20000; i++) s += \"ab\" + (i % 10); return s.len(); }",
     "function bench() local s = \"\" for i = 0, 19999 do s = s .. \"ab\" .. (i % 10) end return #s end",
     60000},
    {"method_calls_1M",
     "class Counter { n = 0; function add(d) { n += d; return n; } }\n"
     "function bench() { local c = Counter(); for (local i = 0; i < 1000000; i++) c.add(1); return c.n; }",
     "Counter = {} Counter.__index = Counter\n"
     "function Counter.new() return setmetatable({n = 0}, Counter) end\n"
     "function Counter:add(d) self.n = self.n + d return self.n end\n"
     "function bench() local c = Counter.new() for i = 0, 999999 do c:add(1) end return c.n end",
     1000000},
};

class SquirrelRunner {
public:
    // Compiles the source, runs it once so that it defines its functions, then fetches bench()
    // from the root table. An early return leaves m_ready false, and the destructor still closes
    // the VM.
    explicit SquirrelRunner(const char* source)
    {
        m_vm = sq_open(1024);
        std::string text = source;
        if (SQ_FAILED(sq_compilebuffer(m_vm, text.c_str(), static_cast<SQInteger>(text.size()), "bench", SQFalse))) {
            return;
        }
        // The root table is the "this" of the script's top level, and it is the one parameter
        // counted in sq_call.
        sq_pushroottable(m_vm);
        if (SQ_FAILED(sq_call(m_vm, 1, SQFalse, SQFalse))) {
            return;
        }
        // sq_call removes its parameters but leaves the compiled closure, which is dropped here.
        sq_poptop(m_vm);
        sq_pushroottable(m_vm);
        sq_pushstring(m_vm, "bench", -1);
        // sq_get replaces the key with the value found, so the stack now holds the root table with
        // bench() on top. call() depends on that layout.
        m_ready = SQ_SUCCEEDED(sq_get(m_vm, -2));
    }
    ~SquirrelRunner() { sq_close(m_vm); }

    bool ready() const { return m_ready; }

    // Calls bench(); the function stays on the stack for the next call.
    bool call(long long* result)
    {
        // Duplicates the function, since the call below leaves its callee on the stack and the
        // original has to survive.
        sq_push(m_vm, -1);
        sq_pushroottable(m_vm);
        if (SQ_FAILED(sq_call(m_vm, 1, SQTrue, SQFalse))) {
            // A failed call pushes no result, so only the duplicated function is left to remove.
            sq_poptop(m_vm);
            return false;
        }
        // Stays 0 if the result cannot be read as an integer; no workload expects 0, so the check
        // in runWorkload catches it.
        SQInteger value = 0;
        sq_getinteger(m_vm, -1, &value);
        *result = value;
        // Removes the result and the duplicate, leaving the root table and bench() as before.
        // Popping fewer would grow the stack on each iteration.
        sq_pop(m_vm, 2);
        return true;
    }

private:
    HSQUIRRELVM m_vm = nullptr;
    bool m_ready = false;
};

class LuaRunner {
public:
    explicit LuaRunner(const char* source)
    {
        m_state = luaL_newstate();
        // The scripts need the standard libraries for table.sort and setmetatable.
        luaL_openlibs(m_state);
        m_ready = luaL_dostring(m_state, source) == LUA_OK;
    }
    ~LuaRunner() { lua_close(m_state); }

    bool ready() const { return m_ready; }

    bool call(long long* result)
    {
        // Looks the function up by name on each call, one table access next to the far larger cost
        // of the workload. lua_pcall takes the function off the stack and leaves one value, the
        // result or an error, so a single pop balances either path.
        lua_getglobal(m_state, "bench");
        if (lua_pcall(m_state, 0, 1, 0) != LUA_OK) {
            lua_pop(m_state, 1);
            return false;
        }
        *result = static_cast<long long>(lua_tointeger(m_state, -1));
        lua_pop(m_state, 1);
        return true;
    }

private:
    lua_State* m_state = nullptr;
    bool m_ready = false;
};

template <typename Runner>
void runWorkload(benchmark::State& state, const Workload& w, const char* source)
{
    // A new interpreter for each run of this function, so no heap or globals carry over from
    // another workload.
    Runner runner(source);
    long long result = 0;
    // On success this call also serves as a warm-up, and its cost is not timed.
    if (!runner.ready() || !runner.call(&result)) {
        state.SkipWithError("script failed to compile or run");
        return;
    }
    if (result != w.expected) {
        state.SkipWithError(("wrong result " + std::to_string(result)).c_str());
        return;
    }
    for (auto _ : state) {
        // bench() builds its data in local variables, so repeated calls return the same number.
        // Memory freed or collected along the way counts in the time.
        runner.call(&result);
        benchmark::DoNotOptimize(result);
    }
}

void registerAll()
{
    // The lambdas run long after this function has returned. Capturing w by reference works
    // because it refers to an element of the global table; a loop variable held by value would
    // dangle.
    for (const Workload& w : kWorkloads) {
        benchmark::RegisterBenchmark((std::string("Squirrel/") + w.name).c_str(),
                                     [&w](benchmark::State& s) { runWorkload<SquirrelRunner>(s, w, w.squirrel); })
            ->Unit(benchmark::kMillisecond);
        // Registered right after its Squirrel twin, so "Squirrel/fib27" and "Lua54/fib27" stand
        // next to each other in the report.
        benchmark::RegisterBenchmark((std::string("Lua54/") + w.name).c_str(),
                                     [&w](benchmark::State& s) { runWorkload<LuaRunner>(s, w, w.lua); })
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv)
{
    registerAll();
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows, so whatever is left is a mistyped option
    // and ends the run with status 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
