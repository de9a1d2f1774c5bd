// The one seam through which the program asks the user anything: message boxes,
// file dialogs and modal forms. The program installs the interactive prompter;
// tests install one that answers from a script, so no test waits for a person.
#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QDialog;
class QFileDialog;
class QWidget;

class TPrompter {
 public:
  virtual ~TPrompter() = default;
  // A message box; returns the button that was chosen.
  virtual QMessageBox::StandardButton MessageDlg(QWidget* parent, const QString& text,
                                                 QMessageBox::Icon icon,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton) = 0;
  // Runs a file dialog; true and the chosen file when the user confirmed.
  virtual bool ExecuteFileDialog(QFileDialog& dialog, QString& fileName) = 0;
  // Runs a modal form and returns its result code.
  virtual int ShowModal(QDialog& dialog) = 0;
};

// The prompter in use (the interactive one unless a test installed another).
TPrompter& Prompter();
// Installs p (nullptr restores the interactive prompter); returns the previous one.
TPrompter* SetPrompter(TPrompter* p);

// Shorthands used by the commands.
QMessageBox::StandardButton MessageDlg(
    QWidget* parent, const QString& text, QMessageBox::Icon icon,
    QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
// The application's default error report: the message in an error box.
void ShowError(QWidget* parent, const QString& message);
// Runs code that Qt called into (a command, an event, a timer, a callback): an
// exception it throws is shown in the error box and the program goes on.
void Guarded(QWidget* parent, const std::function<void()>& code);
