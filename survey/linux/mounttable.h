#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One line of the kernel's mount table (/proc/self/mountinfo).
struct MountEntry
{
    int id = 0;
    int parentId = 0;
    quint32 major = 0;   // of the file system's device; 0 for devices without a block device
    quint32 minor = 0;
    QString root;        // directory of the file system that is mounted
    QString mountPoint;  // as text, for showing and comparing; bytes that are no UTF-8 become U+FFFD
    QByteArray mountPointBytes; // as the kernel names it, for every call into the file system
    QString fsType;
    QString source;
};

// The entries of a mountinfo text in table order; malformed lines are skipped.
QList<MountEntry> parseMountInfo(const QByteArray &text);

// A mountinfo field with the kernel's octal escapes (\040 for a blank, \134 for a backslash) decoded:
// the bytes, and their text as UTF-8.
QByteArray unescapeMountField(const QByteArray &field);
QString decodeMountField(const QByteArray &field);

// Whether a path lies strictly below a directory, or at or below it; both absolute and clean.
bool isPathBelow(const QString &path, const QString &directory);
bool isPathAtOrBelow(const QString &path, const QString &directory);

// Reads and parses a mountinfo file; an unreadable file gives no entries.
QList<MountEntry> readMountInfo(const QString &path);
