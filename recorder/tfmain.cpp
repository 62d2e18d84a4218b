#include "tfmain.h"

#include "commandline.h"
#include "errorbox.h"
#include "gridlinedelegate.h"
#include "surveytablemodel.h"
#include "windowfont.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>

namespace {

constexpr int rowHeight = 18;
// The survey's window width is the outer width of a window with 3-pixel borders; here the window
// manager adds its own frame around the window's area.
constexpr int borderWidth = 3;
constexpr int statusPanelWidths[] = {115, 50};

QAction *menuAction(QObject *parent, const char *objectName, const QString &text,
                    const QKeySequence &shortcut = {})
{
    auto *action = new QAction(text, parent);
    action->setObjectName(QLatin1String(objectName));
    action->setShortcut(shortcut);
    return action;
}

QAction *checkAction(QObject *parent, const char *objectName, const QString &text)
{
    QAction *action = menuAction(parent, objectName, text);
    action->setCheckable(true);
    return action;
}

QLabel *statusPanel(QWidget *parent, int width, const QString &text)
{
    auto *panel = new QLabel(text, parent);
    panel->setFixedWidth(width);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return panel;
}

} // namespace

TFMain::TFMain(DrivePlatform &platform, const QString &firstArgument, const QString &iniPath, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowCloseButtonHint)
    , m_platform(platform)
    , m_recorder(m_notice, iniPath)
{
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QStringLiteral("Übersicht der Laufwerke"));
    setFont(windowfont::designFont());

    createActions();
    createMenus();
    createGrid();
    createStatusBar();
    connectHandlers();
    FormCreate(firstArgument);
}

const SurveyTable &TFMain::surveyTable() const
{
    return m_model->table();
}

void TFMain::RecordSurvey()
{
    m_recorder.RecordSurvey(surveyTable());
}

void TFMain::createActions()
{
    Aktualisieren1 = menuAction(this, "Aktualisieren1", QStringLiteral("&Aktualisieren"), QKeySequence(Qt::Key_F5));
    N1 = new QAction(this);
    N1->setObjectName(QStringLiteral("N1"));
    N1->setSeparator(true);
    Beenden1 = menuAction(this, "Beenden1", QStringLiteral("&Beenden"), QKeySequence(Qt::ALT | Qt::Key_F4));
    lokal = checkAction(this, "lokal", QStringLiteral("&Nur lokale Festplatten"));
    Mbytes = checkAction(this, "Mbytes", QStringLiteral("Anzeige in &Mbytes"));
}

void TFMain::createMenus()
{
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    Datei1 = menuBar()->addMenu(QStringLiteral("&Datei"));
    Datei1->setObjectName(QStringLiteral("Datei1"));
    Datei1->addActions({Aktualisieren1, N1, Beenden1});
    Optionen1 = menuBar()->addMenu(QStringLiteral("&Optionen"));
    Optionen1->setObjectName(QStringLiteral("Optionen1"));
    Optionen1->addActions({lokal, Mbytes});
}

void TFMain::createGrid()
{
    // The grid sits at the top-left corner with the size the survey gives it; it is not laid out.
    auto *client = new QWidget(this);
    setCentralWidget(client);
    m_model = new SurveyTableModel(this);
    Gitter = new QTableView(client);
    Gitter->setObjectName(QStringLiteral("Gitter"));
    Gitter->setModel(m_model);
    Gitter->setItemDelegate(new GridLineDelegate(Gitter));
    Gitter->setShowGrid(false);
    Gitter->setSelectionBehavior(QAbstractItemView::SelectRows);
    Gitter->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Gitter->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Gitter->setCornerButtonEnabled(false);
    Gitter->setWordWrap(false);

    // The fixed row and column are the headers: title cells, left-aligned like the other cells.
    for (QHeaderView *fixed : {Gitter->horizontalHeader(), Gitter->verticalHeader()}) {
        fixed->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        fixed->setSectionResizeMode(QHeaderView::Fixed);
        fixed->setHighlightSections(false);
        fixed->setMinimumSectionSize(0);
    }
    Gitter->horizontalHeader()->setFixedHeight(rowHeight);
    Gitter->verticalHeader()->setDefaultSectionSize(rowHeight);
    Gitter->verticalHeader()->setFixedWidth(SurveyTable::columnWidth(SurveyTable::Letter));
}

