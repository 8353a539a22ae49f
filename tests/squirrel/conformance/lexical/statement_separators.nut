// Statements end at ';', a newline or before '}'.
local a = 1; local b = 2
local c = a + b
if (c == 3) { print("three\n") }
function f() { return 5 }
print(f() + "\n")
try { compilestring("local x = 1 local y = 2") } catch (e) { print("error: " + e + "\n") }
