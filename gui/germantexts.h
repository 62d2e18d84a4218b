#pragma once

class QApplication;

// Qt's own texts in German, whatever the machine's locale: the buttons of the boxes, the file dialog of the
// export, a line edit's context menu and the date picker's calendar speak the programs' language. The texts
// come from Qt's translations (Debian: qt6-translations-l10n); without them Qt's English stays.
namespace germantexts {

// Installs Qt's German translation into application and makes German the default locale. Returns false
// where the translation is not installed.
bool install(QApplication &application);

} // namespace germantexts
