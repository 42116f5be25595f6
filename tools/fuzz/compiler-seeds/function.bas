FUNCTION fib(n) LOCAL t
IF n < 2 THEN RETURN n
t = fib(n - 1) + fib(n - 2)
RETURN t
ENDFUNC
PRINT fib(10); "x", -2 ^ 2
