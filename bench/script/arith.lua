-- Local variables, as Lua programs are written.
local s = 0
local c = 0
for i = 1, 10000000 do
  s = s + i * 2 - 1
  if s > 1000000 then s = i end
  if i - c * 7 > 6 then c = c + 1 end
end
print(s + c)
