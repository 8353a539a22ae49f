// The truth test: null, false, 0 and 0.0 are false; everything else, "" and [] included, is true.
foreach (v in [null, false, 0, 0.0, 1, -1, 0.5, "", "0", [], {}, true]) print((v ? "T" : "F"));
print("\n");
foreach (v in [1, 1.5, "s", null, true, {}, [], print, function() {}, class {}, (class {})()])
    print(typeof v + " ");
print("\n");
print((!null) + " " + (!1) + " " + (!0) + "\n");
print(_intsize_ + " " + _charsize_ + "\n");
print((2147483647 + 1) + " " + (-2147483647 - 2) + "\n");
