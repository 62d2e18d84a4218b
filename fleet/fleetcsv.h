#pragma once

#include "csvwriter.h"
#include "dayrow.h"
#include "overviewrow.h"

#include <QByteArray>
#include <vector>

// The day's rows and the overview's rows as CSV (see CsvWriter) with a header line, ISO dates, plain
// integers and a decimal point: what "plattwart-report tag --csv" and "uebersicht --csv" print and what the
// viewer exports (the viewer also in the form of a German spreadsheet).
namespace fleetcsv {

QByteArray day(const std::vector<DayRow> &rows, CsvWriter::Form form = CsvWriter::Form::Rfc4180);
QByteArray overview(const std::vector<OverviewRow> &rows, CsvWriter::Form form = CsvWriter::Form::Rfc4180);

} // namespace fleetcsv
