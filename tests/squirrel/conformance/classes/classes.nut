// Classes: members, constructors, statics, instances and their limits.
class Rect {
    constructor(w, h) { width = w; height = h; }
    function area() { return width * height; }
    x = 0;
    y = 0;
    width = null;
    height = null;
    static kind = "rect";
}
local rc = Rect(100, 10);
local other = Rect(1, 2);
print(rc.area() + " " + other.area() + " " + rc.x + " " + Rect.kind + " " + rc.kind + "\n");
print((rc instanceof ::Rect) + " " + (rc.getclass() == Rect) + "\n");
try { Rect(1); } catch (e) { print("ctor args: " + e + "\n"); }
try { rc.newmember <- 1; } catch (e) { print("instance slot: " + e + "\n"); }
try { rc.nomember = 1; } catch (e) { print("instance set: " + e + "\n"); }
try { rc.kind = "x"; } catch (e) { print("static set: " + e + "\n"); }
try { Rect.added <- 1; } catch (e) { print("locked class: " + e + "\n"); }
class Foo { testy = null; }
Foo.stuff <- 10;
function Foo::DoSomething(a, b) { return a + b; }
Foo.testy <- "I'm a string";
local f = Foo();
print(f.stuff + " " + f.DoSomething(1, 2) + " " + f.testy + "\n");
local noctor = Foo();
print(noctor.testy + "\n");
print("no ctor args: " + typeof Foo(1, 2) + "\n");  // without a constructor the arguments are ignored
local inst = Foo.instance();
print(typeof inst + " " + inst.testy + "\n");
local cl = clone rc;
cl.width = 1;
print(cl.area() + " " + rc.area() + "\n");
FakeNamespace <- { Utils = {} };
class FakeNamespace.Utils.SuperClass { function DoSomething() { return "DoSomething()"; } }
function FakeNamespace::Utils::SuperClass::DoSomethingElse() { return "DoSomethingElse()"; }
local testy = FakeNamespace.Utils.SuperClass();
print(testy.DoSomething() + " " + testy.DoSomethingElse() + "\n");
local anon = class { v = 7; };
print(anon().v + "\n");
