// try/catch/throw: any value can be thrown; runtime errors arrive as strings.
try { throw "plain"; } catch (e) { print("caught " + e + "\n"); }
try { throw 42; } catch (e) { print("caught " + (e + 1) + "\n"); }
try { throw { code = 7 }; } catch (e) { print("caught table " + e.code + "\n"); }
function thrower(n) { if (n == 0) throw "deep"; return thrower(n - 1); }
try { thrower(10); } catch (e) { print("caught " + e + "\n"); }
try {
    try { throw "inner"; } catch (e) { print("inner caught " + e + "\n"); throw "rethrown"; }
} catch (e) { print("outer caught " + e + "\n"); }
function loopBreak() {
    local r = "";
    for (local i = 0; i < 5; i++) {
        try { if (i == 2) break; if (i == 1) continue; r += i; } catch (e) {}
    }
    try { throw "after loop"; } catch (e) { r += " " + e; }
    return r;
}
print(loopBreak() + "\n");
function retInTry() { try { return "returned"; } catch (e) {} }
print(retInTry() + "\n");
try { throw "x"; } catch (e) {}
print("continues\n");
try { local n = null; n.field; } catch (e) { print(e + "\n"); }
try { local s = "a"; s(); } catch (e) { print(e + "\n"); }
try { assert(1 == 2); } catch (e) { print(e + "\n"); }
try { compilestring("local = 1;"); } catch (e) { print("compile: " + e + "\n"); }
try { compilestring("if (x) {"); } catch (e) { print("compile: " + e + "\n"); }
