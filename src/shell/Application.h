// TApplication: the program's application object. Every path into the program's
// code from Qt is guarded where it enters (commands, events, timers, callbacks);
// this is the last net below them: an exception that still reaches the event
// delivery is shown in the error box instead of ending the program.
#pragma once

#include <QApplication>

class TApplication : public QApplication {
  Q_OBJECT
 public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};
