// Loop conditions of every shape: comparisons with constants and variables, && and ||, calls, truth.
local out = "";
local i = 0, j = 10;
while (i < 5 && j > 7) { out += i + "" + j + " "; i++; j--; }
print(out + "\n");
out = "";
i = 0;
while (i < 3 || out.len() < 6) { out += i; i++; }
print(out + "\n");
function more(n) { return n < 4; }
out = "";
for (local k = 0; more(k); k++) out += k;
print(out + "\n");
out = "";
local n = 5;
while (n) { n--; if (n == 2) continue; out += n; }
print(out + "\n");
out = "";
for (local a = 10; a >= 0; a -= 3) { if (a == 1) break; out += a + ","; }
print(out + "\n");
out = "";
for (local f = 0.5; f < 2; f += 0.5) out += f + " ";
print(out + "\n");
out = "";
for (local s = "a"; s != "aaaa"; s += "a") out += s + " ";
print(out + "\n");
local count = 0;
for (local x = 0; x < 3; x++) for (local y = 0; y < 3; y++) { if (y > x) break; count++; }
print(count + "\n");
local w = 0;
while (false) w = 1;
for (; w < 0;) w = 2;
print(w + "\n");
try { for (local q = 0; q < "x"; q++) {} } catch (e) { print("compare: " + e + "\n"); }
