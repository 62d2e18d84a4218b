#include "filekind.h"

#include <QDir>

#include <windows.h>

namespace filekind {

namespace {

// What an open handle leads to: a file on a disk, a device such as NUL or COM1, or a pipe.
QString kindOfHandle(HANDLE handle)
{
    switch (GetFileType(handle)) {
    case FILE_TYPE_DISK:
        return {};
    case FILE_TYPE_CHAR:
        return QStringLiteral("ein Gerät");
    case FILE_TYPE_PIPE:
        return QStringLiteral("eine Pipe");
    default:
        return QStringLiteral("etwas anderes als eine Datei");
    }
}

} // namespace

std::optional<QString> at(const QString &path)
{
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return QStringLiteral("ein Ordner");
    // Devices have no attributes on every Windows; opening them without access tells what they are.
    HANDLE handle = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return attributes == INVALID_FILE_ATTRIBUTES ? std::nullopt : std::optional<QString>(QString());
    const QString kind = kindOfHandle(handle);
    CloseHandle(handle);
    return kind;
}

} // namespace filekind
