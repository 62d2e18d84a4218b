/*
 * Builds the day viewer's main window and wires its parts together. The grid shows DayModel
 * through DayAlertModel, which takes thresholds and forecasts, and through TextFilterModel, which
 * takes the filter line's text; dayRowAt maps a shown index back through both proxies. Each
 * user-triggered step and each start-up step runs inside its own errorbox::run, so an error thrown
 * by one step is reported apart from the others. All database work goes through
 * ViewerConnection::read, which opens the connection again when it is lost and reports its state
 * to the status line.
 */
#include "tfanzeige.h"

#include "csvfile.h"
#include "dayalertmodel.h"
#include "dayforecasts.h"
#include "daymodel.h"
#include "errorbox.h"
#include "filterline.h"
#include "fleetcsv.h"
#include "messageboxprovidernotice.h"
#include "overviewwindow.h"
#include "shortcutclaim.h"
#include "statusselectiondelegate.h"
#include "tabletools.h"
#include "textfiltermodel.h"
#include "viewerconnection.h"
#include "viewerfleet.h"
#include "viewstate.h"
#include "windowfont.h"
#include "windowmemory.h"

#include <QAction>
#include <QCloseEvent>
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
constexpr int filterWidth = 220;
constexpr int statusPanelWidths[] = {120, 50};

// Each call makes a fresh WindowMemory under the key "Tag"; geometry and column widths are saved
// and restored through it.
WindowMemory memory()
{
    return WindowMemory(QStringLiteral("Tag"));
}


} // namespace

Tfanzeige::Tfanzeige(const QString &iniPath, QWidget *parent)
    : QMainWindow(parent)
    , m_query(m_database)
    , m_connection(new ViewerConnection(m_database, iniPath, this))
    , m_histories(*m_connection, *this)
    , m_fleet(new ViewerFleet(*m_connection, iniPath, this))
{
    setObjectName(QStringLiteral("fanzeige"));
    setWindowTitle(QStringLiteral("Anzeige der Laufwerkskapazität"));
    setFont(windowfont::designFont());
    move(windowPosition);
    resize(outerSize);

    // Order matters: createGrid adds the grid to the central layout made here, createActions needs
    // the row-count label, the overview action and the filter line, and connectFleet needs the
    // alert model.
    createPanel();
    createGrid();
    createStatusBar();
    createActions();
    connectFleet();
    // A remembered place replaces the designed one, whose outer size is then not applied at showing.
    m_placed = memory().restoreGeometry(*this);
    memory().restoreColumnWidths(*m_grid);
    // If this fails, the picker keeps the date set in createPanel and the grid stays empty.
    errorbox::run(this, [this] { FormCreate(); });
    // Thresholds that cannot be read are reported on their own; the day still shows, in the default colours.
    errorbox::run(this, [this] { m_fleet->readThresholds(); });
}

Tfanzeige::~Tfanzeige() = default;

void Tfanzeige::createPanel()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    // Zero margins and spacing put the panel directly above the grid.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *panel = new QWidget(central);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedHeight(panelHeight);
    layout->addWidget(panel);

    // The panel has no layout; the picker, the button and the filter line are placed by hand, each
    // to the right of the one before, so the two create calls below must run in this order.
    m_datum = new QDateEdit(panel);
    m_datum->setObjectName(QStringLiteral("datum"));
    m_datum->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    m_datum->setCalendarPopup(true);
    // The picker starts on today, so it shows the right day even when the connection fails at start.
    m_datum->setDate(QDate::currentDate());
    // Where the fallback font is wider than the designed one, the picker widens so that the year shows.
    const int width = std::max(datumGeometry.width(), m_datum->sizeHint().width());
    m_datum->setGeometry(QRect(datumGeometry.topLeft(), QSize(width, datumGeometry.height())));
    // Connected after the initial setDate, so that setting today above runs no query before the
    // connection is opened.
    connect(m_datum, &QDateEdit::dateChanged, this, [this] { errorbox::run(this, [this] { datumChange(); }); });
    createOverviewButton(panel);
    createFilterLine(panel);

    setCentralWidget(central);
}

