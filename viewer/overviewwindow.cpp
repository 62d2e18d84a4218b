/*
 * Builds the overview window. OverviewModel holds the fleet's rows for the reference day,
 * OverviewFilterModel sorts and filters them for the table, and a status bar counts servers,
 * drives and problems. The constructor's steps run in order because each uses what an earlier one
 * created: the controls' layout before the table, the status bar's label before the actions, and
 * the remembered state last.
 */
#include "overviewwindow.h"

#include "csvfile.h"
#include "errorbox.h"
#include "filterline.h"
#include "fleetcsv.h"
#include "historyopener.h"
#include "overviewfiltermodel.h"
#include "overviewmodel.h"
#include "screenplace.h"
#include "statusselectiondelegate.h"
#include "tabletools.h"
#include "tools.h"
#include "viewerconnection.h"
#include "viewerfleet.h"
#include "viewstate.h"
#include "windowmemory.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSet>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString problemsKey = QStringLiteral("nurProbleme");
// The size before anything is remembered; restoreState may widen it so that every column fits.
constexpr QSize designedSize(900, 520);

WindowMemory memory()
{
    return WindowMemory(QStringLiteral("Uebersicht"));
}

// "1 Laufwerk", "7 Laufwerke".
QString counted(const QLocale &locale, qsizetype count, const char *one, const char *many)
{
    // Only a count of exactly 1 takes the singular; 0 takes the plural, as in „0 Probleme“.
    return QStringLiteral("%1 %2").arg(locale.toString(count), QString::fromUtf8(count == 1 ? one : many));
}

} // namespace

OverviewWindow::OverviewWindow(ViewerFleet &fleet, HistoryOpener &histories, const QDate &referenceDay,
                               QWidget *parent)
    : QMainWindow(parent)
    , m_fleet(fleet)
    , m_histories(histories)
    , m_referenceDay(referenceDay)
{
    setObjectName(QStringLiteral("Uebersicht"));
    setWindowTitle(QStringLiteral("Übersicht zum %1").arg(tools::shortDateText(referenceDay)));
    resize(designedSize);

    // The model is filled before the table exists, so the first resizeColumnsToContents measures
    // real rows.
    m_model = new OverviewModel(this);
    m_model->setRows(m_fleet.overview(referenceDay));
    createControls();
    createTable();
    createStatusBar();
    createActions();
    restoreState();
}

void OverviewWindow::createControls()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    auto *controls = new QHBoxLayout;
    m_problemsOnly = new QCheckBox(QStringLiteral("nur &Probleme"), central);
    m_problemsOnly->setObjectName(QStringLiteral("nurProbleme"));
    controls->addWidget(m_problemsOnly);
    m_filterLine = new FilterLine(central);
    controls->addWidget(m_filterLine, 1);
    layout->addLayout(controls);
    setCentralWidget(central);
}

void OverviewWindow::createTable()
{
    m_filter = new OverviewFilterModel(this);
    m_filter->setSourceModel(m_model);
    m_table = new QTableView(centralWidget());
    m_table->setObjectName(QStringLiteral("Laufwerke"));
    m_table->setModel(m_filter);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setItemDelegate(new StatusSelectionDelegate(m_table));
    m_table->verticalHeader()->hide();
    // Rows are the font's height plus 6 pixels, e.g. 16 + 6 = 22.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    // No column is sorted at first: the rows keep the urgency order. A sort clicked lasts until the window
    // closes; the next one opens most urgent first again.
    m_table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_table->setSortingEnabled(true);
    m_table->resizeColumnsToContents();
    centralWidget()->layout()->addWidget(m_table);
    // A current row from the start lets the keyboard move at once and Enter open a history.
    if (m_filter->rowCount() > 0)
        m_table->setCurrentIndex(m_filter->index(0, 0));

    // restoreState's later setChecked also goes through this connection, so the remembered flag
    // filters the rows.
    connect(m_problemsOnly, &QCheckBox::toggled, m_filter, &OverviewFilterModel::setProblemsOnly);
    // Double-click or Enter on a row.
    connect(m_table, &QTableView::activated, this, [this](const QModelIndex &index) {
        errorbox::run(this, [this, &index] { openHistory(index); });
    });
}

void OverviewWindow::createActions()
{
    // TableTools receives the row-count label, so createStatusBar must run before this.
    auto *tableTools = new TableTools(this, m_table, m_filterLine, m_filter, m_rowCount);
    connect(tableTools->refreshAction(), &QAction::triggered, this,
            [this] { errorbox::run(this, [this] { refresh(); }); });
    connect(tableTools->exportAction(), &QAction::triggered, this,
            [this] { errorbox::run(this, [this] { exportShown(); }); });
    connect(&m_fleet.connection(), &ViewerConnection::checked, tableTools, &TableTools::showConnection);

    auto *closeWindow = new QAction(QStringLiteral("&Schließen"), this);
    closeWindow->setObjectName(QStringLiteral("actSchliessen"));
    closeWindow->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(closeWindow, &QAction::triggered, this, &QWidget::close);
    addAction(closeWindow);
}

