// Default parameters, variable arguments and argument-count errors.
function test(a, b, c = 10, d = 20) { return a + "," + b + "," + c + "," + d; }
print(test(1, 2) + " " + test(1, 2, 3) + " " + test(1, 2, 3, 4) + "\n");
try { test(1); } catch (e) { print("too few: " + e + "\n"); }
try { test(1, 2, 3, 4, 5); } catch (e) { print("too many: " + e + "\n"); }
function va(a, b, ...) {
    local s = a + b + ":" + vargc;
    for (local i = 0; i < vargc; i++) s += " " + vargv[i];
    return s;
}
print(va("x", "y") + "|" + va("x", "y", 0, 1, 2) + "\n");
try { va(1, 2, 3).foo; } catch (e) { print("ok\n"); }
local counter = 0;
function withDefault(x = counter + 5) { return x; }
counter = 100;
print(withDefault() + "\n");
local f = function(a, b, c) { return a + b - c; };
print(f(1, 2, 3) + "\n");
T <- {};
function T::ciao(a, b, c) { return a + b - c; }
print(T.ciao(10, 2, 3) + "\n");
function fact(n) { return n <= 1 ? 1 : n * fact(n - 1); }
print(fact(10) + "\n");
function loopy(n) { if (n > 0) return loopy(n - 1); return "done"; }
print(loopy(200000) + "\n");
