#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QTime>
#include <optional>

// One row of a result that Database::readRows hands out, read straight from the engine: its values by
// column position, valid only during the call that receives the row. A column that the result does not
// have throws DatabaseError.
class ResultRow
{
public:
    virtual bool isNull(int column) const = 0;
    // The value as the engine writes it in UTF-8 text; empty for NULL.
    virtual QByteArrayView utf8(int column) const = 0;
    // A whole number; empty for NULL or a value that reads as none. A floating-point value is rounded, as Qt does.
    virtual std::optional<qint64> integer(int column) const = 0;
    // A floating-point number, exactly as stored; empty for NULL or a value that reads as none.
    virtual std::optional<double> real(int column) const = 0;

    QString text(int column) const;     // a null QString for NULL
    QDate date(int column) const;       // invalid for NULL or a text that names no day
    QTime time(int column) const;       // invalid for NULL or a text that names no time

protected:
    ~ResultRow() = default;

    // Throws DatabaseError unless 0 <= column < count.
    static void requireColumn(int column, int count);
    // A whole number written as text, surrounding blanks allowed; empty when it reads as none.
    static std::optional<qint64> integerFromText(QByteArrayView utf8);
    // A floating-point value rounded, as Qt converts it; empty when it is not finite or out of range.
    static std::optional<qint64> roundedInteger(double number);
};
