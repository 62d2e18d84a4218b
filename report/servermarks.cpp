/*
 * Gives each report item a suffix for its machine's name so that no two keys collide. A first pass
 * counts the unmarked keys, and a second pass marks only the items whose key is shared.
 */
#include "servermarks.h"

#include <QHash>
#include <QSet>

namespace servermarks {

QStringList marks(const std::vector<qint64> &serverIds, const Key &key)
{
    QHash<QString, int> count;
    for (size_t item = 0; item < serverIds.size(); ++item)
        ++count[key(item, QString())];
    // Keys that are already unique are reserved, so a mark can never produce a label that another
    // item keeps unmarked.
    QSet<QString> taken;
    for (auto entry = count.cbegin(); entry != count.cend(); ++entry) {
        if (entry.value() == 1)
            taken.insert(entry.key());
    }
    QStringList marks;
    for (size_t item = 0; item < serverIds.size(); ++item) {
        if (count.value(key(item, QString())) == 1) {
            marks.append(QString());
            continue;
        }
        const QString own = QLatin1Char('#') + QString::number(serverIds[item]);
        QString mark = own;
        // Example: two items of server 7 sharing one key get "#7" and then "#7-2". The number
        // rises until the marked key is free.
        for (int number = 2; taken.contains(key(item, mark)); ++number)
            mark = own + QLatin1Char('-') + QString::number(number);
        taken.insert(key(item, mark));
        marks.append(mark);
    }
    return marks;
}

} // namespace servermarks
