#pragma once

#include <QString>
#include <QTemporaryDir>

// Points the user's QSettings at a folder of its own for the life of the object, so that a test never
// reads or writes the real home; the folder is removed afterwards.
class TemporarySettings
{
public:
    TemporarySettings();

    // The file that QSettings(organisation, application) uses.
    QString file(const QString &organisation, const QString &application) const;

private:
    QTemporaryDir m_folder;
};
