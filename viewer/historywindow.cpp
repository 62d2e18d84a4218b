/*
 * Shows one drive's history in a main window: a range choice, a capacity checkbox, a copy button,
 * the chart and two forecast labels. Each control change leads to showChart, which reads the days,
 * computes a forecast and hands a new ChartInput to the chart, resetting its zoom and mark. The
 * geometry, range and capacity choice are restored in the constructor and saved in closeEvent
 * through WindowMemory under "Verlauf". Esc first undoes zoom steps and closes the window only
 * once none are left.
 */
#include "historywindow.h"

#include "daytext.h"
#include "drivechartview.h"
#include "errorbox.h"
#include "windowmemory.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace {

struct RangeChoice
{
    const char *text;
    int days;   // 0: every recorded day
};

// In the order of HistoryWindow::Range.
const RangeChoice rangeChoices[] = {{"30 Tage", 30}, {"90 Tage", 90}, {"365 Tage", 365}, {"alles", 0}};

const QLocale &german()
{
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}

// The keys under which the range and the checkbox state are stored.
const QString rangeKey = QStringLiteral("zeitraum");
const QString capacityKey = QStringLiteral("kapazitaet");

WindowMemory memory()
{
    return WindowMemory(QStringLiteral("Verlauf"));
}

QList<ChartLimit> chartLimits(const Thresholds::Limits &limits)
{
    // The warning limit comes first and the critical limit second.
    return {{limits.warning.percent, limits.warning.megabytes, false},
            {limits.critical.percent, limits.critical.megabytes, true}};
}

} // namespace

HistoryWindow::HistoryWindow(Database &database, const QString &machine, const QString &letter,
                             const QDate &pickedDay, QWidget *parent)
    : QMainWindow(parent), m_history(database, machine, letter), m_pickedDay(pickedDay)
{
    setObjectName(QStringLiteral("Verlauf"));
    setWindowTitle(QStringLiteral("Verlauf – %1 %2:").arg(machine, letter));
    resize(800, 520);
    // The controls must exist before the actions and before the restore, which sets them.
    createControls();
    createActions();
    const WindowMemory remembered = memory();
    remembered.restoreGeometry(*this);
    {
        // The blocker keeps toggled from drawing a chart before the range is set; setRange below
        // draws it once.
        const QSignalBlocker blocker(m_withCapacity);
        m_withCapacity->setChecked(remembered.integer(capacityKey, 0, 1).value_or(0) == 1);
    }
    // When the memory gives no value, the window starts with 90 days.
    setRange(Range(remembered.integer(rangeKey, int(Range::Days30), int(Range::Everything)).value_or(int(Range::Days90))));
}

void HistoryWindow::createActions()
{
    auto *closeWindow = new QAction(QStringLiteral("&Schließen"), this);
    closeWindow->setObjectName(QStringLiteral("actSchliessen"));
    closeWindow->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(closeWindow, &QAction::triggered, this, &HistoryWindow::escapePressed);
    addAction(closeWindow);
    auto *copy = new QAction(QStringLiteral("&Kopieren"), this);
    copy->setObjectName(QStringLiteral("actKopieren"));
    copy->setShortcuts(QKeySequence::Copy);
    connect(copy, &QAction::triggered, this, &HistoryWindow::copyShownDays);
    addAction(copy);
}

void HistoryWindow::escapePressed()
{
    // Each Esc undoes one zoom step, and the window closes only once the chart is unzoomed.
    if (m_chart->isZoomed())
        m_chart->zoomOut();
    else
        close();
}

void HistoryWindow::closeEvent(QCloseEvent *event)
{
    const WindowMemory remembered = memory();
    remembered.saveGeometry(*this);
    remembered.saveInteger(rangeKey, int(range()));
    // Stored as 1 or 0, which the constructor reads back.
    remembered.saveInteger(capacityKey, m_withCapacity->isChecked() ? 1 : 0);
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
    m_withCapacity = new QCheckBox(QStringLiteral("mit &Kapazität"), this);
    m_withCapacity->setObjectName(QStringLiteral("mitKapazitaet"));
    // A toggle redraws inside errorbox::run, like the other redraws triggered by controls.
    connect(m_withCapacity, &QCheckBox::toggled, this, [this] { errorbox::run(this, [this] { showChart(); }); });
    auto *copy = new QPushButton(QStringLiteral("K&opieren"), this);
    copy->setObjectName(QStringLiteral("Kopieren"));
    connect(copy, &QPushButton::clicked, this, &HistoryWindow::copyShownDays);

    m_chart = new DriveChartView(this);
    m_forecastText = new QLabel(this);
    m_forecastText->setObjectName(QStringLiteral("Prognose"));
    m_forecastBasis = new QLabel(this);
    m_forecastBasis->setObjectName(QStringLiteral("Grundlage"));

    auto *top = new QHBoxLayout;
    top->addWidget(rangeLabel);
    top->addWidget(m_range);
    top->addWidget(m_withCapacity);
    top->addStretch();
    top->addWidget(copy);
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->addLayout(top);
    // Stretch factor 1 gives the chart all the extra height.
    layout->addWidget(m_chart, 1);
    layout->addWidget(m_forecastText);
    layout->addWidget(m_forecastBasis);
    setCentralWidget(central);
}

