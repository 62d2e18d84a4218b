/*
 * Runs the viewer executable at VIEWER_PATH with no platform or display variable set and checks
 * that it ends normally with exit code 1, writes exactly one line to standard error naming
 * plattwartViewer, and writes nothing to standard output.
 */
#include <QProcess>
#include <QTest>

// The viewer program as a user starts it.
class TestViewerProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutDisplaySaysSoAndFails();
};

void TestViewerProgram::withoutDisplaySaysSoAndFails()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removes every variable that names a platform or a display, so the viewer finds none.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    QProcess viewer;
    viewer.setProcessEnvironment(environment);
    viewer.start(QStringLiteral(VIEWER_PATH), {});
    QVERIFY(viewer.waitForFinished());

    QCOMPARE(viewer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(viewer.exitCode(), 1);
    const QString errorText = QString::fromUtf8(viewer.readAllStandardError());
    QCOMPARE(errorText.count(QLatin1Char('\n')), 1);
    QVERIFY2(errorText.contains(QStringLiteral("plattwartViewer")), qPrintable(errorText));
    QVERIFY(viewer.readAllStandardOutput().isEmpty());
}

QTEST_GUILESS_MAIN(TestViewerProgram)
#include "tst_viewerprogram.moc"
