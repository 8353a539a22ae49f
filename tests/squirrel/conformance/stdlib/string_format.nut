// format, strip and split as documented.
print(format("%s %d 0x%02X\n", "this is a test :", 123, 10));
print(format("[%6.2f] [%-6s] [%03d] [%%]\n", 3.14159, "ab", 7));
print("[" + strip("  both  ") + "] [" + lstrip("  left") + "] [" + rstrip("right  ") + "]\n");
local parts = split("1.2-3;4/5", ".-/;");
foreach (p in parts) print(p + " ");
print("(" + parts.len() + ")\n");
try {
    format("%d %d", 1);
} catch (e) {
    print("caught: " + e + "\n");
}
