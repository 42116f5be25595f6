10 GOSUB 100
t$ = "a" / "b" + str$(2) - 1
INPUT "name", n$
PRINT t$[2]; n$
GOTO 200
100 RETURN
200 END
