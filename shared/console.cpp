#include "console.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace console {

namespace {

QtMessageHandler passOn = nullptr;

bool isDriverWarning(QtMsgType type, const QString &message)
{
    static const char *const prefixes[] = {"QPSQL", "QSQLite", "QSqlDatabasePrivate::", "QSqlQuery::",
                                           "Unable to free statement", "This version of PostgreSQL"};
    return type == QtWarningMsg && std::any_of(std::begin(prefixes), std::end(prefixes), [&](const char *prefix) {
        return message.startsWith(QLatin1String(prefix));
    });
}

void dropDriverWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!isDriverWarning(type, message))
        passOn(type, context, message);
}

} // namespace

void writeErrorLine(const QString &text)
{
    const QByteArray line = (text + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
}

void hideDriverWarnings()
{
    if (!passOn)
        passOn = qInstallMessageHandler(dropDriverWarnings);
}

} // namespace console
