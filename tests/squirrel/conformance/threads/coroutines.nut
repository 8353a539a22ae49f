// Cooperative threads: call, suspend, wakeup, getstatus.
function coroutine_test(a, b) {
    ::print(a + " " + b + "\n");
    local ret = ::suspend("suspend 1");
    ::print("the coroutine says " + ret + "\n");
    ret = ::suspend("suspend 2");
    ::print("the coroutine says " + ret + "\n");
    ret = ::suspend("suspend 3");
    ::print("the coroutine says " + ret + "\n");
    return "I'm done"
}
local coro = ::newthread(coroutine_test);
print(coro.getstatus() + "\n");
local susparam = coro.call("test", "coroutine");
local i = 1;
do {
    ::print("suspend passed (" + susparam + ")\n")
    susparam = coro.wakeup("ciao " + i);
    ++i;
} while (coro.getstatus() == "suspended")
::print("return passed (" + susparam + ")\n")
function state1() { ::suspend("state1"); return state2(); }
function state2() { ::suspend("state2"); return state3(); }
function state3() { ::suspend("state3"); return state1(); }
local statethread = ::newthread(state1);
local out = statethread.call();
for (local n = 0; n < 1000; n++) out = statethread.wakeup();
print(out + "\n");
local failing = ::newthread(function() { ::suspend(1); throw "thread error"; });
failing.call();
try { failing.wakeup(); } catch (e) { print("caught " + e + "\n"); }
