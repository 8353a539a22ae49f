// A blob used as a stream: write numbers, read them back, index bytes, grow and resize.
local b = blob();
b.writen(1000, 'i');
b.writen(-3, 's');
b.writen(250, 'b');
print("len " + b.len() + " tell " + b.tell() + "\n");
b.seek(0);
print("i " + b.readn('i') + "\n");
print("s " + b.readn('s') + "\n");
print("b " + b.readn('b') + "\n");
print("eos " + (b.eos() != null) + "\n");
print("bytes");
foreach (i, v in b) print(" " + v);
print("\n");
b.resize(2);
print("resized " + b.len() + " " + typeof b + "\n");
try {
    b[5] = 1;
} catch (e) {
    print("caught: " + e + "\n");
}