HistoryWindow::Range HistoryWindow::range() const
{
    // The combo's items were added in rangeChoices order, which is also the order of Range.
    return Range(m_range->currentIndex());
}

void HistoryWindow::setRange(Range range)
{
    {
        // The blocker keeps rangeChosen from calling back into setRange; showChart then runs
        // exactly once.
        const QSignalBlocker blocker(m_range);
        m_range->setCurrentIndex(int(range));
    }
    showChart();
}

void HistoryWindow::setThresholds(const Thresholds &thresholds)
{
    // Read again with every overview: unchanged limits keep the chart as it is, zoom and marked day included.
    const Thresholds::Limits limits = thresholds.limits(m_history.machine(), m_history.letter());
    // Only the two chart limits are compared, so a change elsewhere in the thresholds keeps the
    // current chart.
    if (chartLimits(limits) == chartLimits(m_limits))
        return;
    m_limits = limits;
    errorbox::run(this, [this] { showChart(); });
}

void HistoryWindow::rangeChosen(int index)
{
    errorbox::run(this, [this, index] { setRange(Range(index)); });
}

// The range's days, and at least the forecast's longest window before the picked day, so that the marks of
// its cleanups are those it found; a machine that stopped recording gets its forecast from its last day.
void HistoryWindow::showChart()
{
    // 0 means every recorded day.
    const int rangeDays = rangeChoices[int(range())].days;
    ChartInput input;
    input.referenceDay = m_pickedDay;
    const QDate window = m_pickedDay.addDays(1 - Forecast::windowDays);
    input.from = rangeDays ? m_pickedDay.addDays(1 - rangeDays) : QDate();
    // The read starts at the earlier of the range start and the forecast window. With picked day
    // 31 Mar and 30 days, from is 2 Mar, and an earlier window start is read too. For "alles" a
    // null date reads everything.
    input.days = m_history.days(rangeDays ? std::min(input.from, window) : QDate(), m_pickedDay);
    // For "alles" with no days, or with a first day after the window's start, the chart still
    // begins at the window.
    if (!rangeDays && (input.days.isEmpty() || input.days.first().day > window))
        input.from = window;
    QDate lastDay = m_pickedDay;
    // A last recorded day more than a day before the picked day becomes the forecast's day: picked
    // 10 Jun and last 5 Jun gives 5 Jun, while last 9 Jun keeps 10 Jun.
    if (!input.days.isEmpty() && input.days.last().day.daysTo(m_pickedDay) > 1)
        lastDay = input.days.last().day;
    const Forecast forecast = m_history.forecast(lastDay);
    input.forecast = forecast;
    input.limits = chartLimits(m_limits);
    input.withCapacity = m_withCapacity->isChecked();
    // setInput discards the chart's zoom steps and marked day.
    m_chart->setInput(std::move(input));
    m_forecastText->setText(forecast.text(german()));
    m_forecastBasis->setText(forecast.basisText(german()));
}

QString HistoryWindow::shownDaysText() const
{
    const ChartLayout &layout = m_chart->chartLayout();
    QString text = QStringLiteral("Server\tDatum\tLaufwerk\tKapazitaet\tFrei\tProzent\n");
    for (const DriveDay &day : layout.shownDays) {
        // shownDays can reach before the shown span, so only days from first to last are copied.
        if (day.day < layout.first || day.day > layout.last)
            continue;
        std::optional<double> share;
        // Without a positive capacity the Prozent field is given no share.
        if (day.capacityMb && *day.capacityMb > 0)
            share = double(day.freeMb.value_or(0)) * 100.0 / double(*day.capacityMb);
        text += QStringList{m_history.machine(), daytext::date(day.day), m_history.letter(),
                            daytext::megabytes(day.capacityMb, german()), daytext::megabytes(day.freeMb, german()),
                            daytext::percent(share, german())}
                    .join(QLatin1Char('\t'))
                + QLatin1Char('\n');
    }
    return text;
}

void HistoryWindow::copyShownDays() const
{
    QGuiApplication::clipboard()->setText(shownDaysText());
}
