-- Twin of loop.src: 10^6 integer steps of a for loop.
local s = 0
for i = 1, 1000000 do s = (s + i * 7) % 1000003 end
print(s)
