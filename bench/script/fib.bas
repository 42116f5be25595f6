FUNCTION fib(n)
IF n < 2 THEN RETURN n
RETURN fib(n - 1) + fib(n - 2)
ENDFUNC
FOR k = 1 TO 50
r = fib(20)
NEXT
PRINT r
