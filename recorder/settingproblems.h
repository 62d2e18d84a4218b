#pragma once

class DrivePlatform;

// Writes each of the platform's setting problems to standard error, as "plattwart: <problem>".
void writeSettingProblems(const DrivePlatform &platform);
