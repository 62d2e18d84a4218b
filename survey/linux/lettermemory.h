#pragma once

#include <QByteArray>
#include <QChar>
#include <QDate>
#include <QMap>
#include <QString>

// A letter that a recording run gave to a file system: the file system's identity and the day it was last seen.
struct RememberedLetter
{
    QString identity;
    QDate lastSeen;

    bool operator==(const RememberedLetter &other) const
    {
        return identity == other.identity && lastSeen == other.lastSeen;
    }
};

// The drive letters D to Z that recording runs have given to file systems, so that a file system keeps
// its letter while others come and go. A letter whose file system has not been seen for 90 days is free.
class LetterMemory
{
public:
    static constexpr qint64 daysHeld = 90;

    // One line per letter: "D 2026-12-16 uuid:0a1b…"; '#' starts a comment. Lines that are no letter D to Z
    // with a day and an identity, and later lines of a letter or identity already read, are counted in
    // unreadableLines and left out; a text without any line counts as one unreadable line.
    static LetterMemory fromText(const QByteArray &text, int &unreadableLines);
    QByteArray toText() const;

    void remember(QChar letter, const QString &identity, QDate seen);
    // Takes what another run changed since base was read, so that runs at the same time that saw different
    // mounts keep each other's letters: each letter of current that base does not hold alike and that is
    // still held today replaces this memory's entries of that letter and of that file system; where both
    // give the letter one file system, the later day stays. The rest of this memory stays as it is.
    void mergeChanges(const LetterMemory &base, const LetterMemory &current, QDate today);
    // The letters whose file systems were seen within the last 90 days before today.
    QMap<QChar, RememberedLetter> heldOn(QDate today) const;
    const QMap<QChar, RememberedLetter> &letters() const { return m_letters; }

    bool operator==(const LetterMemory &other) const { return m_letters == other.m_letters; }

private:
    bool readLine(const QByteArray &line);
    bool holdsIdentity(const QString &identity) const;
    void forgetIdentity(const QString &identity);

    QMap<QChar, RememberedLetter> m_letters;
};
