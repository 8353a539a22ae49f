// foreach over arrays, tables, strings, classes and generators.
foreach (idx, val in [10, 23, 33]) print(idx + "=" + val + " ");
print("\n");
foreach (val in ["a", "b"]) print(val);
print("\n");
local t = { a = 1 };
foreach (k, v in t) print(k + "=" + v + "\n");
foreach (i, c in "hi") print(i + ":" + c + " ");
print("\n");
class K { x = 1; static s = 2; }
local keys = [];
foreach (k, v in K) keys.append(k);
keys.sort();
foreach (k in keys) print(k + " ");
print("\n");
local sum = 0;
foreach (v in [1, 2, 3, 4]) { if (v == 3) continue; sum += v; }
print(sum + "\n");
try { foreach (v in 5) print(v); } catch (e) { print("error: " + e + "\n"); }
