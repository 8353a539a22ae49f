// date() on fixed times in UTC; clock() and time() only by type, since their values vary.
local d = date(951782400, 'u');
print(d.year + "/" + (d.month + 1) + "/" + d.day + " wday " + d.wday + " yday " + d.yday + "\n");
d = date(1000000000, 'u');
print(d.year + "/" + (d.month + 1) + "/" + d.day + " " + d.hour + ":" + d.min + ":" + d.sec + "\n");
print(typeof clock() + " " + typeof time() + "\n");
print("getenv " + ("getenv" in getroottable()) + ", system " + ("system" in getroottable()) + "\n");
