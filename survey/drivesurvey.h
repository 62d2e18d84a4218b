#pragma once

#include "driveplatform.h"
#include "surveytable.h"

#include <QString>
#include <QStringList>

// The two options of the survey, as the recorder's menu check marks set them.
struct SurveyOptions
{
    bool lokal = true;  // list fixed disks only
    bool Mbytes = true; // sizes in MB, otherwise in KB
};

// Sizes in pixels that the recorder's window takes from a survey.
struct SurveyLayout
{
    int gridWidth = 0;
    int windowWidth = 0;
    int gridHeight = 0;
    int windowHeight = 0;

    static SurveyLayout forRowCount(int rowCount);
};

// One survey: the table, its layout and the window caption.
struct SurveyResult
{
    SurveyTable table;
    SurveyLayout layout;
    QString caption;
    // One German line for each listed drive that was to be measured and could not be, with the reason.
    QStringList unmeasured;
};

// Surveys the drive letters C to Z of the platform and fills a new table with the listed drives.
SurveyResult FillDriveGrid(DrivePlatform &platform, const SurveyOptions &options);

// The column text of a drive type; empty for a type that is not listed.
QString DriveKindText(int driveType);

// A value rounded to a whole number (a half away from zero) as plain digits; empty when it rounds to 0.
QString wholeNumberText(double value);

// A share in percent as "## %"; " %" when it rounds to 0.
QString percentText(double percent);

// The window caption for the machine name.
QString surveyCaption(const QString &computerName);
