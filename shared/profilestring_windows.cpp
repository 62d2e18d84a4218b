#include "profilestring.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>

#include <windows.h>

namespace profilestring {

namespace {
constexpr DWORD bufferSize = 2048;
}

// GetPrivateProfileStringA itself, in the ANSI code page; the path is made absolute, since the function
// looks for a bare name in the Windows folder.
QString read(const QString &path, const QString &section, const QString &key, const QString &defaultValue)
{
    const QByteArray file = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()).toLocal8Bit();
    QByteArray buffer(int(bufferSize), '\0');
    GetPrivateProfileStringA(section.toLocal8Bit().constData(), key.toLocal8Bit().constData(),
                             defaultValue.toLocal8Bit().constData(), buffer.data(), bufferSize, file.constData());
    return QString::fromLocal8Bit(buffer.constData());
}

} // namespace profilestring
