-- Top-level names are globals, as in the BASIC program.
function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
for k = 1, 50 do
  r = fib(20)
end
print(r)
