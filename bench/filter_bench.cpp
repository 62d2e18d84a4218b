// Times the viewer's filter line on a large day: each keystroke of typing a machine's name and deleting it
// again, from the changed text until the grid has filtered its rows and painted its first screen, in the
// day window's models (the day's rows, the alert colours, the text filter) and a grid offscreen.
//
//   filter_bench [--rows N] [--runs N]
//
// The rows are made in memory (N / 5 machines with 5 drives each): the figure is the filter's, not a query's.

#include "benchfleet.h"
#include "dayalertmodel.h"
#include "daymodel.h"
#include "filterline.h"
#include "textfiltermodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

std::vector<DayRow> dayRows(int count)
{
    const QString letters = QStringLiteral("CDEFG");
    std::vector<DayRow> rows;
    rows.reserve(std::size_t(count));
    for (int row = 0; row < count; ++row) {
        DayRow day;
        day.server = QStringLiteral("SRV-%1").arg(row / letters.size(), 5, 10, QLatin1Char('0'));
        day.day = QDate(2024, 6, 30);
        day.time = QTime(6, 0);
        day.letter = letters.at(row % letters.size());
        day.capacityMb = 500000;
        day.freeMb = 1000 + row % 400000;
        day.freePercent = double(*day.freeMb) * 100 / double(*day.capacityMb);
        rows.push_back(day);
    }
    return rows;
}

// The keystrokes: a machine's name typed, then deleted again character by character.
QStringList keystrokes(const QString &name)
{
    QStringList texts;
    for (int length = 1; length <= name.size(); ++length)
        texts << name.left(length);
    for (int length = name.size() - 1; length >= 0; --length)
        texts << name.left(length);
    return texts;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    int rows = 50000;
    int runs = 5;
    const QStringList arguments = QCoreApplication::arguments();
    for (int i = 1; i + 1 < arguments.size(); i += 2) {
        if (arguments.at(i) == QStringLiteral("--rows"))
            rows = arguments.at(i + 1).toInt();
        else if (arguments.at(i) == QStringLiteral("--runs"))
            runs = arguments.at(i + 1).toInt();
    }

    DayModel model;
    model.setRows(dayRows(rows));
    DayAlertModel alerts;
    alerts.setSourceModel(&model);
    TextFilterModel filter(DayModel::Server, DayModel::Laufwerk);
    filter.setSourceModel(&alerts);
    QTableView grid;
    grid.setModel(&filter);
    grid.verticalHeader()->setDefaultSectionSize(grid.fontMetrics().height() + 6);
    grid.resize(640, 400);
    FilterLine line;
    QObject::connect(&line, &QLineEdit::textChanged, &filter, &TextFilterModel::setText);
    grid.show();
    QApplication::processEvents();

    const QStringList texts = keystrokes(QStringLiteral("srv-01234"));
    std::vector<double> perKeystroke;
    for (int run = 0; run < runs; ++run) {
        for (const QString &text : texts) {
            QElapsedTimer timer;
            timer.start();
            line.setText(text);
            grid.viewport()->repaint();
            perKeystroke.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    const double slowest = *std::max_element(perKeystroke.begin(), perKeystroke.end());
    std::printf("\nFilter line on a day of %d rows, %lld keystrokes (typing and deleting \"srv-01234\")\n", rows,
                static_cast<long long>(perKeystroke.size()));
    std::printf("  per keystroke: median %.2f ms, slowest %.2f ms (target <= 50 ms)\n",
                bench::median(perKeystroke), slowest);
    return 0;
}
