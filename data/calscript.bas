' Default calibration script.
' Tarnwick runs it after each calibration is saved, for every gage that has no script of its own.
' It keeps a list of the calibrations recorded since Tarnwick was started in lastcalibrations.txt,
' in the user data folder (the folder that holds Tarnwick.ini). It changes no record.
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
saveprint("lastcalibrations.txt")
