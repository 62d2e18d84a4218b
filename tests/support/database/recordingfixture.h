#pragma once

#include "configuration.h"
#include "testdatabase.h"

#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>

// Counts the "Kein Provider" notices instead of showing them.
class CountingNotice : public ProviderNotice
{
public:
    void showNoProvider() override { ++count; }
    int count = 0;
};

// A clock that moves on by one second at every reading, from a given moment.
class SteppingClock
{
public:
    explicit SteppingClock(const QDateTime &start) : m_next(start) {}
    QDateTime operator()() { const QDateTime now = m_next; m_next = m_next.addSecs(1); return now; }

private:
    QDateTime m_next;
};

// The rows of both tables as the engine's command-line tool shows them, one per line, '|' between columns.
QStringList serverRows(const TestDatabase &fixture);
QStringList driveRows(const TestDatabase &fixture);   // ServerID|Datum|Zeit|Laufwerk|Kapazitaet|Frei
QStringList cliRows(const TestDatabase &fixture, const QString &sql);
