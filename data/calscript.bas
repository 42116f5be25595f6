' Default calibration script.
' Tarnwick runs it after each calibration is saved, for every gage that has no script of its own.
' It keeps a list of the calibrations recorded since Tarnwick was started in lastcalibrations.txt,
' in the user data folder (the folder that holds Tarnwick.ini), and says so when it cannot write it.
' It changes no record.
' Edit it on the settings page; docs/scripting.md describes every function.

IF getglobalnum(10) = 0 THEN
  CLS
  PRINT "Calibrations recorded since " + datestring$(now())
  setglobalnum(10, 1)
ENDIF

line$ = datestring$(now()) + "  " + getfield$("gagesn")
line$ = line$ + "  " + getfield$("GageDescription")
line$ = line$ + "  next due " + datestring$(getdatefield("duedate"))
PRINT line$
IF saveprint("lastcalibrations.txt") = 0 THEN
  message("lastcalibrations.txt in the user data folder could not be written, so the list of calibrations there is not up to date. The calibration itself is saved. Ask the administrator to let every user of the program write that file.")
ENDIF
