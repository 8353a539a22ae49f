// Class instance metamethods.
class Vector3 {
    constructor(...) { if (vargc >= 3) { x = vargv[0]; y = vargv[1]; z = vargv[2]; } }
    function _add(o) { return ::Vector3(x + o.x, y + o.y, z + o.z); }
    function _sub(o) { return ::Vector3(x - o.x, y - o.y, z - o.z); }
    function _mul(s) { return ::Vector3(x * s, y * s, z * s); }
    function _div(s) { return ::Vector3(x / s, y / s, z / s); }
    function _modulo(s) { return ::Vector3(x % s, y % s, z % s); }
    function _unm() { return ::Vector3(-x, -y, -z); }
    function _tostring() { return "(" + x + "," + y + "," + z + ")"; }
    function _typeof() { return "Vector3"; }
    function _cmp(o) { return x - o.x; }
    function _cloned(orig) { ::print("cloned from " + orig + "\n"); }
    x = 0; y = 0; z = 0;
}
local v0 = Vector3(1, 2, 3), v1 = Vector3(11, 12, 13);
local v2 = v0 + v1;
print(v2.x + "," + v2.y + "," + v2.z + "\n");
print((v1 - v0) + " " + (v0 * 2) + " " + (v1 / 2) + " " + (v1 % 5) + " " + (-v0) + " " + typeof v0 + "\n");
print((v0 < v1) + " " + (v1 > v0) + " " + (v0 >= v0) + "\n");
local c = clone v0;
class Bag {
    items = null;
    constructor() { items = {}; }
    function _get(k) { if (k in items) return items[k]; throw "Member Variable not found"; }
    function _set(k, v) { items[k] <- v; }
    function _call(orig, a) { return "bag called " + a; }
    function _nexti(prev) { if (prev == null) return "first"; if (prev == "first") return "second"; return null; }
}
local bag = Bag();
bag.color = "red";
print(bag.color + " " + bag(5) + "\n");
try { print(bag.nothing); } catch (e) { print("error: " + e + "\n"); }
bag.first = 1; bag.second = 2;
foreach (k, v in bag) print(k + "=" + v + " ");
print("\n");
