-- The check-out log database (CheckedOut.mdb beside the gage database), SQLite: one row per check-out or check-in.
CREATE TABLE GageCheckOut (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  GageUser VARCHAR(50) COLLATE NOCASE,
  GageID INTEGER,
  CheckInTime DATETIME,
  CheckOutTime DATETIME,
  SerialNumber VARCHAR(50) COLLATE NOCASE
);
