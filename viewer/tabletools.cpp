#include "tabletools.h"

#include "filterline.h"
#include "gridcopy.h"
#include "textfiltermodel.h"
#include "viewerconnection.h"

#include <QAction>
#include <QLabel>
#include <QTableView>

namespace {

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
    // The table's context menu: "Kopieren", "Exportieren…", "Aktualisieren".
    new GridCopy(table);   // owned by the table
    m_export = action("&Exportieren…", "actExportieren", table);
    table->addAction(m_refresh);

    connect(filterLine, &QLineEdit::textChanged, filter, &TextFilterModel::setText);
    connect(filter, &QAbstractItemModel::layoutChanged, this, &TableTools::showRowCount);
    connect(filter, &QAbstractItemModel::modelReset, this, &TableTools::showRowCount);
    connect(filter, &QAbstractItemModel::rowsInserted, this, &TableTools::showRowCount);
    connect(filter, &QAbstractItemModel::rowsRemoved, this, &TableTools::showRowCount);
    showRowCount();
}

void TableTools::showConnection(bool connected)
{
    m_connected = connected;
    showRowCount();
}

void TableTools::showRowCount()
{
    static const QLocale german(QLocale::German, QLocale::Germany);
    m_rowCount->setText(m_connected ? m_filter->countText(german) : ViewerConnection::noConnectionText());
}
