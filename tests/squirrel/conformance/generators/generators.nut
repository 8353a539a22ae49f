// Generators: yield suspends, resume continues, return ends them.
function geny(n) {
    for (local i = 0; i < n; i += 1)
        yield i;
    return null;
}
local gtor = geny(10);
local x;
// 0 is false, so the loop tests for null rather than truth
while ((x = resume gtor) != null) print(x + "\n");
print(gtor.getstatus() + "\n");
try { resume gtor; } catch (e) { print("resume: " + e + "\n"); }
function pairs() { yield "a"; yield "b"; return "ignored"; }
foreach (i, v in pairs()) print(i + ":" + v + " ");
print("\n");
function withTry() { try { yield 1; throw "boom"; } catch (e) { yield "caught " + e; } yield 3; }
foreach (v in withTry()) print(v + " ");
print("\n");
local g = geny(2);
print(g.getstatus() + " " + typeof g + "\n");
function args(a, ...) { yield a; yield vargc; yield vargv[1]; }
foreach (v in args("p", 1, 2)) print(v + " ");
print("\n");
