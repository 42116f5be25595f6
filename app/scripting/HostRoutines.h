#pragma once

// The routines behind the host's keys, grouped by their files, and how they read their arguments. A routine of k
// parameters finds its j-th argument (counted from 1) in argument slot k - j.

#include "script/dbasic3.h"

#include <QString>

#include <cmath>

namespace CalibrationScript::routines {

inline double num_arg(int count, int j) { return ArgSlots[count - j].n; }
inline const QString &str_arg(int count, int j) { return ArgSlots[count - j].s; }
// The argument with its fraction cut off toward zero, saturated to 64 bits.
inline qint64 trunc_arg(int count, int j) { return SaturateInt64(std::trunc(num_arg(count, j))); }

constexpr double True = -1;
constexpr double False = 0;

// HostValues.cpp: slots kept between runs, instr, true/false, the print buffer.
double getglobalnum();
double setglobalnum();
void getglobal_s(QString &result);
void setglobal_s(QString &result);
double instr();
double false_();
double true_();
double clearprint();
double saveprint();

// HostRecord.cpp: the current gage record and dates.
double setfield();
void getfield_s(QString &result);
double setdatefield();
double getdatefield();
double setnumfield();
double getnumfield();
double now();
double incdate();
void datestring_s(QString &result);

// HostQuery.cpp: the scripts' own query.
double dosql();
double select_();
double selectnext();
double setselect();
void getselect_s(QString &result);

// HostWindow.cpp: the main window, files, reports, the scan dialog.
double doevents();
double refresh();
double executefile();
void scan_s(QString &result);
double setpage();
double locaterow();
double printreport();
double previewreport();
double beep();

}  // namespace CalibrationScript::routines
