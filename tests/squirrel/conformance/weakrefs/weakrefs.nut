// Weak references: containers return the target; they turn null when the target dies.
local t = {};
local a = ["first", "second", "third"];
t.thearray <- a.weakref();
print(t.thearray[0] + "\n");
a = 123;
print(typeof(t.thearray) + "\n");
local tab = {};
local weakobj = tab.weakref();
print(typeof(weakobj) + " " + typeof(weakobj.ref()) + "\n");
tab = null;
print((weakobj.ref() == null) + "\n");
print((5).weakref() + " " + typeof true.weakref() + "\n");
