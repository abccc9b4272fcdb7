-- Twin of index.src: a list of 100,000 numbers, appended one by one at the end, read element by element by index.
local l = {}
for i = 1, 100000 do l[#l + 1] = i end
local s = 0
for i = 1, 100000 do s = (s + l[i]) % 1000003 end
print(s)
