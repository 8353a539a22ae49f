// Arrays and their built-in methods.
local a = ["I'm a string", 123];
print(typeof a[0] + " " + typeof a[1] + " " + a.len() + "\n");
try { print(a[2]); } catch (e) { print("index: " + e + "\n"); }
try { a[-1] = 0; } catch (e) { print("index: " + e + "\n"); }
local b = [1, 2, 3];
b.append(4); b.push(5);
b.extend([6, 7]);
print(b.len() + " " + b.top() + " " + b.pop() + " " + b.len() + "\n");
b.insert(0, 0);
print(b.remove(1) + " " + b[0] + b[1] + "\n");
b.resize(8, "x");
print(b[7] + " " + b.len() + "\n");
b.resize(3);
print(b.len() + "\n");
local s = [5, 3, 9, 1];
s.sort();
foreach (v in s) print(v);
s.sort(function(x, y) { return y - x; });
foreach (v in s) print(v);
s.reverse();
foreach (v in s) print(v);
print("\n");
local sl = [0, 1, 2, 3, 4];
foreach (v in sl.slice(1, 3)) print(v);
foreach (v in sl.slice(-2)) print(v);
print(" " + sl.slice(2, -1).len() + "\n");
local filled = array(3, "f");
print(filled[2] + " " + array(2).len() + " " + (array(1)[0] == null) + "\n");
local e = [];
try { e.pop(); } catch (x) { print("pop: " + x + "\n"); }
try { e.top(); } catch (x) { print("top: " + x + "\n"); }
local c = clone sl;
c[0] = 99;
print(sl[0] + " " + c[0] + "\n");
sl.clear();
print(sl.len() + "\n");
local nested = [[1, 2], [3, [4]]];
print(nested[1][1][0] + "\n");
