/*
 * Stores and reads back per-window settings under keys prefixed by the window's group, opening a
 * fresh QSettings on each call. Reads check every value: numbers must parse and lie in range, the
 * title bar must land on a screen, and column widths must match the header's count. Anything that
 * fails leaves the window unchanged.
 */
#include "windowmemory.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSettings>
#include <QTableView>
#include <QWidget>
#include <algorithm>
#include <memory>

namespace {

constexpr int narrowestColumn = 8;
constexpr int widestColumn = 4000;
constexpr int smallestWindow = 100;

std::unique_ptr<QSettings> settings()
{
    return std::make_unique<QSettings>(QStringLiteral("Plattwart"), QStringLiteral("plattwartViewer"));
}

// Reads through the text, so both a stored int and the string "42" parse, while "4x", a missing
// value or one outside [lowest, highest] gives nullopt.
std::optional<int> number(const QVariant &value, int lowest, int highest)
{
    bool ok = false;
    const int number = value.toString().toInt(&ok);
    if (!ok || number < lowest || number > highest)
        return std::nullopt;
    return number;
}

// A window whose title bar lies on no screen could not be reached.
bool onAScreen(const QRect &frame)
{
    // Tests a point 10 pixels below the frame's top at its middle, so a frame at (0, 0) and 801
    // wide is tested at (400, 10).
    const QPoint titleBar(frame.center().x(), frame.top() + 10);
    const QList<QScreen *> screens = QGuiApplication::screens();
    return std::any_of(screens.cbegin(), screens.cend(),
                       [&titleBar](const QScreen *screen) { return screen->availableGeometry().contains(titleBar); });
}

} // namespace

WindowMemory::WindowMemory(QString group)
    : m_group(std::move(group))
{
}

void WindowMemory::saveGeometry(const QWidget &window) const
{
    const std::unique_ptr<QSettings> store = settings();
    store->setValue(key(QStringLiteral("x")), window.x());
    store->setValue(key(QStringLiteral("y")), window.y());
    store->setValue(key(QStringLiteral("breite")), window.width());
    store->setValue(key(QStringLiteral("hoehe")), window.height());
}

bool WindowMemory::restoreGeometry(QWidget &window) const
{
    // Coordinates beyond ±1048576 count as unreadable, and width and height must be at least
    // smallestWindow (100).
    constexpr int far = 1 << 20;
    const auto x = integer(QStringLiteral("x"), -far, far);
    const auto y = integer(QStringLiteral("y"), -far, far);
    const auto width = integer(QStringLiteral("breite"), smallestWindow, far);
    const auto height = integer(QStringLiteral("hoehe"), smallestWindow, far);
    // If any value is missing or the title bar would be off every screen, nothing is moved and
    // false is returned.
    if (!x || !y || !width || !height || !onAScreen(QRect(*x, *y, *width, *height)))
        return false;
    window.move(*x, *y);
    window.resize(*width, *height);
    return true;
}

void WindowMemory::saveColumnWidths(const QTableView &table) const
{
    QStringList widths;
    for (int column = 0; column < table.horizontalHeader()->count(); ++column)
        widths << QString::number(table.columnWidth(column));
    // For three columns this stores a string such as "120 80 300".
    settings()->setValue(key(QStringLiteral("spalten")), widths.join(QLatin1Char(' ')));
}

// Only a full set of widths counts: a list for other columns belongs to another version of the window.
void WindowMemory::restoreColumnWidths(QTableView &table) const
{
    const QStringList saved = settings()->value(key(QStringLiteral("spalten"))).toString().split(QLatin1Char(' '));
    if (saved.size() != table.horizontalHeader()->count())
        return;
    // All widths are checked before any is set, so one bad entry leaves every column as it was.
    QList<int> widths;
    for (const QString &text : saved) {
        const auto width = number(text, narrowestColumn, widestColumn);
        if (!width)
            return;
        widths << *width;
    }
    for (int column = 0; column < widths.size(); ++column)
        table.setColumnWidth(column, widths.at(column));
}

void WindowMemory::saveInteger(const QString &name, int value) const
{
    settings()->setValue(key(name), value);
}

std::optional<int> WindowMemory::integer(const QString &name, int lowest, int highest) const
{
    return number(settings()->value(key(name)), lowest, highest);
}

void WindowMemory::saveFlag(const QString &name, bool value) const
{
    settings()->setValue(key(name), value);
}

std::optional<bool> WindowMemory::flag(const QString &name) const
{
    // Only the texts "true" and "false" count, so a missing key gives nullopt.
    const QString text = settings()->value(key(name)).toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

QString WindowMemory::key(const QString &name) const
{
    // Group "main" and name "x" give "main/x".
    return m_group + QLatin1Char('/') + name;
}
