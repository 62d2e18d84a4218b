#pragma once

#include <QStringList>

// The end of a batch run that has recorded its survey: names each drive that could not be measured on
// standard error and gives the exit status, 0 when every drive was measured and 1 otherwise.
int recordedRunStatus(const QStringList &unmeasured);
