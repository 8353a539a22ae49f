// Bitwise operators work on integers only; && and || return one of their operands.
print((6 & 3) + " " + (6 | 3) + " " + (6 ^ 3) + " " + (~0) + " " + (1 << 4) + " " + (-16 >> 2) + " " + (-16 >>> 28) + "\n");
try { print(1.5 & 1); } catch (e) { print("float bitwise: " + e + "\n"); }
print((null && 1) + " " + (2 && 3) + " " + (0 || "x") + " " + (4 || 5) + "\n");
local calls = 0;
function side() { calls++; return true; }
local r = false && side();
r = true || side();
print("side effects: " + calls + "\n");
print((1 < 2) + " " + (2 <= 2) + " " + (3 > 4) + " " + (3 >= 4) + " " + (1 == 1.0) + " " + (1 != 2) + "\n");
print(("abc" < "abd") + " " + ("b" > "a") + " " + (null == null) + " " + ({} == {}) + "\n");
try { print(1 < "x"); } catch (e) { print("compare: " + e + "\n"); }
local a, k;
a = (k = 1, k + 2);
print(a + " " + (true ? "yes" : "no") + " " + (0 ? "yes" : "no") + "\n");
