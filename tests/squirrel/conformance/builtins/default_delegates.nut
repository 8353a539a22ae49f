// Built-in methods of numbers, strings and other types.
print((5).tofloat() + " " + (5.75).tointeger() + " " + (-5.75).tointeger() + " " + (65).tochar() + " " + (66.9).tochar() + "\n");
print(true.tointeger() + " " + false.tofloat() + " " + true.tostring() + " " + (3).tostring() + "\n");
local s = "Hello World";
print(s.len() + " " + s.slice(6) + " " + s.slice(0, 5) + " " + s.slice(-5) + " " + s.slice(-5, -1) + "\n");
print(s.find("o") + " " + s.find("o", 5) + " " + s.find("zz") + " " + s.tolower() + " " + s.toupper() + "\n");
print("123".tointeger() + 1 + " " + "2.5".tofloat() * 2 + " " + "x".tostring() + "\n");
try { "abc".slice(2, 1); } catch (e) { print("slice: " + e + "\n"); }
try { "abc".tointeger(); } catch (e) { print("tointeger: " + e + "\n"); }
print(s[0] + " " + typeof s[0] + "\n");
local g = (function() { yield 1; })();
print(typeof g.tostring() + " " + typeof print.tostring() + " " + typeof [].tostring() + "\n");
print(type(1) + " " + type({}) + " " + type(print) + "\n");
local info = getstackinfos(0);
print(info.func + " " + info.line + " " + ("locals" in info) + "\n");
function where() { local mine = 5; local i = ::getstackinfos(1); return i.func + ":" + i.locals.mine; }
print(where() + "\n");
print(getroottable().rawin("print") + " " + (getconsttable() != null) + "\n");
print(collectgarbage() >= 0);
print("\n");
