// Slot creation with <-, assignment to a missing slot raises, delete returns the value.
local a = {};
try { a.newslot = 1234; } catch (e) { print("assign: " + e + "\n"); }
a.newslot <- 1234;
a[1] <- "I'm the value of the new slot";
a.newslot = 5;
print(a.newslot + " " + a[1] + " " + a.len() + "\n");
local b = { test1 = 1234, deleteme = "now" };
delete b.test1;
print(delete b.deleteme);
print(" " + b.len() + "\n");
try { delete b.missing; } catch (e) { print("delete: " + e + "\n"); }
try { a[null] <- 1; } catch (e) { print("null key: " + e + "\n"); }
local k = { [1] = "int", [1.0] = "float", ["1"] = "string" };
print(k[1] + " " + k[1.0] + " " + k["1"] + " " + k.len() + "\n");
local t = { x = 1, y = 2, function sum() { return x + y; } };
print(t.sum() + "\n");
t.rawset("z", 3);
print(t.rawget("z") + " " + t.rawin("z") + " " + t.rawdelete("z") + " " + t.rawin("z") + " " + t.rawdelete("nothing") + "\n");
t.clear();
print(t.len() + "\n");
::globalslot <- "g";
print(::globalslot + " " + globalslot + "\n");
function setter() { globalslot = "changed"; }
setter();
print(::globalslot + "\n");
function missing() { nosuchglobal = 1; }
try { missing(); } catch (e) { print("global: " + e + "\n"); }
