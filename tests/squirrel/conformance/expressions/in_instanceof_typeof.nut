// 'in', 'instanceof' and 'typeof'.
local t = { foo = "I'm foo", [123] = "I'm not foo" };
print(("foo" in t) + " " + (123 in t) + " " + ("bar" in t) + "\n");
local d = { inherited = 1 };
local c = delegate d : { own = 2 };
print(("inherited" in c) + " " + c.rawin("inherited") + "\n");
class A {}
class B extends A {}
local b = B();
print((b instanceof B) + " " + (b instanceof A) + " " + (A() instanceof B) + "\n");
try { print(1 instanceof A); } catch (e) { print("instanceof: " + e + "\n"); }
try { print(b instanceof 1); } catch (e) { print("instanceof: " + e + "\n"); }
print(typeof b + " " + typeof B + " " + typeof typeof 1 + "\n");
print((1 in [5, 6]) + " " + (2 in [5, 6]) + "\n");