void TFMain::createStatusBar()
{
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(statusPanel(statusBar(), statusPanelWidths[0], QStringLiteral("Plattwart")));
    statusBar()->addWidget(statusPanel(statusBar(), statusPanelWidths[1], QString()));
}

void TFMain::connectHandlers()
{
    // An error in a handler is shown in the error box; the window carries on.
    const auto handle = [this](QAction *action, void (TFMain::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] {
            errorbox::run(this, [this, handler] { (this->*handler)(); });
        });
    };
    handle(Aktualisieren1, &TFMain::Aktualisieren1Click);
    handle(Beenden1, &TFMain::Beenden1Click);
    handle(lokal, &TFMain::lokalClick);
    handle(Mbytes, &TFMain::MbytesClick);
}

void TFMain::FormCreate(const QString &firstArgument)
{
    const bool ok = errorbox::run(this, [this, &firstArgument] {
        lokal->setChecked(true);
        Mbytes->setChecked(true);
        showSurvey();
        centreOnScreen();
        if (commandline::selectsWindow(firstArgument))
            return;
        m_platform.keepLetters();
        RecordSurvey();
        m_batch = Batch::Recorded;
    });
    if (!ok)
        m_batch = Batch::Failed;
}

void TFMain::Aktualisieren1Click()
{
    showSurvey();
}

// The check item has inverted its mark when it was triggered.
void TFMain::lokalClick()
{
    showSurvey();
}

void TFMain::MbytesClick()
{
    showSurvey();
}

void TFMain::Beenden1Click()
{
    // Closing the last window ends the application's event loop.
    close();
}

void TFMain::showSurvey()
{
    const SurveyResult survey = FillDriveGrid(m_platform, SurveyOptions{lokal->isChecked(), Mbytes->isChecked()});
    m_model->setTable(survey.table);
    m_unmeasured = survey.unmeasured;
    setWindowTitle(survey.caption);
    showSurveyNotes();
    applyLayout(survey.layout);
}

// What the survey could not follow, so that nothing is left out unseen: file systems that found no letter
// past Z:, lines of "laufwerke.ini" that were passed over. The message covers the panels while there is any.
void TFMain::showSurveyNotes()
{
    QStringList notes;
    const QStringList withoutLetter = m_platform.withoutLetter();
    if (!withoutLetter.isEmpty())
        notes.append(QStringLiteral("Ohne Laufwerksbuchstaben: ") + withoutLetter.join(QStringLiteral(", ")));
    notes += m_platform.settingProblems();
    statusBar()->setToolTip(notes.join(QLatin1Char('\n')));
    if (notes.isEmpty())
        statusBar()->clearMessage();
    else
        statusBar()->showMessage(notes.join(QLatin1Char(' ')));
}

void TFMain::applyLayout(const SurveyLayout &layout)
{
    QHeaderView *fixedRow = Gitter->horizontalHeader();
    for (int column = 0; column < m_model->columnCount(); ++column)
        fixedRow->resizeSection(column, SurveyTable::columnWidth(SurveyTableModel::tableColumn(column)));
    Gitter->setGeometry(0, 0, layout.gridWidth, layout.gridHeight);
    // The window's area holds menu bar, grid and status bar in the heights that this platform gives
    // them (the survey's outer height counts them in the sizes of Windows). Only the survey changes the
    // window's size; the user cannot.
    const int barsHeight = menuBar()->sizeHint().height() + statusBar()->sizeHint().height();
    setFixedSize(layout.windowWidth - 2 * borderWidth, layout.gridHeight + barsHeight);
}

void TFMain::centreOnScreen()
{
    if (const QScreen *display = screen())
        move(display->availableGeometry().center() - rect().center());
}
