#include "historywindow.h"

#include "errorbox.h"
#include "windowmemory.h"

#include <QAction>
#include <QAreaSeries>
#include <QChartView>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPen>
#include <QSignalBlocker>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

struct RangeChoice
{
    const char *text;
    int days;   // 0: every recorded day
};

// In the order of HistoryWindow::Range.
const RangeChoice rangeChoices[] = {{"30 Tage", 30}, {"90 Tage", 90}, {"365 Tage", 365}, {"alles", 0}};

constexpr qreal msecsPerDay = 24 * 60 * 60 * 1000.0;

const QLocale &german()
{
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

QDateTime midnight(const QDate &day)
{
    return QDateTime(day, QTime(0, 0));
}

qreal chartX(const QDate &day)
{
    return qreal(midnight(day).toMSecsSinceEpoch());
}

// A point days after the start of a day, whole days counted in local time.
qreal chartX(const QDate &day, qreal days)
{
    const qreal whole = std::floor(days);
    return chartX(day.addDays(qint64(whole))) + (days - whole) * msecsPerDay;
}

struct Scale
{
    qreal top;
    int steps;
};

// The MB axis: 4 to 6 round steps (1, 2, 2.5 or 5 times a power of ten) reaching a little above highest,
// so that the capacity line does not run along the frame; the lowest such top wins.
Scale megabyteScale(qint64 highest)
{
    const qreal needed = std::max(qreal(highest) * 1.05, 4.0);
    Scale best{0.0, 0};
    for (int steps = 4; steps <= 6; ++steps) {
        const qreal wanted = needed / steps;
        const qreal power = std::pow(10.0, std::floor(std::log10(wanted)));
        for (const qreal factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
            if (factor * power >= wanted) {
                const qreal top = factor * power * steps;
                if (best.steps == 0 || top < best.top)
                    best = {top, steps};
                break;
            }
        }
    }
    return best;
}

QLineSeries *lineSeries(const QString &name, QObject *parent)
{
    auto *series = new QLineSeries(parent);
    series->setObjectName(name);
    series->setName(name);
    return series;
}

const QString rangeKey = QStringLiteral("zeitraum");

WindowMemory memory()
{
    return WindowMemory(QStringLiteral("Verlauf"));
}

} // namespace

HistoryWindow::HistoryWindow(Database &database, const QString &machine, const QString &letter,
                             const QDate &pickedDay, QWidget *parent)
    : QMainWindow(parent), m_history(database, machine, letter), m_pickedDay(pickedDay)
{
    setObjectName(QStringLiteral("Verlauf"));
    setWindowTitle(QStringLiteral("Verlauf"));
    resize(720, 480);
    createChart();
    createControls();
    createCloseAction();
    const WindowMemory remembered = memory();
    remembered.restoreGeometry(*this);
    setRange(Range(remembered.integer(rangeKey, int(Range::Days30), int(Range::Everything)).value_or(int(Range::Days90))));
}

void HistoryWindow::createCloseAction()
{
    auto *closeWindow = new QAction(QStringLiteral("&Schließen"), this);
    closeWindow->setObjectName(QStringLiteral("actSchliessen"));
    closeWindow->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(closeWindow, &QAction::triggered, this, &QWidget::close);
    addAction(closeWindow);
}

void HistoryWindow::closeEvent(QCloseEvent *event)
{
    const WindowMemory remembered = memory();
    remembered.saveGeometry(*this);
    remembered.saveInteger(rangeKey, int(range()));
    QMainWindow::closeEvent(event);
}

