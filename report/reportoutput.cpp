#include "reportoutput.h"

#include "plattwarterror.h"

#include <QSaveFile>
#include <cstdio>

namespace reportoutput {

void write(const QByteArray &bytes)
{
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size());
    if (std::fflush(stdout) != 0 || !written)
        throw PlattwartError(QStringLiteral("Die Ausgabe konnte nicht geschrieben werden."));
}

void replaceFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw PlattwartError(QStringLiteral("Die Datei „%1“ konnte nicht geschrieben werden: %2")
                                 .arg(path, file.errorString()));
}

} // namespace reportoutput
