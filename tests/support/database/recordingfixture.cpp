/*
 * Reads tables through the fixture's command-line tool, one output line per row.
 */
#include "recordingfixture.h"

QStringList cliRows(const TestDatabase &fixture, const QString &sql)
{
    QString output;
    if (!fixture.runCli(sql, output)) {
        qWarning("%s", qPrintable(output));
        // After a warning, a single "<error>" row keeps a failed query from matching an empty
        // table.
        return {QStringLiteral("<error>")};
    }
    // Splitting empty output would give one empty row.
    return output.isEmpty() ? QStringList() : output.split(QLatin1Char('\n'));
}

QStringList serverRows(const TestDatabase &fixture)
{
    return cliRows(fixture, QStringLiteral("SELECT ID, Server FROM Server ORDER BY ID"));
}

QStringList driveRows(const TestDatabase &fixture)
{
    return cliRows(fixture, QStringLiteral("SELECT ServerID, Datum, Zeit, Laufwerk, Kapazitaet, Frei FROM Laufwerke "
                                           "ORDER BY Datum, Zeit, Laufwerk"));
}
