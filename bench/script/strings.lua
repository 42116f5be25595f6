-- Top-level names are globals, as in the BASIC program. A Lua list is a table; its items are
-- joined with CR LF at the end, which is what BASIC's "/" builds as it goes.
l = {"0"}
for i = 1, 100000 do
  l[#l + 1] = tostring(i)
end
s = table.concat(l, "\r\n")
print(select(2, s:gsub("\r", "")) + 1)
