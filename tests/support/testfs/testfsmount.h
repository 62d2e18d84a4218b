#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// The tests' FUSE file system (testfs) mounted for one test, in a mount namespace of the test process's
// own: no other process of the machine (other tests, other recorders) ever sees the mount, and it goes
// when the test process ends, whatever happens. Unmounted and its server ended when this goes.
class TestFsMount
{
public:
    enum class Space { Answers, Hangs };

    // Moves the calling thread, and every process it starts from then on, into a private copy of the
    // mount table; mounting there needs root and /dev/fuse. Empty when it worked, else why not.
    static QString enterPrivateMountNamespace();

    // Makes the directory of that path (bytes, which need not be UTF-8: other tools cannot remove it) and
    // mounts testfs on it; the directory goes with the mount.
    TestFsMount(const QByteArray &mountPoint, Space space);
    ~TestFsMount();
    TestFsMount(const TestFsMount &) = delete;
    TestFsMount &operator=(const TestFsMount &) = delete;

    // Empty once mounted, else why the file system could not be mounted; the test skips with it.
    QString problem() const { return m_problem; }

private:
    bool isMounted() const;

    QByteArray m_mountPoint;
    QProcess m_server;
    QString m_problem;
};
