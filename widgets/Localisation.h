#pragma once

class QCoreApplication;

namespace brisolt {

// Installs Qt's own Turkish texts (the buttons of message boxes, the file and print dialogs) on
// `app`, whatever the system language, so that they match the tool's Turkish texts, and makes
// Turkish the default locale (dates, sizes and numbers in Qt's dialogs). The catalogue
// is taken from Qt's translations folder, else from a "translations" folder beside the executable
// (where a self-contained deployment puts it). Returns false and leaves Qt's English texts when
// neither holds it.
bool installTurkishTranslations(QCoreApplication& app);

} // namespace brisolt
