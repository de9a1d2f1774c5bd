#include "GuiTestSupport.h"

#include <QtTest>

QMessageBox::StandardButton ScriptedPrompter::MessageDlg(
    QWidget*, const QString& text, QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
    QMessageBox::StandardButton defaultButton) {
  messages.append({text, icon, buttons, defaultButton});
  if (messageAnswers.empty()) {
    ++unexpected;
    qWarning("unexpected message box: %s", qPrintable(text));
    return QMessageBox::Cancel;
  }
  const auto answer = messageAnswers.front();
  messageAnswers.pop_front();
  return answer;
}

bool ScriptedPrompter::ExecuteFileDialog(QFileDialog& dialog, QString& fileName) {
  fileDialogTitles.append(dialog.windowTitle());
  if (fileAnswers.empty()) {
    ++unexpected;
    qWarning("unexpected file dialog: %s", qPrintable(dialog.windowTitle()));
    return false;
  }
  const QString answer = fileAnswers.front();
  fileAnswers.pop_front();
  if (answer.isEmpty()) return false;
  // What the real dialog does with a name typed without an extension.
  fileName = answer;
  if (QFileInfo(answer).suffix().isEmpty() && !dialog.defaultSuffix().isEmpty())
    fileName += "." + dialog.defaultSuffix();
  return true;
}

int ScriptedPrompter::ShowModal(QDialog& dialog) {
  if (modalAnswers.empty()) {
    ++unexpected;
    qWarning("unexpected modal form: %s", qPrintable(dialog.windowTitle()));
    return QDialog::Rejected;
  }
  auto answer = modalAnswers.front();
  modalAnswers.pop_front();
  // The form is shown first, as a modal run would (its show handler runs), then the
  // script operates it and names the result.
  dialog.show();
  QCoreApplication::processEvents();
  const int result = answer(dialog);
  if (dialog.isVisible()) dialog.done(result);
  return result;
}
