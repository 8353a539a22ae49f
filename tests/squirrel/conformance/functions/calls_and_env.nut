// call/pcall/acall/pacall, 'this' binding and bindenv.
local obj = { name = "obj", function who() { return name; } };
local other = { name = "other" };
print(obj.who() + " " + obj.who.call(other) + " " + obj.who.acall([other]) + "\n");
function add(a, b) { return a + b; }
print(add.call(this, 2, 3) + " " + add.pcall(this, 4, 5) + " " + add.pacall([this, 6, 7]) + "\n");
local bound = obj.who.bindenv(other);
print(bound() + " " + obj.rawget("who").bindenv(other)() + "\n");
local holder = { f = bound };
print(holder.f() + "\n");
try { add.call(this, {}, 1); } catch (e) { print("error: " + e + "\n"); }
function getThis() { return this; }
print((getThis() == getroottable()) + "\n");
