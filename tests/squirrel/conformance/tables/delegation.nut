// Delegation: lookups fall back to the parent table; 'parent' reads it; clone keeps the delegate.
Entity <- {};
function Entity::DoStuff() { return _name; }
local newentity = delegate Entity : { _name = "I'm the new entity" };
print(newentity.DoStuff() + "\n");
print((newentity.parent == Entity) + " " + ({}.parent == null) + "\n");
local c = clone newentity;
c._name = "clone";
print(c.DoStuff() + " " + newentity.DoStuff() + " " + (c.parent == Entity) + "\n");
Entity.shared <- 1;
newentity.shared = 2;
print(Entity.shared + " " + newentity.rawin("shared") + "\n");
local t = { len = function() { return "own len"; } };
print(t.len() + " " + {a = 1}.len() + "\n");
