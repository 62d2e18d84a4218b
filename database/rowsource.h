#pragma once

#include <QVariantList>

// Where a QueryResult takes its rows from: one statement of an engine, read a row at a time. Destroying it
// gives the statement back to the engine.
class RowSource
{
public:
    virtual ~RowSource() = default;

    // The next row's values, as the engine's library gives them, into row; false after the last row.
    // A failure while reading throws DatabaseError.
    virtual bool fetch(QVariantList &row) = 0;
};
