-- Twin of lists.src: 2,000 numbers joined one by one (each join makes a new list, as l ^ i does), summed by
-- iteration, and every element read by index.
local l = {}
for i = 1, 2000 do
  local joined = {}
  for j = 1, #l do joined[j] = l[j] end
  joined[#l + 1] = i
  l = joined
end
local s = 0
for _, x in ipairs(l) do s = s + x end
for i = 1, 2000 do s = s + l[i] end
print(s)
