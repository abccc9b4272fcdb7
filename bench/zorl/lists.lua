-- Twin of lists.src: 2,000 numbers appended one by one at the end (as l := l ^ i joins in place), summed by
-- iteration, and every element read by index.
local l = {}
for i = 1, 2000 do l[#l + 1] = i end
local s = 0
for _, x in ipairs(l) do s = s + x end
for i = 1, 2000 do s = s + l[i] end
print(s)
