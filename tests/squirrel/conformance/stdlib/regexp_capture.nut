// The regexp class: capture, search and match, as the documented examples use them.
local ex = regexp(@"(\d+) ([a-zA-Z]+)(\p)");
local s = "stuff 123 Test;";
foreach (i, val in ex.capture(s)) {
    print(format("match number[%02d] %s\n", i, s.slice(val.begin, val.end)));
}
local words = regexp("[a-zA-Z]+");
local text = "123 Test; and more";
local pos = 0;
local r;
while ((r = words.search(text, pos)) != null) {
    print("word " + text.slice(r.begin, r.end) + " at " + r.begin + "\n");
    pos = r.end;
}
print("match " + regexp(@"\w+@\w+\.com").match("me@site.com") + " " + regexp("a+").match("aab") + "\n");
print("none " + (regexp("z").capture("abc") == null) + "\n");
try {
    regexp("(unclosed");
} catch (e) {
    print("caught: " + e + "\n");
}
