// Reference cycles are freed by the collector; acyclic data is freed at once.
function makeCycle() {
    local a = {}, b = {};
    a.other <- b;
    b.other <- a;
}
collectgarbage();
for (local i = 0; i < 5; i++) makeCycle();
print(collectgarbage() + "\n");
print(collectgarbage() + "\n");
local keep = {};
keep.self <- keep;
print(collectgarbage() + " " + keep.self.self.len() + "\n");
class Node { next = null; }
local n1 = Node(), n2 = Node();
n1.next = n2; n2.next = n1;
n1 = null; n2 = null;
print(collectgarbage() + "\n");
