#pragma once

#include "dayrow.h"

#include <QByteArray>
#include <QDate>
#include <QLocale>
#include <QString>
#include <vector>

class Database;

// The command "tag": the viewer's day query for one day, as an aligned text table in the day grid's formats
// or as CSV with ISO dates, plain integers and a decimal point.
class DayReport
{
public:
    // Runs the day query; throws DatabaseError.
    DayReport(Database &database, const QDate &day);

    QString text(const QLocale &locale) const;
    QByteArray csv() const;

private:
    std::vector<DayRow> m_rows;
};
