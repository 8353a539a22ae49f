// file with a UTF-8 byte-order mark and UTF-8 text
local s = "héllo";
print(s + " " + s.len() + "\n");
