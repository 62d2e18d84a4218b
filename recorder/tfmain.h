#pragma once

#include "drivesurvey.h"
#include "messageboxprovidernotice.h"
#include "surveyrecorder.h"

#include <QMainWindow>

class QAction;
class QMenu;
class QTableView;
class SurveyTableModel;

// The recorder's window FMain: the survey in the grid Gitter, a menu to refresh it, to switch the two
// survey options and to end the program. Its creation (FormCreate) surveys the machine and, unless
// the first argument is "/gui", keeps the drive letters for later runs, records the survey and asks the
// program to end.
class TFMain : public QMainWindow
{
    Q_OBJECT

public:
    enum class Batch {
        NotRun,     // "/gui": interactive from the start
        Recorded,   // the program ends without showing the window
        Failed,     // the error was shown; the window stays, the exit status tells the failure
    };

    TFMain(DrivePlatform &platform, const QString &firstArgument,
           const QString &iniPath = configuration::iniPath(), QWidget *parent = nullptr);

    Batch batch() const { return m_batch; }
    const SurveyTable &surveyTable() const;
    // The drives of the shown survey that could not be measured, one German line each.
    const QStringList &unmeasuredDrives() const { return m_unmeasured; }

    // Copies the shown survey into the configured database.
    void RecordSurvey();

private:
    void createActions();
    void createMenus();
    void createGrid();
    void createStatusBar();
    void connectHandlers();

    void FormCreate(const QString &firstArgument);
    void Aktualisieren1Click();
    void lokalClick();
    void MbytesClick();
    void Beenden1Click();

    // Runs the survey with the menu's options and fits grid and window to it.
    void showSurvey();
    void applyLayout(const SurveyLayout &layout);
    // The drives left without a letter and the platform's setting problems in the status bar, one a line
    // in its tooltip.
    void showSurveyNotes();
    void centreOnScreen();

    DrivePlatform &m_platform;
    MessageBoxProviderNotice m_notice;
    SurveyRecorder m_recorder;
    Batch m_batch = Batch::NotRun;
    QStringList m_unmeasured;

    QMenu *Datei1 = nullptr;
    QMenu *Optionen1 = nullptr;
    QAction *Aktualisieren1 = nullptr;
    QAction *N1 = nullptr;
    QAction *Beenden1 = nullptr;
    QAction *lokal = nullptr;
    QAction *Mbytes = nullptr;
    QTableView *Gitter = nullptr;
    SurveyTableModel *m_model = nullptr;
};
