#include "screenplace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace screenplace {

namespace {

// Before it is shown, a window's frame is unknown: room for a window manager's usual borders and title bar.
constexpr QMargins assumedFrame(8, 32, 8, 8);

QRect availableAround(const QWidget &window)
{
    const QScreen *screen = QGuiApplication::screenAt(window.geometry().center());
    if (!screen)
        screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen->availableGeometry();
}

void keepOnScreen(QWidget &window)
{
    // A window's position is its frame's, its size its inside's.
    const QRect available = availableAround(window);
    const QSize size = window.size().boundedTo(available.size().shrunkBy(assumedFrame));
    const QSize outer = size.grownBy(assumedFrame);
    const int x = std::clamp(window.x(), available.left(), available.right() + 1 - outer.width());
    const int y = std::clamp(window.y(), available.top(), available.bottom() + 1 - outer.height());
    window.resize(size);
    window.move(x, y);
}

} // namespace

void place(QWidget &window)
{
    const QWidget *parent = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    if (parent && !window.testAttribute(Qt::WA_Moved))
        window.move(parent->geometry().center() - QPoint(window.width() / 2, window.height() / 2));
    keepOnScreen(window);
}

} // namespace screenplace
