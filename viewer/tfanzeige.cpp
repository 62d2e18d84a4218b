#include "tfanzeige.h"

#include "configuredconnection.h"
#include "dayalertmodel.h"
#include "daymodel.h"
#include "errorbox.h"
#include "fleetjudge.h"
#include "historywindow.h"
#include "messageboxprovidernotice.h"
#include "overviewquery.h"
#include "overviewwindow.h"
#include "windowfont.h"

#include <QAction>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

constexpr QPoint windowPosition(351, 261);
constexpr QSize outerSize(638, 428);
constexpr int panelHeight = 26;
constexpr QRect datumGeometry(5, 2, 81, 21);
constexpr int buttonGap = 5;
constexpr int statusPanelWidths[] = {120, 50};

} // namespace

Tfanzeige::Tfanzeige(const QString &iniPath, QWidget *parent)
    : QMainWindow(parent)
    , m_iniPath(iniPath)
    , m_query(m_database)
{
    setObjectName(QStringLiteral("fanzeige"));
    setWindowTitle(QStringLiteral("Anzeige der Laufwerkskapazität"));
    setFont(windowfont::designFont());
    move(windowPosition);
    resize(outerSize);

    createPanel();
    createGrid();
    createStatusBar();
    errorbox::run(this, [this] { FormCreate(); });
    // Thresholds that cannot be read are reported on their own; the day still shows, in the default colours.
    errorbox::run(this, [this] { readThresholds(); });
}

Tfanzeige::~Tfanzeige() = default;

void Tfanzeige::createPanel()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *panel = new QWidget(central);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedHeight(panelHeight);
    layout->addWidget(panel);

    m_datum = new QDateEdit(panel);
    m_datum->setObjectName(QStringLiteral("datum"));
    m_datum->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_datum->setCalendarPopup(true);
    // The picker starts on today, so it shows the right day even when the connection fails at start.
    m_datum->setDate(QDate::currentDate());
    // Where the fallback font is wider than the designed one, the picker widens so that the year shows.
    const int width = std::max(datumGeometry.width(), m_datum->sizeHint().width());
    m_datum->setGeometry(QRect(datumGeometry.topLeft(), QSize(width, datumGeometry.height())));
    connect(m_datum, &QDateEdit::dateChanged, this, [this] { errorbox::run(this, [this] { datumChange(); }); });
    createOverviewButton(panel);

    setCentralWidget(central);
}

void Tfanzeige::createOverviewButton(QWidget *panel)
{
    m_overviewAction = new QAction(QStringLiteral("Übersicht"), this);
    m_overviewAction->setObjectName(QStringLiteral("actUebersicht"));
    m_overviewAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    m_overviewAction->setToolTip(QStringLiteral("Übersicht aller Laufwerke zum gewählten Tag (Strg+U)"));
    connect(m_overviewAction, &QAction::triggered, this, [this] { errorbox::run(this, [this] { openOverview(); }); });
    addAction(m_overviewAction);

    auto *button = new QToolButton(panel);
    button->setObjectName(QStringLiteral("btnUebersicht"));
    button->setDefaultAction(m_overviewAction);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const QRect datum = m_datum->geometry();
    button->setGeometry(QRect(QPoint(datum.right() + 1 + buttonGap, datum.top()),
                              QSize(button->sizeHint().width(), datum.height())));
}

void Tfanzeige::createGrid()
{
    m_model = new DayModel(this);
    m_grid = new QTableView(centralWidget());
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_alerts = new DayAlertModel(m_database, this);
    m_alerts->setSourceModel(m_model);
    m_grid->setModel(m_alerts);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    centralWidget()->layout()->addWidget(m_grid);
    applyColumnWidths();
    // Double-click or Enter on a row.
    connect(m_grid, &QTableView::activated, this, [this](const QModelIndex &index) {
        errorbox::run(this, [this, &index] { openHistory(index.row()); });
    });
}

void Tfanzeige::createStatusBar()
{
    auto *bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    auto *caption = new QLabel(QStringLiteral("Tagesübersicht"), bar);
    auto *second = new QLabel(bar);
    caption->setFixedWidth(statusPanelWidths[0]);
    second->setFixedWidth(statusPanelWidths[1]);
    bar->addWidget(caption);
    bar->addWidget(second);
    setStatusBar(bar);
}

// A column's width: fixed where the design gives pixels, otherwise the display width in digits,
// but never narrower than its title.
void Tfanzeige::applyColumnWidths()
{
    const QFontMetrics cells = m_grid->fontMetrics();
    const QFontMetrics titles = m_grid->horizontalHeader()->fontMetrics();
    for (int section = 0; section < DayModel::ColumnCount; ++section) {
        const auto column = DayModel::Column(section);
        int width = DayModel::fixedColumnWidth(column);
        if (width == 0) {
            const QString title = m_model->headerData(section, Qt::Horizontal).toString();
            width = std::max(DayModel::displayWidth(column) * cells.horizontalAdvance(QLatin1Char('0')),
                             titles.horizontalAdvance(title)) + 4;
        }
        m_grid->setColumnWidth(section, width);
    }
}

void Tfanzeige::FormCreate()
{
    MessageBoxProviderNotice notice;
    configuration::OpenConfiguredConnection(m_database, notice, m_iniPath);
    {
        // The picker's own change signal would run the day query a second time.
        const QSignalBlocker blocker(m_datum);
        m_datum->setTime(QTime(0, 0));
        m_datum->setDate(QDate::currentDate());
    }
    datumChange();
}

void Tfanzeige::datumChange()
{
    // An error leaves the grid empty, as a closed query shows nothing.
    m_model->clear();
    m_model->setRows(m_query.run(m_datum->date()));
}

// One window "Verlauf" per drive: asked again, the open one comes to the front.
void Tfanzeige::openHistory(int row)
{
    const DayRow &dayRow = m_model->row(row);
    HistoryWindow *history = openHistoryOf(dayRow.server, dayRow.laufwerk);
    if (!history) {
        history = new HistoryWindow(m_database, dayRow.server, dayRow.laufwerk, m_datum->date(), this);
        history->setAttribute(Qt::WA_DeleteOnClose);
    }
    history->show();
    history->raise();
    history->activateWindow();
}

HistoryWindow *Tfanzeige::openHistoryOf(const QString &machine, const QString &letter) const
{
    for (HistoryWindow *history : findChildren<HistoryWindow *>(QString(), Qt::FindDirectChildrenOnly)) {
        // A closed window waits for its deletion hidden.
        if (history->isVisible() && history->history().machine() == machine && history->history().letter() == letter)
            return history;
    }
    return nullptr;
}

void Tfanzeige::readThresholds()
{
    m_thresholds = Thresholds::read(m_iniPath);
    m_alerts->setThresholds(m_thresholds);
}

// The thresholds are read again, so that a corrected "plattwart.ini" counts without a restart.
void Tfanzeige::openOverview()
{
    readThresholds();
    const QDate day = m_datum->date();
    std::vector<OverviewRow> rows = FleetJudge(m_thresholds).judge(OverviewQuery(m_database).run(day), day);
    auto *overview = new OverviewWindow(m_database, day, std::move(rows), this);
    overview->setAttribute(Qt::WA_DeleteOnClose);
    overview->show();
}

void Tfanzeige::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    // The design gives the outer size; the frame around the window is known only once it is shown.
    const QMargins frame = windowHandle()->frameMargins();
    resize(outerSize.shrunkBy(frame));
}
