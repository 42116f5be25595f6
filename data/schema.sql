-- The gage database (SQLite). Dates and times are text 'YYYY-MM-DD HH:MM:SS', booleans -1/0, texts compare
-- without regard to case, keys are never reused. tools/make-database makes a database from this file.

CREATE TABLE gagemaster (
  gage_id INTEGER PRIMARY KEY AUTOINCREMENT,
  gagesn VARCHAR(50) COLLATE NOCASE,
  suffix VARCHAR(10) COLLATE NOCASE,
  duedate DATETIME,
  frequency INTEGER DEFAULT 12,
  active BOOLEAN DEFAULT -1,
  checkedout INTEGER DEFAULT 0,
  checkedoutdate DATETIME,
  checkedoutkit INTEGER DEFAULT 0,
  GageUser VARCHAR(50) COLLATE NOCASE,
  UsesSinceCalibration INTEGER DEFAULT 0,
  MaxUses INTEGER DEFAULT 0,
  GageDescription VARCHAR(255) COLLATE NOCASE,
  GageType VARCHAR(50) COLLATE NOCASE,
  GageLocation VARCHAR(50) COLLATE NOCASE,
  picturelink VARCHAR(255) COLLATE NOCASE,
  gagememo MEMO COLLATE NOCASE,
  calscriptmemo MEMO COLLATE NOCASE,
  calscript MEMO COLLATE NOCASE
);
CREATE INDEX gagemaster_gagesn ON gagemaster (gagesn);

CREATE TABLE calibrationheader (
  calibration_id INTEGER PRIMARY KEY AUTOINCREMENT,
  gage_id INTEGER,
  calibrationdate DATETIME,
  NumUses INTEGER DEFAULT 0
);
CREATE INDEX calibrationheader_gage ON calibrationheader (gage_id);

CREATE TABLE testpoints (
  testpoint_id INTEGER PRIMARY KEY AUTOINCREMENT,
  gage_id INTEGER,
  test_point VARCHAR(100) COLLATE NOCASE
);
CREATE INDEX testpoints_gage ON testpoints (gage_id);

CREATE TABLE testpointresults (
  testpointresults_id INTEGER PRIMARY KEY AUTOINCREMENT,
  calibration_id INTEGER,
  testpoint_id INTEGER,
  result VARCHAR(100) COLLATE NOCASE
);
CREATE INDEX testpointresults_calibration ON testpointresults (calibration_id);

-- Displayed-field settings: which fields the editors show, in "order", with captions and drop-down lines.
CREATE TABLE gagecolumns (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  "order" INTEGER,
  fieldname VARCHAR(64) COLLATE NOCASE,
  heading VARCHAR(100) COLLATE NOCASE,
  ListItems MEMO COLLATE NOCASE
);

CREATE TABLE calibrationcolumns (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  "order" INTEGER,
  fieldname VARCHAR(64) COLLATE NOCASE,
  heading VARCHAR(100) COLLATE NOCASE,
  listitems MEMO COLLATE NOCASE
);

-- Security. Passwords are Argon2id strings (libsodium's crypto_pwhash_str); an empty one means no password.
CREATE TABLE users (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  loginname VARCHAR(50) COLLATE NOCASE UNIQUE,
  fullname VARCHAR(100) COLLATE NOCASE,
  password VARCHAR(255),
  accesscount INTEGER DEFAULT 0,
  createddate DATETIME,
  createdtime DATETIME,
  enabled BOOLEAN DEFAULT -1,
  lastaccess DATETIME,
  lastacctime DATETIME
);

CREATE TABLE useraccess (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  username VARCHAR(50) COLLATE NOCASE,
  permission VARCHAR(50) COLLATE NOCASE
);

CREATE TABLE groups (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  groupname VARCHAR(50) COLLATE NOCASE UNIQUE,
  description VARCHAR(255) COLLATE NOCASE
);

CREATE TABLE groupaccess (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  groupname VARCHAR(50) COLLATE NOCASE,
  permission VARCHAR(50) COLLATE NOCASE
);

CREATE TABLE groupmembers (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  GroupName VARCHAR(50) COLLATE NOCASE,
  username VARCHAR(50) COLLATE NOCASE
);

CREATE TABLE permissions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  permission VARCHAR(50) COLLATE NOCASE UNIQUE,
  items VARCHAR(255) COLLATE NOCASE,
  formname VARCHAR(50) COLLATE NOCASE
);

INSERT INTO permissions (permission, items, formname) VALUES
  ('Check In', 'CheckInCheckbox', 'SecurityForm'),
  ('Check Out', 'CheckOutCheckbox', 'SecurityForm'),
  ('Calibrate', 'CalibrateCheckbox', 'SecurityForm'),
  ('Edit Gage', 'EditGageCheckbox', 'SecurityForm'),
  ('Add New Gage', 'AddNewGageCheckbox', 'SecurityForm'),
  ('Delete Gage', 'DeleteGageCheckbox', 'SecurityForm'),
  ('Edit Calibration History', 'EditCalibrationCheckbox', 'SecurityForm'),
  ('Administration', 'AdministrationCheckbox', 'SecurityForm'),
  ('Settings', 'SettingsCheckbox', 'SecurityForm'),
  ('Edit Reports', 'EditReportsCheckbox', 'SecurityForm');

-- Fields the editors show in a new database; the administrator changes them on the settings page.
INSERT INTO gagecolumns ("order", fieldname, heading) VALUES
  (1, 'gagesn', 'Serial Number'),
  (2, 'GageDescription', 'Description'),
  (3, 'GageType', 'Type'),
  (4, 'GageLocation', 'Location'),
  (5, 'frequency', 'Frequency (Months)'),
  (6, 'duedate', 'Due Date'),
  (7, 'active', 'Active'),
  (8, 'checkedout', 'Status'),
  (9, 'GageUser', 'User'),
  (10, 'picturelink', 'Picture'),
  (11, 'gagememo', 'Gage Memo'),
  (12, 'suffix', 'S/N Suffix'),
  (13, 'checkedoutdate', 'Checked Out On'),
  (14, 'checkedoutkit', 'Kit'),
  (15, 'UsesSinceCalibration', 'Uses Since Calibration'),
  (16, 'MaxUses', 'Maximum Uses'),
  (17, 'calscriptmemo', 'Calibration Script'),
  (18, 'calscript', 'Script'),
  (19, 'gage_id', 'Gage No.');

-- The key and the gage of a calibration are captioned for the history grid; the editor leaves them to the save.
INSERT INTO calibrationcolumns ("order", fieldname, heading) VALUES
  (1, 'calibrationdate', 'Calibration Date'),
  (2, 'NumUses', 'Uses'),
  (3, 'calibration_id', 'Calibration No.'),
  (4, 'gage_id', 'Gage No.');
