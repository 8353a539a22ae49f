// Integer, float, character and string literals; comments.
print(34 + " " + 0xFF00A120 + " " + 0753 + " " + 'a' + "\n");
print(1.52 + " " + 1.e2 + " " + 1.e-2 + " " + 0.5 + "\n");
print("tab[\t] quote[\"] apos[\'] backslash[\\] hex[\x41]\n");
local v = @"verbatim \n stays ""quoted""";
print(v + "\n");
local m = @"line1
line2";
print(m + "|" + m.len() + "\n");
/* a block
   comment */ print("after comment\n"); // trailing comment
print(0x7FFFFFFF + 1 + "\n");
print(typeof 1.0 + " " + typeof 1 + " " + typeof 'x' + "\n");
