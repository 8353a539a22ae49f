// The debug hook receives call, return and (with debug information) line events.
function hook(ev, src, line, fn) { ::print(ev.tochar() + " " + line + " " + fn + "\n"); }
function f(a) {
  return a + 1;
}
enabledebuginfo(true);
local g = compilestring("local x = f(1);\nx += 2;\n", "dbg");
enabledebuginfo(false);
setdebughook(hook);
g();
setdebughook(null);
print("off\n");
g();
