// Helpers for GUI tests: a prompter that answers from a script instead of a person.
#pragma once

#include <QDialog>
#include <QFileDialog>
#include <QStringList>
#include <deque>
#include <functional>

#include "shell/Dialogs.h"

// Each question pops the next scripted answer; a question without one fails the test
// (the answer is then Cancel / false). Everything asked is recorded.
class ScriptedPrompter final : public TPrompter {
 public:
  ScriptedPrompter() { previous_ = SetPrompter(this); }
  ~ScriptedPrompter() override { SetPrompter(previous_); }

  std::deque<QMessageBox::StandardButton> messageAnswers;
  std::deque<QString> fileAnswers;  // an empty string cancels the dialog
  // Called with the shown dialog; operates it and returns its result code.
  std::deque<std::function<int(QDialog&)>> modalAnswers;

  struct Message {
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
  };
  QList<Message> messages;
  QStringList fileDialogTitles;
  int unexpected = 0;

  QMessageBox::StandardButton MessageDlg(QWidget* parent, const QString& text,
                                         QMessageBox::Icon icon,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton) override;
  bool ExecuteFileDialog(QFileDialog& dialog, QString& fileName) override;
  int ShowModal(QDialog& dialog) override;

 private:
  TPrompter* previous_ = nullptr;
};
