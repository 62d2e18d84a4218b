// Times the chart of a drive with ten years of days (3650, cleaned up every 30 days, with a noise of its
// own): laying it out and painting it into a 1600×900 image, and re-painting "Verlauf"'s chart of the same
// size when the marked day moves under the mouse. Median of the runs.
//
//   chart_bench [--runs N]

#include "benchtiming.h"
#include "chartlayout.h"
#include "chartpainter.h"
#include "drivechartview.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include <cmath>
#include <cstdio>

namespace {

DriveDays tenYears(const QDate &last)
{
    DriveDays days;
    for (int i = 0; i < 3650; ++i) {
        const double free = 2000000.0 - 300.0 * i + 40000.0 * double(i % 30) / 30.0 + 5000.0 * std::sin(i * 0.7);
        days.append({last.addDays(i - 3649), 4000000, qint64(free)});
    }
    return days;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    int runs = 31;
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--runs"))
        runs = arguments[2].toInt();
    if (runs < 1) {
        std::fprintf(stderr, "usage: chart_bench [--runs N]\n");
        return 2;
    }
    const QDate reference(2026, 12, 17);
    ChartInput input;
    input.days = tenYears(reference);
    input.referenceDay = reference;
    input.forecast = Forecast::compute(input.days, reference);
    input.limits = {{20.0, std::nullopt, false}, {10.0, std::nullopt, true}};
    const QSize size(1600, 900);
    const QFont font = application.font();

    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const ChartPainter painter(ChartPainter::light(), font);
    const double layOutMs = bench::medianMs(runs, [&](int) { const ChartLayout layout(input, QSizeF(size), font); });
    const double bothMs = bench::medianMs(runs, [&](int) {
        const ChartLayout layout(input, QSizeF(size), font);
        QPainter on(&image);
        painter.paint(on, layout);
    });

    DriveChartView view;
    view.resize(size);
    view.setInput(input);
    // The widget's own paint event, as a move of the mouse calls it, into an image of the window's size.
    QImage window(size, QImage::Format_ARGB32_Premultiplied);
    view.render(&window);
    const qsizetype days = view.chartLayout().shownDays.size();
    const double hoverMs = bench::medianMs(runs, [&](int run) {
        view.markDay(qsizetype(run * 97) % days);
        view.render(&window);
    });
    std::printf("\nChart of ten years (%lld days) into %dx%d, median of %d runs:\n", static_cast<long long>(days),
                size.width(), size.height(), runs);
    std::printf("  %-34s %7.2f ms\n", "layout", layOutMs);
    std::printf("  %-34s %7.2f ms   target <= 16 ms\n", "layout and painting", bothMs);
    std::printf("  %-34s %7.2f ms   target <= 4 ms\n", "re-paint for the marked day", hoverMs);
    return 0;
}
