// switch: cases fall through until break; default runs when nothing matches.
function classify(v) {
    local out = "";
    switch (v) {
        case 1: out += "one ";
        case 2: out += "two "; break;
        case "s": out += "string "; break;
        case 3.5: out += "float "; break;
        default: out += "default ";
    }
    return out;
}
print(classify(1) + "|" + classify(2) + "|" + classify("s") + "|" + classify(3.5) + "|" + classify(9) + "\n");
local r = "";
for (local i = 0; i < 4; i++) {
    switch (i) {
        case 1: continue;
        case 2: r += "two"; break;
        default: r += i;
    }
    r += ",";
}
print(r + "\n");
switch (5) { case 1: print("no\n"); }
print("after empty match\n");
