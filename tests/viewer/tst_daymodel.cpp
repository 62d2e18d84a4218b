/*
 * Checks DayModel against DayRow values built by hand. DayQuery::queryCalcFields fills each row's
 * calculated share before the row goes into a fresh model. The tests then read display and edit
 * roles, header titles, flags and setData, and compare the SQL text that DayQuery::lines builds
 * for one day.
 */
#include "daymodel.h"
#include "dayquery.h"

#include <QtTest>

// The day's rows as the grid shows them: German display texts, the calculated share, read-only cells.
class TestDayModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void displayTexts_data();
    void displayTexts();
    void rawValuesStayInEditRole();
    void titlesAreTheFieldNames();
    void cellsAreReadOnly();
    void queryTextOfADay();
};

namespace {

using Cell = Megabytes;

// queryCalcFields derives the share from capacityMb and freeMb, so it must run after both are set.
DayRow makeRow(Cell kapazitaet, Cell frei)
{
    DayRow row;
    row.server = QStringLiteral("pc-buero");
    row.day = QDate(2008, 3, 7);
    row.time = QTime(9, 5, 30);
    row.letter = QStringLiteral("C");
    row.capacityMb = kapazitaet;
    row.freeMb = frei;
    DayQuery::queryCalcFields(row);
    return row;
}

// Each call builds its own one-row model, so no data row shares state with another.
QString cellText(const DayRow &row, DayModel::Column column)
{
    DayModel model;
    model.setRows({row});
    return model.index(0, column).data(Qt::DisplayRole).toString();
}

} // namespace

void TestDayModel::displayTexts_data()
{
    QTest::addColumn<Cell>("kapazitaet");
    QTest::addColumn<Cell>("frei");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");

    // A default Cell stands for NULL, as std::nullopt does in rawValuesStayInEditRole.
    const Cell null;
    QTest::newRow("million MB with points") << Cell(1000000) << Cell(1) << int(DayModel::Kapazitaet)
                                            << "1.000.000 MB";
    QTest::newRow("small MB without separator") << Cell(500) << Cell(0) << int(DayModel::Frei) << "0 MB";
    QTest::newRow("NULL Kapazitaet is an empty cell") << null << Cell(5) << int(DayModel::Kapazitaet) << "";
    QTest::newRow("NULL Frei is an empty cell") << Cell(500) << null << int(DayModel::Frei) << "";
    // 425 / 1000 × 100 = 42.5, shown with a decimal comma and two decimals as "42,50 %".
    QTest::newRow("share with decimal comma") << Cell(1000) << Cell(425) << int(DayModel::Prozent) << "42,50 %";
    QTest::newRow("nothing free") << Cell(500) << Cell(0) << int(DayModel::Prozent) << "0,00 %";
    // A NULL free value counts as 0 in the share, but its own cell stays empty.
    QTest::newRow("NULL Frei counts as 0") << Cell(500) << null << int(DayModel::Prozent) << "0,00 %";
    // 1 / 3 × 100 = 33.333…, rounded to 33,33.
    QTest::newRow("share rounded to two decimals") << Cell(3) << Cell(1) << int(DayModel::Prozent) << "33,33 %";
    // The share is not capped: 12345 free of 1000 gives 1234.5 %, shown with a thousands point.
    QTest::newRow("share with thousands") << Cell(1000) << Cell(12345) << int(DayModel::Prozent) << "1.234,50 %";
    // Frei × 100 leaves the 32-bit range above 21474836 MB.
    QTest::newRow("Frei above 21474836 MB") << Cell(40000000) << Cell(30000000) << int(DayModel::Prozent)
                                            << "75,00 %";
    // 2147483647 is the largest signed 32-bit value; both values at that maximum still give
    // exactly 100 %.
    QTest::newRow("largest values") << Cell(2147483647) << Cell(2147483647) << int(DayModel::Prozent)
                                    << "100,00 %";
    // A capacity of 0 gives an empty share rather than a division by zero.
    QTest::newRow("Kapazitaet 0 leaves the share empty") << Cell(0) << Cell(0) << int(DayModel::Prozent) << "";
    QTest::newRow("NULL Kapazitaet leaves the share empty") << null << Cell(10) << int(DayModel::Prozent) << "";
    QTest::newRow("date as DD.MM.YYYY") << Cell(1) << Cell(1) << int(DayModel::Datum) << "07.03.2008";
    // The seconds of 09:05:30 are dropped from the display text but kept in EditRole.
    QTest::newRow("time as hh:mm") << Cell(1) << Cell(1) << int(DayModel::Zeit) << "09:05";
    QTest::newRow("drive letter as stored") << Cell(1) << Cell(1) << int(DayModel::Laufwerk) << "C";
    QTest::newRow("machine as stored") << Cell(1) << Cell(1) << int(DayModel::Server) << "pc-buero";
}