void HistoryWindow::createControls()
{
    m_range = new QComboBox(this);
    m_range->setObjectName(QStringLiteral("Zeitraum"));
    for (const RangeChoice &choice : rangeChoices)
        m_range->addItem(QString::fromUtf8(choice.text));
    connect(m_range, &QComboBox::currentIndexChanged, this, &HistoryWindow::rangeChosen);

    auto *rangeLabel = new QLabel(QStringLiteral("&Zeitraum:"), this);
    rangeLabel->setBuddy(m_range);
    m_forecastText = new QLabel(this);
    m_forecastText->setObjectName(QStringLiteral("Prognose"));
    m_forecastBasis = new QLabel(this);
    m_forecastBasis->setObjectName(QStringLiteral("Grundlage"));

    auto *top = new QHBoxLayout;
    top->addWidget(rangeLabel);
    top->addWidget(m_range);
    top->addStretch();
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->addLayout(top);
    layout->addWidget(m_chartView, 1);
    layout->addWidget(m_forecastText);
    layout->addWidget(m_forecastBasis);
    setCentralWidget(central);
}

void HistoryWindow::createChart()
{
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("%1, Laufwerk %2:").arg(m_history.machine(), m_history.letter()));
    chart->setLocale(german());
    chart->setLocalizeNumbers(true);

    m_dayAxis = new QDateTimeAxis(chart);
    m_dayAxis->setFormat(QStringLiteral("dd.MM.yyyy"));
    m_megabyteAxis = new QValueAxis(chart);
    // Charts localizes only formats with a precision.
    m_megabyteAxis->setLabelFormat(QStringLiteral("%.0f"));
    m_megabyteAxis->setTitleText(QStringLiteral("MB"));
    chart->addAxis(m_dayAxis, Qt::AlignBottom);
    chart->addAxis(m_megabyteAxis, Qt::AlignLeft);

    m_capacity = lineSeries(QStringLiteral("Kapazität"), chart);
    m_free = lineSeries(QStringLiteral("Frei"), chart);
    m_forecastLine = lineSeries(QStringLiteral("Prognose"), chart);
    m_forecastLine->setPen(QPen(QColor(0xC6, 0x28, 0x28), 2, Qt::DashLine));
    // The band between the early and the late day, drawn first so that the lines stay on top.
    m_forecastBand = new QAreaSeries(new QLineSeries(chart), new QLineSeries(chart));
    m_forecastBand->setParent(chart);
    m_forecastBand->setObjectName(QStringLiteral("Bereich"));
    m_forecastBand->setName(QStringLiteral("Bereich (90 %)"));
    m_forecastBand->setPen(Qt::NoPen);
    m_forecastBand->setBrush(QColor(0xC6, 0x28, 0x28, 0x40));
    chart->addSeries(m_forecastBand);
    m_forecastBand->attachAxis(m_dayAxis);
    m_forecastBand->attachAxis(m_megabyteAxis);
    for (QLineSeries *series : {m_capacity, m_free, m_forecastLine}) {
        chart->addSeries(series);
        series->attachAxis(m_dayAxis);
        series->attachAxis(m_megabyteAxis);
    }

    m_chartView = new QChartView(chart, this);
    m_chartView->setObjectName(QStringLiteral("Diagramm"));
    m_chartView->setRenderHint(QPainter::Antialiasing);
}

HistoryWindow::Range HistoryWindow::range() const
{
    return Range(m_range->currentIndex());
}

void HistoryWindow::setRange(Range range)
{
    const int rangeDays = rangeChoices[int(range)].days;
    const QDate from = rangeDays ? m_pickedDay.addDays(1 - rangeDays) : QDate();
    const DriveDays days = m_history.days(from, m_pickedDay);
    {
        const QSignalBlocker blocker(m_range);
        m_range->setCurrentIndex(int(range));
    }
    // "alles" shows at least the forecast's longest window.
    QDate first = m_pickedDay.addDays(1 - Forecast::windowDays);
    if (from.isValid())
        first = from;
    else if (!days.isEmpty())
        first = std::min(first, days.first().day);
    showDays(days, first);
    // The forecast rests on its own days, whatever the range shown.
    showForecast(m_history.forecast(m_pickedDay), first.daysTo(m_pickedDay) + 1);
}

void HistoryWindow::rangeChosen(int index)
{
    errorbox::run(this, [this, index] { setRange(Range(index)); });
}

