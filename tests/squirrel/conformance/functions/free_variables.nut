// Free variables are copied when the function is created.
local x = 10, y = 20;
testy <- "I'm testy";
function foo(a, b) : (x, y, testy) {
    ::print(testy + "\n");
    return a + b + x + y;
}
print(foo(1, 2) + "\n");
x = 1000;
print(foo(1, 2) + "\n");
function makeCounter(start) {
    local n = start;
    return function() : (n) { n++; return n; };  // n++ steps a copy: the free variable keeps its value
}
local c1 = makeCounter(0), c2 = makeCounter(100);
print(c1() + " " + c1() + " " + c2() + " " + c1() + "\n");
local noFree = function() { return typeof x; };
try { print(noFree() + "\n"); } catch (e) { print("not visible: " + e + "\n"); }
