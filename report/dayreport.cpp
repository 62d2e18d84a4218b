#include "dayreport.h"

#include "csvwriter.h"
#include "dayquery.h"
#include "daytext.h"
#include "texttable.h"

namespace {

QString integerText(const Megabytes &value)
{
    return value ? QString::number(*value) : QString();
}

} // namespace

DayReport::DayReport(Database &database, const QDate &day)
    : m_rows(DayQuery(database).run(day))
{
}

QString DayReport::text(const QLocale &locale) const
{
    using Align = TextTable::Align;
    TextTable table({{QStringLiteral("Server"), Align::Left}, {QStringLiteral("Datum"), Align::Left},
                     {QStringLiteral("Zeit"), Align::Left}, {QStringLiteral("Laufwerk"), Align::Left},
                     {QStringLiteral("Kapazitaet"), Align::Right}, {QStringLiteral("Frei"), Align::Right},
                     {QStringLiteral("Prozent"), Align::Right}});
    for (const DayRow &row : m_rows) {
        table.addRow({row.server, daytext::date(row.datum), daytext::time(row.zeit), row.laufwerk,
                      daytext::megabytes(row.kapazitaet, locale), daytext::megabytes(row.frei, locale),
                      daytext::percent(row.prozent, locale)});
    }
    return table.text();
}

QByteArray DayReport::csv() const
{
    CsvWriter csv({QStringLiteral("Server"), QStringLiteral("Datum"), QStringLiteral("Zeit"), QStringLiteral("Laufwerk"),
                   QStringLiteral("Kapazitaet"), QStringLiteral("Frei"), QStringLiteral("Prozent")});
    for (const DayRow &row : m_rows) {
        csv.addRow({row.server, row.datum.toString(Qt::ISODate), row.zeit.toString(Qt::ISODate), row.laufwerk,
                    integerText(row.kapazitaet), integerText(row.frei),
                    row.prozent ? QString::number(*row.prozent, 'f', 2) : QString()});
    }
    return csv.bytes();
}
