/*
 * Questions to the user go through one pointer, current, which starts at a built-in prompter that
 * runs real Qt dialogs. MessageDlg and ShowError look it up at the moment of the call, so a swap
 * takes effect at once, and Guarded turns an exception into such an error box. An installed
 * prompter is not owned here and must outlive its installation.
 */
#include "ui/seams/Dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialog>
#include <QFileDialog>
#include <exception>

namespace {

class InteractivePrompter final : public TPrompter {
 public:
  QMessageBox::StandardButton MessageDlg(QWidget* parent, const QString& text,
                                         QMessageBox::Icon icon,
                                         QMessageBox::StandardButtons buttons,
                                         QMessageBox::StandardButton defaultButton) override {
    QMessageBox box(icon, QApplication::applicationName(), text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
  }
  bool ExecuteFileDialog(QFileDialog& dialog, QString& fileName) override {
    const int result = dialog.exec();
    // The file-name completion is a window of its own that hiding the dialog leaves
    // on the screen.
    for (QCompleter* c : dialog.findChildren<QCompleter*>())
      if (c->popup()) c->popup()->hide();
    // An accepted dialog without a selection counts as cancelled; in both cases fileName keeps its
    // old value.
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    fileName = dialog.selectedFiles().first();
    return true;
  }
  int ShowModal(QDialog& dialog) override { return dialog.exec(); }
};

InteractivePrompter interactive;
TPrompter* current = &interactive;

}  // namespace

TPrompter& Prompter() { return *current; }

TPrompter* SetPrompter(TPrompter* p) {
  TPrompter* old = current;
  // current is never null, so Prompter() dereferences it unchecked.
  current = p ? p : &interactive;
  return old;
}

QMessageBox::StandardButton MessageDlg(QWidget* parent, const QString& text, QMessageBox::Icon icon,
                                       QMessageBox::StandardButtons buttons,
                                       QMessageBox::StandardButton defaultButton) {
  return Prompter().MessageDlg(parent, text, icon, buttons, defaultButton);
}

void ShowError(QWidget* parent, const QString& message) {
  MessageDlg(parent, message, QMessageBox::Critical, QMessageBox::Ok);
}

void Guarded(QWidget* parent, const std::function<void()>& code) {
  try {
    code();
  } catch (const std::exception& e) {
    // The text of what() is read as UTF-8, so code that throws must encode its message that way.
    ShowError(parent, QString::fromUtf8(e.what()));
  }
}
