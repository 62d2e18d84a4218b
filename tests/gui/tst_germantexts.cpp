/*
 * Checks that, with the system locale at C, Qt's own message box buttons, line edit context menu,
 * non-native save dialog and calendar show German texts once germantexts::install has run on the
 * application. initTestCase has to succeed first, since every later check relies on the installed
 * translation. Each test builds a widget, reads the texts it shows and compares them with the
 * expected German strings; mnemonic ampersands are part of the expected texts.
 */
#include "germantexts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <memory>

// Qt's own dialogs and menus in German under the C locale, as the programs install them.
class TestGermanTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void boxButtons_data();
    void boxButtons();
    void lineEditMenu();
    void saveDialog();
    void calendar();
};

namespace {

// Collects the texts of a menu's actions, skipping separators and keeping only what comes before
// the first tab, so a shortcut written after a tab (as in "A\tB", which gives "A") does not spoil
// the comparison.
QStringList actionTexts(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions()) {
        if (!action->isSeparator())
            texts.append(action->text().section(QLatin1Char('\t'), 0, 0));
    }
    return texts;
}

} // namespace

void TestGermanTexts::initTestCase()
{
    // With a C system locale, German texts can only come from the installed translation and not
    // from the machine's own settings.
    QCOMPARE(QLocale::system().name(), QStringLiteral("C"));
    // A failed check in initTestCase stops the whole run, so no later test reports misleading
    // English texts.
    QVERIFY2(germantexts::install(*qApp), "Qt's German translation (qt6-translations-l10n) is not installed");
}

void TestGermanTexts::boxButtons_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("cancel") << QMessageBox::Cancel << "Abbrechen";
    QTest::newRow("yes") << QMessageBox::Yes << "&Ja";
    QTest::newRow("no") << QMessageBox::No << "&Nein";
    QTest::newRow("save") << QMessageBox::Save << "Speichern";
}

void TestGermanTexts::boxButtons()
{
    QFETCH(QMessageBox::StandardButton, button);
    QFETCH(QString, text);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Plattwart"), QStringLiteral("?"), button);
    QCOMPARE(box.button(button)->text(), text);
}

void TestGermanTexts::lineEditMenu()
{
    QLineEdit edit(QStringLiteral("alpha"));
    // The caller owns the menu that createStandardContextMenu returns, so unique_ptr deletes it
    // when the test ends.
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    const QStringList texts = actionTexts(*menu);
    // On failure the message lists every text found, joined by '|'.
    QVERIFY2(texts.contains(QStringLiteral("&Rückgängig")), qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY2(texts.contains(QStringLiteral("Alles auswählen")), qPrintable(texts.join(QLatin1Char('|'))));
}

// The export's dialog, Qt's own where no desktop offers one.
void TestGermanTexts::saveDialog()
{
    QFileDialog dialog(nullptr, QStringLiteral("Exportieren"));
    // Only Qt's own dialog is built from child QLabel and QPushButton widgets that findChildren
    // can reach.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    QStringList labels;
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        labels.append(label->text());
    QVERIFY2(labels.contains(QStringLiteral("Datei&name:")), qPrintable(labels.join(QLatin1Char('|'))));
    QStringList buttons;
    for (const QPushButton *button : dialog.findChildren<QPushButton *>())
        buttons.append(button->text());
    QVERIFY2(buttons.contains(QStringLiteral("S&peichern")) && buttons.contains(QStringLiteral("Abbrechen")), qPrintable(buttons.join(QLatin1Char('|'))));
}

void TestGermanTexts::calendar()
{
    QCalendarWidget calendar;
    // Month 3 is March; the German name shows that the widget's locale is German even though the
    // system locale is C.
    QCOMPARE(calendar.locale().monthName(3), QStringLiteral("März"));
}

QTEST_MAIN(TestGermanTexts)
#include "tst_germantexts.moc"
