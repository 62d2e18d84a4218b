/*
 * Builds the actions and connections around one table view from widgets the window already made.
 * The filter line's text goes to the filter model, whose row changes update the count label, and
 * Enter or Down in the line hands over to the table. Opening a row means emitting the table's
 * activated signal, so the window's handler for double-click and Enter does the work.
 */
#include "tabletools.h"

#include "filterline.h"
#include "gridcopy.h"
#include "textfiltermodel.h"
#include "viewerconnection.h"

#include <QAction>
#include <QLabel>
#include <QTableView>

namespace {

// Adding the action to owner makes its shortcut work while the focus is inside owner and puts it
// in owner's action list.
QAction *action(const char *text, const char *name, QWidget *owner)
{
    auto *created = new QAction(QString::fromUtf8(text), owner);
    created->setObjectName(QString::fromLatin1(name));
    owner->addAction(created);
    return created;
}

} // namespace

TableTools::TableTools(QWidget *window, QTableView *table, FilterLine *filterLine, TextFilterModel *filter,
                       QLabel *rowCount)
    : QObject(window)
    , m_table(table)
    , m_filterLine(filterLine)
    , m_filter(filter)
    , m_rowCount(rowCount)
{
    m_find = action("&Filter", "actFilter", window);
    m_find->setShortcuts(QKeySequence::Find);
    connect(m_find, &QAction::triggered, this, [this] {
        m_filterLine->setFocus(Qt::ShortcutFocusReason);
        m_filterLine->selectAll();
    });
    m_refresh = action("&Aktualisieren", "actAktualisieren", window);
    m_refresh->setShortcuts(QKeySequence::Refresh);
    // The table's context menu: "Verlauf öffnen", "Kopieren", "Exportieren…", "Aktualisieren".
    QAction *openHistory = action("&Verlauf öffnen", "actVerlauf", table);
    connect(openHistory, &QAction::triggered, this, [this] { open(m_table->currentIndex()); });
    new GridCopy(table);   // owned by the table
    m_export = action("&Exportieren…", "actExportieren", table);
    table->addAction(m_refresh);

    connect(filterLine, &QLineEdit::textChanged, filter, &TextFilterModel::setText);
    // Opens the first shown row; with no rows index(0, 0) is invalid, and open then does nothing.
    connect(filterLine, &QLineEdit::returnPressed, this, [this] { open(m_filter->index(0, 0)); });
    connect(filterLine, &FilterLine::downPressed, this, &TableTools::enterTable);
    connect(filter, &QAbstractItemModel::layoutChanged, this, &TableTools::showRowCount);
    connect(filter, &QAbstractItemModel::modelReset, this, &TableTools::showRowCount);
    connect(filter, &QAbstractItemModel::rowsInserted, this, &TableTools::showRowCount);
    connect(filter, &QAbstractItemModel::rowsRemoved, this, &TableTools::showRowCount);
    showRowCount();
}

// As Enter or a double-click on the row.
void TableTools::open(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    m_table->setCurrentIndex(index);
    Q_EMIT m_table->activated(index);
}

// Into the table, on its current row or else its first.
void TableTools::enterTable()
{
    m_table->setFocus(Qt::TabFocusReason);
    // An existing current row is kept; only a table with no current row and at least one row jumps
    // to row 0.
    if (!m_table->currentIndex().isValid() && m_filter->rowCount() > 0)
        m_table->setCurrentIndex(m_filter->index(0, 0));
}

void TableTools::showConnection(bool connected)
{
    // The flag is kept so that later row-count updates keep showing the no-connection text until a
    // check reports success.
    m_connected = connected;
    showRowCount();
}

void TableTools::showRowCount()
{
    // German grouping writes 5000 as "5.000".
    static const QLocale german(QLocale::German, QLocale::Germany);
    m_rowCount->setText(m_connected ? m_filter->countText(german) : ViewerConnection::noConnectionText());
}
