#pragma once

#include <QLocale>
#include <QSortFilterProxyModel>
#include <QStringList>

// The rows whose server name or drive letter contain a text, without regard to case; all rows while the
// text is empty.
class TextFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    // serverColumn and letterColumn: the source's columns whose raw values (edit role) are searched.
    TextFilterModel(int serverColumn, int letterColumn, QObject *parent = nullptr);

    void setText(const QString &text);

    // "12 von 5.000 Zeilen": the rows shown of the source's rows.
    QString countText(const QLocale &locale) const;

    void setSourceModel(QAbstractItemModel *model) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString searched(int sourceRow, const QModelIndex &sourceParent) const;
    void forgetSearched();
    void readSearched();

    int m_serverColumn;
    int m_letterColumn;
    QString m_text;          // case-folded
    // Per source row its server and letter, case-folded, read whenever the source's rows change, so that a
    // keystroke does not ask the source for 2 values of every row. Empty while the rows change.
    QStringList m_searched;
};
