// Constants and enumerations are substituted at compile time and shadow globals.
const foobar = 100;
const floatbar = 1.2;
const stringbar = "I'm a constant string";
print(foobar * 2 + " " + floatbar + " " + stringbar + "\n");
enum Stuff { first, second, third }
enum Mixed { first = 10, second = "string", third = 1.2 }
print(Stuff.first + " " + Stuff.third + " " + Mixed.second + " " + Mixed.third + "\n");
::foobar <- "global";
print(foobar + " " + ::foobar + "\n");
function useLater() { return foobar + 1; }
print(useLater() + "\n");
getconsttable()["something"] <- 10;
local f = compilestring("return something * 3;");
print(f() + "\n");
try { compilestring("local x = Stuff;"); } catch (e) { print("enum misuse: " + e + "\n"); }
try { compilestring("const bad = foobar + 1;"); } catch (e) { print("const expr: " + e + "\n"); }
