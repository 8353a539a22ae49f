// Metamethods in a table's delegate: _get, _set, _newslot, _delslot, _call, _cmp, _tostring, _typeof, _cloned.
local log = [];
local meta = {
    _get = function(k) { return "got " + k; },
    _set = function(k, v) { ::print("set " + k + "=" + v + "\n"); return v; },
    _newslot = function(k, v) { ::print("newslot " + k + "\n"); },
    _delslot = function(k) { ::print("delslot " + k + "\n"); },
    _call = function(orig, a, b) { return "called with " + a + "," + b; },
    _tostring = function() { return "custom table"; },
    _typeof = function() { return "mytype"; },
    _cloned = function(orig) { ::print("cloned\n"); },
};
local t = delegate meta : { present = 1 };
print(t.present + " " + t.missing + "\n");
t.present = 2;
t.absent = 3;
t.fresh <- 4;
delete t.present;
print(t.present + " " + t(1, 2) + " " + t + " " + typeof t + "\n");
local c = clone t;
local comparable = { _cmp = function(other) { if (name < other.name) return -1; if (name > other.name) return 1; return 0; } };
local a = delegate comparable : { name = "Alberto" };
local b = delegate comparable : { name = "Wouter" };
if (a > b) print("a>b\n"); else print("b<=a\n");
print((a < b) + " " + (a <= a) + " " + (a == b) + "\n");
