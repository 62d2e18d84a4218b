#pragma once

#include <QLocale>
#include <QSortFilterProxyModel>

// The rows whose server name or drive letter contain a text, without regard to case; all rows while the
// text is empty.
class TextFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    // serverColumn and letterColumn: the source's columns whose raw values (edit role) are searched.
    TextFilterModel(int serverColumn, int letterColumn, QObject *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);

    // "12 von 5.000 Zeilen": the rows shown of the source's rows.
    QString countText(const QLocale &locale) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bool matches(int sourceRow, int column, const QModelIndex &sourceParent) const;

    int m_serverColumn;
    int m_letterColumn;
    QString m_text;
};
