l$ = "0"
FOR i = 1 TO 100000
l$ = l$ / str$(i)
NEXT
PRINT count(l$)
