// Scripts get read-only file access: opening for writing and serializing to a file are refused,
// and a missing file is reported, not returned as an empty one.
try {
    file("should_not_exist.txt", "w");
} catch (e) {
    print("write: " + e + "\n");
}
try {
    writeclosuretofile("should_not_exist.cnut", function() {});
} catch (e) {
    print("serialize: " + e + "\n");
}
try {
    loadfile("no/such/script.nut");
} catch (e) {
    print("load: " + e + "\n");
}
print(typeof stdout + " " + typeof file + " " + typeof dofile + "\n");