void Tfanzeige::createOverviewButton(QWidget *panel)
{
    m_overviewAction = new QAction(QStringLiteral("Übersicht"), this);
    m_overviewAction->setObjectName(QStringLiteral("actUebersicht"));
    m_overviewAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    m_overviewAction->setToolTip(QStringLiteral("Übersicht aller Laufwerke zum gewählten Tag (Strg+U)"));
    connect(m_overviewAction, &QAction::triggered, this, [this] { errorbox::run(this, [this] { openOverview(); }); });
    // Added to the window so that its shortcut works wherever the focus is in it; the
    // ShortcutClaim made in createActions takes Ctrl+U from the picker and the filter line.
    addAction(m_overviewAction);

    auto *button = new QToolButton(panel);
    button->setObjectName(QStringLiteral("btnUebersicht"));
    button->setDefaultAction(m_overviewAction);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const QRect datum = m_datum->geometry();
    // With the picker at left 5 and 81 pixels wide, right() is 85, so the button starts at 91; it
    // takes the picker's height and its own hinted width.
    button->setGeometry(QRect(QPoint(datum.right() + 1 + buttonGap, datum.top()),
                              QSize(button->sizeHint().width(), datum.height())));
}

void Tfanzeige::createFilterLine(QWidget *panel)
{
    m_filterLine = new FilterLine(panel);
    // The overview button is found by type under panel, so createOverviewButton must have run
    // first.
    const QRect button = panel->findChild<QToolButton *>()->geometry();
    m_filterLine->setGeometry(QRect(QPoint(button.right() + 1 + buttonGap, button.top()),
                                    QSize(filterWidth, button.height())));
}

void Tfanzeige::createGrid()
{
    m_model = new DayModel(this);
    m_grid = new QTableView(centralWidget());
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_alerts = new DayAlertModel(this);
    // The chain runs from DayModel through DayAlertModel and TextFilterModel to the view; the
    // filter searches the Server and Laufwerk columns.
    m_alerts->setSourceModel(m_model);
    m_filter = new TextFilterModel(DayModel::Server, DayModel::Laufwerk, this);
    m_filter->setSourceModel(m_alerts);
    m_grid->setModel(m_filter);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setItemDelegate(new StatusSelectionDelegate(m_grid));
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    centralWidget()->layout()->addWidget(m_grid);
    // Runs after setModel, because header sections exist only once the view has columns.
    applyColumnWidths();
    // Double-click or Enter on a row.
    connect(m_grid, &QTableView::activated, this, [this](const QModelIndex &index) {
        errorbox::run(this, [this, &index] { openHistory(index); });
    });
}

void Tfanzeige::createActions()
{
    // TableTools is a child of the window and owns the find, refresh and export actions; here the
    // window hooks refresh and export to its own work.
    auto *tableTools = new TableTools(this, m_grid, m_filterLine, m_filter, m_rowCount);
    m_refreshAction = tableTools->refreshAction();
    connect(m_refreshAction, &QAction::triggered, this, [this] { errorbox::run(this, [this] { refresh(); }); });
    connect(tableTools->exportAction(), &QAction::triggered, this,
            [this] { errorbox::run(this, [this] { exportShown(); }); });
    // Each open and each read reports the connection state, so the status line switches between
    // the row count and the no-connection text.
    connect(m_connection, &ViewerConnection::checked, tableTools, &TableTools::showConnection);

    // Ctrl+U, Ctrl+F or F5 typed in the picker or the filter line would otherwise stay with that
    // editor.
    auto *claim = new ShortcutClaim({m_overviewAction, tableTools->findAction(), m_refreshAction}, this);
    claim->watch(m_datum);
    claim->watch(m_filterLine);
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
    m_rowCount = new QLabel(bar);
    m_rowCount->setObjectName(QStringLiteral("Zeilen"));
    // As a permanent widget, the row count is not covered by temporary messages such as the
    // upgrade hint.
    bar->addPermanentWidget(m_rowCount);
    setStatusBar(bar);
}

void Tfanzeige::connectFleet()
{
    connect(m_fleet, &ViewerFleet::thresholdsRead, m_alerts, &DayAlertModel::setThresholds);
    // Both the alert model, for the grid's colours, and the history opener get every newly read
    // set of thresholds.
    connect(m_fleet, &ViewerFleet::thresholdsRead, this, [this](const Thresholds &thresholds) { m_histories.setThresholds(thresholds); });
    // showMessage without a timeout: the hint stays until another message replaces it.
    connect(m_fleet, &ViewerFleet::upgradeHint, this, [this](const QString &hint) { statusBar()->showMessage(hint); });
}

