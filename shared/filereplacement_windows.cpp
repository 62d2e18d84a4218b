#include "filereplacement.h"

#include <QSaveFile>

namespace filereplacement {

bool replace(const QString &path, const QByteArray &bytes, QString &error)
{
    // Unbuffered, so that a full disk fails the write itself rather than a flush whose error commit passes by.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(bytes) == bytes.size() && file.flush()
        && file.commit())
        return true;
    error = file.errorString();
    return false;
}

} // namespace filereplacement
