#include "overviewwindow.h"

#include "errorbox.h"
#include "historywindow.h"
#include "overviewfiltermodel.h"
#include "overviewmodel.h"
#include "tools.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QSet>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// "1 Laufwerk", "7 Laufwerke".
QString counted(const QLocale &locale, qsizetype count, const char *one, const char *many)
{
    return QStringLiteral("%1 %2").arg(locale.toString(count), QString::fromUtf8(count == 1 ? one : many));
}

} // namespace

OverviewWindow::OverviewWindow(Database &database, const QDate &referenceDay, std::vector<OverviewRow> rows,
                               QWidget *parent)
    : QMainWindow(parent)
    , m_database(database)
    , m_referenceDay(referenceDay)
{
    setObjectName(QStringLiteral("Uebersicht"));
    setWindowTitle(QStringLiteral("Übersicht zum %1").arg(tools::shortDateText(referenceDay)));
    resize(900, 520);

    m_model = new OverviewModel(this);
    m_model->setRows(std::move(rows));
    createControls();
    createTable();
    createStatusBar();
}

void OverviewWindow::createControls()
{
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    m_problemsOnly = new QCheckBox(QStringLiteral("nur &Probleme"), central);
    m_problemsOnly->setObjectName(QStringLiteral("nurProbleme"));
    layout->addWidget(m_problemsOnly);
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
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    // No column is sorted at first: the rows keep the urgency order.
    m_table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_table->setSortingEnabled(true);
    m_table->resizeColumnsToContents();
    centralWidget()->layout()->addWidget(m_table);
    if (m_filter->rowCount() > 0)
        m_table->setCurrentIndex(m_filter->index(0, 0));

    connect(m_problemsOnly, &QCheckBox::toggled, m_filter, &OverviewFilterModel::setProblemsOnly);
    // Double-click or Enter on a row.
    connect(m_table, &QTableView::activated, this, [this](const QModelIndex &index) {
        errorbox::run(this, [this, &index] { openHistory(index); });
    });
}

void OverviewWindow::createStatusBar()
{
    m_counts = new QLabel(statusBar());
    m_counts->setObjectName(QStringLiteral("Anzahl"));
    statusBar()->addWidget(m_counts);
    showCounts();
}

void OverviewWindow::showCounts()
{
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
    const OverviewRow &row = m_model->row(m_filter->mapToSource(index).row());
    auto *history = new HistoryWindow(m_database, row.latest.server, row.latest.laufwerk, m_referenceDay, this);
    history->setAttribute(Qt::WA_DeleteOnClose);
    history->show();
}
