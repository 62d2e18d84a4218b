#pragma once

#include "lettermemory.h"

#include <QDate>
#include <QString>

// The file "laufwerke.state" that keeps the letter memory between runs: every survey reads it, only the
// recording run writes it.
class LetterMemoryFile
{
public:
    // What reading found; problem is empty for a sound file, else it says in German what is wrong.
    struct Reading
    {
        LetterMemory memory;
        QString problem;
    };

    static QString fileName() { return QStringLiteral("laufwerke.state"); }

    // Where the memory lives: a file already beside the configuration, else one already in the state
    // folder; with neither, beside the configuration when that folder may be written, else the state folder.
    static QString locate(const QString &configurationFolder, const QString &stateFolder);

    explicit LetterMemoryFile(const QString &path);

    const QString &path() const { return m_path; }

    // The memory is larger than any real one by far; a bigger file is damaged.
    static constexpr qint64 maxBytes = 1024 * 1024;

    // A missing, unreadable or damaged file gives what could be read (possibly nothing) and its problem.
    // Anything but a regular file of at most maxBytes is damaged; a FIFO in its place is no hang.
    Reading read() const;
    // Replaces the file at once (a temporary file beside it renamed over it), so that a reader never sees
    // half a file; a symbolic link to a regular file stays a link, one to anything else is replaced. Under a
    // lock on the folder, what another run wrote since base was read is merged in (LetterMemory::mergeChanges).
    // Throws PlattwartError.
    void write(const LetterMemory &memory, const LetterMemory &base, QDate today) const;

private:
    QString m_path;
};
