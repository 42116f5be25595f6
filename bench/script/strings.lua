-- Local variables, as Lua programs are written. A Lua list is a table; its items are joined with CR LF at the
-- end, which is what BASIC's "/" builds as it goes.
local l = {"0"}
for i = 1, 100000 do
  l[#l + 1] = tostring(i)
end
local s = table.concat(l, "\r\n")
print(select(2, s:gsub("\r", "")) + 1)
