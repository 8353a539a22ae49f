// Math functions, constants and the random generator's range.
print(format("%.3f %.3f %.3f\n", sqrt(2), pow(2, 0.5), PI));
print(format("%.1f %.1f %.1f %.1f\n", floor(2.7), ceil(2.1), fabs(-4), exp(0)));
print(abs(-12) + " " + typeof abs(-1.5) + " " + RAND_MAX + "\n");
print(format("%.4f %.4f\n", atan2(1, 1), atan2(-1, 0)));
srand(42);
local inRange = true;
for (local i = 0; i < 500; i++) {
    local r = rand();
    if (r < 0 || r > RAND_MAX) inRange = false;
}
print("rand in range " + inRange + "\n");
