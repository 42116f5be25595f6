s = 0
c = 0
FOR i = 1 TO 10000000
s = s + i * 2 - 1
IF s > 1000000 THEN s = i
IF i - c * 7 > 6 THEN c = c + 1
NEXT
PRINT s + c