void TestDayModel::displayTexts()
{
    QFETCH(Cell, kapazitaet);
    QFETCH(Cell, frei);
    QFETCH(int, column);
    QFETCH(QString, text);

    QCOMPARE(cellText(makeRow(kapazitaet, frei), DayModel::Column(column)), text);
}

void TestDayModel::rawValuesStayInEditRole()
{
    DayModel model;
    // The second row has no capacity, so both its capacity and its share are null in EditRole.
    model.setRows({makeRow(1000, 425), makeRow(std::nullopt, 7)});

    QCOMPARE(model.index(0, DayModel::Datum).data(Qt::EditRole).toDate(), QDate(2008, 3, 7));
    QCOMPARE(model.index(0, DayModel::Zeit).data(Qt::EditRole).toTime(), QTime(9, 5, 30));
    QCOMPARE(model.index(0, DayModel::Kapazitaet).data(Qt::EditRole).toInt(), 1000);
    // EditRole holds the unrounded double, not the formatted text.
    QCOMPARE(model.index(0, DayModel::Prozent).data(Qt::EditRole).toDouble(), 42.5);
    QVERIFY(model.index(1, DayModel::Kapazitaet).data(Qt::EditRole).isNull());
    QVERIFY(model.index(1, DayModel::Prozent).data(Qt::EditRole).isNull());
}

void TestDayModel::titlesAreTheFieldNames()
{
    DayModel model;
    QStringList titles;
    for (int column = 0; column < model.columnCount(); ++column)
        titles << model.headerData(column, Qt::Horizontal).toString();
    QCOMPARE(titles, QStringList({"Server", "Datum", "Zeit", "Laufwerk", "Kapazitaet", "Frei", "Prozent"}));
}

void TestDayModel::cellsAreReadOnly()
{
    DayModel model;
    model.setRows({makeRow(1000, 425)});
    for (int column = 0; column < model.columnCount(); ++column) {
        const QModelIndex cell = model.index(0, column);
        QVERIFY(!(model.flags(cell) & Qt::ItemIsEditable));
        // setData must refuse every cell, and the row afterwards still holds 425 MB free.
        QVERIFY(!model.setData(cell, QStringLiteral("1"), Qt::EditRole));
    }
    QCOMPARE(model.row(0).freeMb, Megabytes(425));
}

void TestDayModel::queryTextOfADay()
{
    // The date literal is written month/day/year between # signs, so 7 March 2008 becomes
    // #03/07/2008#.
    QCOMPARE(DayQuery::lines(QDate(2008, 3, 7)),
             QStringList({"SELECT Server.Server, Laufwerke.Datum, Laufwerke.Zeit, Laufwerke.Laufwerk, "
                          "Laufwerke.Kapazitaet, Laufwerke.Frei",
                          "FROM Server INNER JOIN Laufwerke ON Server.ID = Laufwerke.ServerID",
                          "WHERE (((Laufwerke.Datum)=#03/07/2008#))",
                          "order by server,datum,laufwerk"}));
}

QTEST_GUILESS_MAIN(TestDayModel)
#include "tst_daymodel.moc"
