#pragma once

#include <QList>
#include <QString>

#include <functional>

// A modal box as it was shown.
struct Box
{
    QString caption;
    QString text;
};

// Runs action and closes every modal box that it opens, returning the boxes' captions and texts.
QList<Box> closeBoxesDuring(const std::function<void()> &action);