// A column's width: fixed where the design gives pixels, otherwise the display width in digits,
// but never narrower than its title.
void Tfanzeige::applyColumnWidths()
{
    const QFontMetrics cells = m_grid->fontMetrics();
    const QFontMetrics titles = m_grid->horizontalHeader()->fontMetrics();
    for (int section = 0; section < DayModel::ColumnCount; ++section) {
        const auto column = DayModel::Column(section);
        // A fixed width of 0 means sizing from the content: a display width of 10 with a 7-pixel
        // '0' gives 70, a title 80 pixels wide wins, and adding 4 makes 84.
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
    // If open throws, the rest is skipped, and the picker keeps the date set in createPanel.
    m_connection->open(notice);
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
    const QDate day = m_datum->date();
    std::vector<DayRow> rows;
    DayForecasts forecasts;
    // Both queries run in one read, so after a lost connection both run again on the new one; rows
    // and forecasts reach the models only when the read succeeds.
    m_connection->read([&] {
        rows = m_query.run(day);
        // The tooltips' forecasts come with the rows, so that hovering asks nothing of the database.
        forecasts = DayForecasts::read(m_database, rows, day);
    });
    m_model->setRows(std::move(rows));
    m_alerts->setForecasts(std::move(forecasts));
}

// Again the day query and the open overviews' queries; the rows that still exist keep their selection and
// the top row its place.
void Tfanzeige::refresh()
{
    // Captured before the model is cleared, keyed by server, time and drive, since row positions
    // can change with the new query.
    const ViewState state(*m_grid, {DayModel::Server, DayModel::Zeit, DayModel::Laufwerk});
    datumChange();
    // If datumChange throws, the restore and the overviews' refresh are both skipped.
    state.restore(*m_grid);
    for (OverviewWindow *overview : findChildren<OverviewWindow *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (overview->isVisible())
            overview->refresh();
    }
}

void Tfanzeige::exportTo(const QString &path, CsvWriter::Form form) const
{
    std::vector<DayRow> rows;
    // Rows are taken in the order the grid shows them, after filtering, and copied, so the file
    // matches the screen.
    rows.reserve(std::size_t(m_filter->rowCount()));
    for (int row = 0; row < m_filter->rowCount(); ++row)
        rows.push_back(dayRowAt(m_filter->index(row, 0)));
    csvfile::write(path, fleetcsv::day(rows, form));
}

void Tfanzeige::exportShown()
{
    // The suggested name carries the picked day in ISO form; a cancelled dialog gives no target,
    // and nothing is written.
    if (const std::optional<csvfile::Target> target = csvfile::ask(this, QStringLiteral("plattwart-%1.csv").arg(m_datum->date().toString(Qt::ISODate))))
        exportTo(target->path, target->form);
}

const DayRow &Tfanzeige::dayRowAt(const QModelIndex &shown) const
{
    // Maps the shown index through the filter and then the alert model to a DayModel row.
    return m_model->row(m_alerts->mapToSource(m_filter->mapToSource(shown)).row());
}

void Tfanzeige::openHistory(const QModelIndex &index)
{
    const DayRow &dayRow = dayRowAt(index);
    m_histories.open(dayRow.server, dayRow.letter, m_datum->date());
}

void Tfanzeige::openOverview()
{
    // Each trigger makes a new window; parenting it to this window lets refresh find it, and
    // WA_DeleteOnClose frees it when it is closed.
    auto *overview = new OverviewWindow(*m_fleet, m_histories, m_datum->date(), this);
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
    // shrunkBy takes the frame off each side: 638×428 with margins of 8, 31, 8 and 8 gives a
    // client size of 622×389.
    resize(outerSize.shrunkBy(frame));
}

// The other windows, all of them this one's, close with it, so that each remembers its state.
void Tfanzeige::closeEvent(QCloseEvent *event)
{
    for (QWidget *window : findChildren<QMainWindow *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (window->isVisible())
            window->close();
    }
    // Saved after the child windows have closed.
    memory().saveGeometry(*this);
    memory().saveColumnWidths(*m_grid);
    QMainWindow::closeEvent(event);
}
