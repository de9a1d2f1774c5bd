// Helpers for GUI tests: a prompter that answers from a script instead of a person.
#pragma once

#include <QAction>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QStringList>
#include <deque>
#include <functional>

#include "ui/seams/Dialogs.h"

// An item of a window (menu item, toolbar button, drop-down or tray item) by its
// object name; nullptr when there is none.
inline QAction* FindAction(const QObject& owner, const QString& name) {
  for (QAction* a : owner.findChildren<QAction*>(name))
    if (a->objectName() == name) return a;
  return nullptr;
}

// A menu of a window by its object name; nullptr when there is none.
inline QMenu* FindMenu(const QObject& owner, const QString& name) {
  return owner.findChild<QMenu*>(name);
}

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
