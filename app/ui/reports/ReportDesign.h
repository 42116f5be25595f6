#pragma once

#include <QString>

// The settings frame's six "Edit" buttons share this handler: the kind (the button's tag: 0 overdue, 1 gage list,
// 3 single calibration, 4 check-out, 99 label, 103 calibration history) says which datasets the design sees, and
// `name` is the text of that kind's report edit. It needs the "Edit Reports" permission when it runs; the test point
// results are opened first, and the report flags are set only around the design. The settings frame calls it
// through its edit_report hook.
void EditOverdueReportButtonClick(int kind, const QString &name);
