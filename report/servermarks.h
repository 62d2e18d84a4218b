#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// Keeps apart the drives of a report whose names are alike once cleaned for their reader (characters that a
// label may not hold replaced, bytes that are no UTF-8 decoded as U+FFFD): each gets its machine's ID
// appended to the machine's name, so that a scraper or monitoring system sees no label twice.
namespace servermarks {

// The key of an item as its reader tells items apart, with mark appended to the machine's name.
using Key = std::function<QString(size_t item, const QString &mark)>;

// For each item (one per entry of serverIds) what to append to the machine's name: nothing where its key is
// its own, else "#" and the machine's ID, then "-2", "-3", ... where even that leaves two alike.
QStringList marks(const std::vector<qint64> &serverIds, const Key &key);

} // namespace servermarks
