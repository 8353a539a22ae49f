// Integer and float arithmetic, mixed operands, string concatenation.
print((7 / 2) + " " + (7 % 3) + " " + (-7 / 2) + " " + (-7 % 3) + "\n");
print((7.0 / 2) + " " + (7 / 2.0) + " " + (1 + 0.5) + " " + (5.5 % 2) + "\n");
print(("a" + 1) + (2 + "b") + ("c" + 1.5) + ("d" + null) + ("e" + true) + "\n");
print((2 + 3 * 4) + " " + ((2 + 3) * 4) + " " + (10 - 2 - 3) + " " + (2 * 3 % 4) + "\n");
try { print(1 / 0); } catch (e) { print("int div: " + e + "\n"); }
try { print(1 % 0); } catch (e) { print("int mod: " + e + "\n"); }
print((1.0 / 0 > 1000000) + "\n");
try { print({} + 1); } catch (e) { print("table+int: " + e + "\n"); }
local x = 5;
x += 3; print(x + " ");
x -= 1; print(x + " ");
x *= 2; print(x + " ");
x /= 4; print(x + " ");
x %= 2; print(x + "\n");
local i = 1;
print(i++ + " " + i + " " + ++i + " " + i-- + " " + --i + "\n");
print(-x + " " + -(-3) + " " + -2.5 + "\n");
