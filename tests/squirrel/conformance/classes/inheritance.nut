// Inheritance, overriding, base calls, 'parent', attributes, _inherited and _newmember.
class Base {
    constructor() { ::print("Base constructor\n"); }
    function DoSomething() { return "base"; }
    function DoIt() { return DoSomething(); }
}
class Child extends Base {
    constructor() { ::Base.constructor(); ::print("Child constructor\n"); }
    function DoSomething() { return "derived"; }
    function Both() { return ::Base.DoSomething() + "+" + DoSomething(); }
}
local test = Child();
print(test.DoIt() + " " + test.Both() + " " + (Child.parent == Base) + " " + (Base.parent == null) + "\n");
print((test instanceof Base) + "\n");
class Foo </ test = "I'm a class level attribute" /> {
    </ test = "freakin attribute" />
    function PrintTesty() {}
    </ flippy = 10, second = [1, 2, 3] />
    testy = null;
}
print(Foo.getattributes(null).test + " " + Foo.getattributes("PrintTesty").test + " " + Foo.getattributes("testy").second.len() + "\n");
print(Foo.setattributes("testy", { flippy = 11 }).flippy + " " + Foo.getattributes("testy").flippy + "\n");
class Watched {
    function _inherited(attributes) { ::print("inherited by a class, attrs " + (attributes ? attributes.tag : "none") + "\n"); }
}
class Sub extends Watched </ tag = "t" /> {}
class Collect {
    static members = [];
    function _newmember(index, value, attributes) { members.append(index); }
    a = 1;
    function b() {}
}
print(Collect.members.len() + " " + Collect.members[0] + " " + Collect.members[1] + " " + ("a" in Collect) + "\n");
