/*
 * Passes each event on to QApplication; a std::exception thrown on the way is shown as an error
 * and the event returns false.
 */
#include "shell/Application.h"

#include <exception>

#include "ui/seams/Dialogs.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ShowError(activeWindow(), QString::fromUtf8(e.what()));
    return false;
  }
}
