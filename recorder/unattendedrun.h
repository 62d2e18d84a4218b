#pragma once

// The recording run without a display: survey and record with a QCoreApplication alone; errors and
// "Kein Provider" go to standard error. Gives the exit status: 0 after a recorded run, 1 after an error or
// when a drive could not be measured (its row is recorded without figures).
int runUnattended(int argc, char **argv);
