// if/else, while, do/while, for, break and continue.
function sign(n) { if (n > 0) return 1; else if (n < 0) return -1; else return 0; }
print(sign(5) + " " + sign(-5) + " " + sign(0) + "\n");
local a = 0;
while (a < 10) { a += 3; }
print(a + "\n");
local d = 0;
do { d++; } while (d > 100)
print(d + "\n");
for (local i = 0; i < 10; i++) {
    if (i % 2) continue;
    if (i > 6) break;
    print(i);
}
print("\n");
for (local i = 0, j = 10; i < j; i++, j--) print(i + ":" + j + " ");
print("\n");
local n = 0;
for (;;) { if (++n == 4) break; }
print(n + "\n");
for (local i = 0; i < 3; i++) for (local j = 0; j < 3; j++) { if (j == 1) break; print(i + "" + j + " "); }
print("\n");
local x = 1;
{ local x = 2; print(x); }
print(x + "\n");
