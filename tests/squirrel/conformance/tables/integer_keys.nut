// Integer keys: a dense run, gaps, deletion inside the run, negative keys, clone and clear.
local t = {};
for (local i = 0; i < 10; i++) t[i] <- i * i;
t[20] <- "far"; t[10] <- 100; t[-1] <- "neg"; t["s"] <- 1;
delete t[3];
local keys = []; foreach (k, v in t) keys.append(k + "=" + v);
keys.sort(); foreach (k in keys) print(k + " ");
print("\n" + t.len() + " " + (3 in t) + " " + (4 in t) + " " + t[9] + "\n");
t[3] <- "back";
print(t[3] + " " + t.len() + "\n");
local c = clone t; print(c.len() + " " + c[20] + "\n");
t.clear(); print(t.len() + "\n");