void HistoryWindow::showDays(const DriveDays &days, const QDate &from)
{
    QList<QPointF> capacity;
    QList<QPointF> free;
    qint64 highest = 0;
    for (const DriveDay &day : days) {
        if (day.capacityMb && *day.capacityMb >= 0) {
            capacity.append(QPointF(chartX(day.day), qreal(*day.capacityMb)));
            highest = std::max(highest, *day.capacityMb);
        }
        if (day.freeMb && *day.freeMb >= 0) {
            free.append(QPointF(chartX(day.day), qreal(*day.freeMb)));
            highest = std::max(highest, *day.freeMb);
        }
    }
    m_capacity->replace(capacity);
    m_free->replace(free);
    m_dayAxis->setRange(midnight(from), midnight(m_pickedDay));
    const Scale scale = megabyteScale(highest);
    m_megabyteAxis->setRange(0, scale.top);
    m_megabyteAxis->setTickCount(scale.steps + 1);
}

namespace {

// A straight fall from startFree on the picked day to zero after days (nothing: the bound keeps its slope),
// up to horizon days; the points in days from the picked day.
QList<QPointF> fallTo(qreal startFree, std::optional<qreal> days, qreal slope, qreal horizon)
{
    if (!days)
        return {{0.0, startFree}, {horizon, std::max(startFree + slope * horizon, 0.0)}};
    if (*days <= horizon)
        return {{0.0, startFree}, {*days, 0.0}, {horizon, 0.0}};
    return {{0.0, startFree}, {horizon, startFree * (1.0 - horizon / *days)}};
}

QList<QPointF> onDayAxis(const QList<QPointF> &points, const QDate &pickedDay)
{
    QList<QPointF> placed;
    for (const QPointF &point : points)
        placed.append(QPointF(chartX(pickedDay, point.x()), point.y()));
    return placed;
}

} // namespace

// The falling line from the picked day down to zero on the likely day, and the band of the range around
// it; the day axis reaches beyond the picked day by at most half the shown range, so a far-off full day
// does not squeeze the recordings.
void HistoryWindow::showForecast(const Forecast &forecast, qint64 shownDays)
{
    m_forecastText->setText(forecast.text(german()));
    m_forecastBasis->setText(forecast.basisText(german()));
    const bool falling = forecast.outcome() == Forecast::Outcome::FullOn;
    QList<QPointF> line;
    if (falling) {
        const qreal half = qreal(shownDays / 2);
        const qreal lineDays = std::clamp(qreal(forecast.daysLeft()), 0.0, half);
        const qreal startFree = std::max(forecast.freeAt(m_pickedDay), 0.0);
        const qreal endX = chartX(m_pickedDay, lineDays);
        const qreal endFree = forecast.daysLeft() > 0 ? startFree * (1.0 - lineDays / forecast.daysLeft()) : 0.0;
        line = {QPointF(chartX(m_pickedDay), startFree), QPointF(endX, endFree)};
        if (endX > chartX(m_pickedDay))
            m_dayAxis->setMax(QDateTime::fromMSecsSinceEpoch(qint64(endX)));
        showForecastBand(forecast, startFree, std::max(lineDays, 1.0));
    }
    m_forecastLine->replace(line);
    m_forecastLine->setVisible(falling);
    m_forecastBand->setVisible(falling);
}

void HistoryWindow::showForecastBand(const Forecast &forecast, qreal startFree, qreal horizon)
{
    const std::optional<int> late = forecast.lateDaysLeft();
    std::optional<qreal> lateDays;
    if (late)
        lateDays = qreal(*late);
    m_forecastBand->lowerSeries()->replace(
        onDayAxis(fallTo(startFree, qreal(forecast.earlyDaysLeft()), 0.0, horizon), m_pickedDay));
    m_forecastBand->upperSeries()->replace(
        onDayAxis(fallTo(startFree, lateDays, forecast.flattestSlope(), horizon), m_pickedDay));
}
