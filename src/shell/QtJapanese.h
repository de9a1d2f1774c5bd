// Qt's own texts (file dialogs, message-box buttons, edit menus) in Japanese, as the
// rest of the program, whatever the user's locale.
#pragma once

class QCoreApplication;

// Installs Qt's Japanese translation on the application; false when the translation
// files are not installed (Qt's texts then stay English).
bool InstallQtJapanese(QCoreApplication& app);
