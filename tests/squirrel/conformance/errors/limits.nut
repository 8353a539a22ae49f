// Limits fail cleanly: long chains are freed, runaway recursion and deep nesting raise errors.
local head = null;
for (local i = 0; i < 200000; i++) head = { next = head };
head = null;
print("chain freed\n");
local t = delegate { _get = function(k) { return this[k]; } } : {};
try { t.x; } catch (e) print("meta: " + e + "\n");
local deep = ""; for (local i = 0; i < 1000; i++) deep += "("; deep += "1"; for (local i = 0; i < 1000; i++) deep += ")";
try { compilestring("return " + deep + ";"); } catch (e) print("compile: " + e + "\n");
function rec(n) { return rec(n + 1) + 1; }
try { rec(0); } catch (e) print("rec: " + e + "\n");