void OverviewWindow::createStatusBar()
{
    m_counts = new QLabel(statusBar());
    m_counts->setObjectName(QStringLiteral("Anzahl"));
    statusBar()->addWidget(m_counts);
    m_rowCount = new QLabel(statusBar());
    m_rowCount->setObjectName(QStringLiteral("Zeilen"));
    statusBar()->addPermanentWidget(m_rowCount);
    showCounts();
}

// Where nothing is remembered, all rows show, and the window is wide enough for every column.
void OverviewWindow::restoreState()
{
    const WindowMemory remembered = memory();
    remembered.restoreColumnWidths(*m_table);
    // Without a remembered geometry, the window widens to fit all columns as already sized to
    // their contents, but never below the designed 900.
    if (!remembered.restoreGeometry(*this))
        resize(std::max(designedSize.width(), widthOfAllColumns()), designedSize.height());
    // Placing comes after the resize, so the final size is the one kept on the screen.
    screenplace::place(*this);
    m_problemsOnly->setChecked(remembered.flag(problemsKey).value_or(false));
}

// The window's width at which the table shows every column without scrolling sideways.
int OverviewWindow::widthOfAllColumns() const
{
    // Sums the current column widths, then adds the frame on both sides, the vertical scroll bar
    // and the side margins; e.g. 820 + 2·1 + 16 + 2·9 = 856, so the window keeps 900.
    int columns = 0;
    for (int column = 0; column < m_table->model()->columnCount(); ++column)
        columns += m_table->columnWidth(column);
    const QMargins margins = centralWidget()->layout()->contentsMargins();
    return columns + 2 * m_table->frameWidth() + m_table->verticalScrollBar()->sizeHint().width() + margins.left()
        + margins.right();
}

void OverviewWindow::closeEvent(QCloseEvent *event)
{
    // Saves size, place, column widths and the flag before the base handler lets the close go
    // ahead.
    const WindowMemory remembered = memory();
    remembered.saveGeometry(*this);
    remembered.saveColumnWidths(*m_table);
    remembered.saveFlag(problemsKey, m_problemsOnly->isChecked());
    QMainWindow::closeEvent(event);
}

void OverviewWindow::refresh()
{
    // The rows are fetched before the view state is taken, so a thrown error leaves model and
    // table untouched.
    std::vector<OverviewRow> rows = m_fleet.overview(m_referenceDay);
    // The view state identifies rows by server and letter, so the selection follows the same drive
    // even when its place changes.
    const ViewState state(*m_table, {OverviewModel::Server, OverviewModel::Laufwerk});
    m_model->setRows(std::move(rows));
    showCounts();
    state.restore(*m_table);
}

void OverviewWindow::exportTo(const QString &path, CsvWriter::Form form) const
{
    std::vector<OverviewRow> rows;
    // Walks the filter's rows in their shown order and maps each back to the model, so sorting and
    // filtering carry into the file.
    rows.reserve(std::size_t(m_filter->rowCount()));
    for (int row = 0; row < m_filter->rowCount(); ++row)
        rows.push_back(m_model->row(m_filter->mapToSource(m_filter->index(row, 0)).row()));
    csvfile::write(path, fleetcsv::overview(rows, form));
}

void OverviewWindow::exportShown()
{
    const QString name = QStringLiteral("plattwart-uebersicht-%1.csv").arg(m_referenceDay.toString(Qt::ISODate));
    if (const std::optional<csvfile::Target> target = csvfile::ask(this, name))
        exportTo(target->path, target->form);
}

void OverviewWindow::showCounts()
{
    // The counts cover all the model's rows, not just the shown ones. A server counts once, and
    // any status but OK, stale included, is a problem.
    QSet<QString> machines;
    qsizetype problems = 0;
    for (const OverviewRow &row : m_model->rows()) {
        machines.insert(row.latest.server);
        if (row.status != Thresholds::Status::Ok)
            ++problems;
    }
    const QLocale german(QLocale::German, QLocale::Germany);
    m_counts->setText(QStringLiteral("%1, %2, %3")
                          .arg(counted(german, machines.size(), "Server", "Server"),
                               counted(german, qsizetype(m_model->rows().size()), "Laufwerk", "Laufwerke"),
                               counted(german, problems, "Problem", "Probleme")));
}

void OverviewWindow::openHistory(const QModelIndex &index)
{
    // The view's index belongs to the filter model and is mapped back to the model's row first.
    const OverviewRow &row = m_model->row(m_filter->mapToSource(index).row());
    m_histories.open(row.latest.server, row.latest.letter, m_referenceDay);
}
