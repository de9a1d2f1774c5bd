// TOcrTextForm: the text read from a picture, in an editable field, with 「コピー」 (the
// field's text, as edited, to the clipboard) and 「閉じる」.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TOcrTextForm : public QDialog {
  Q_OBJECT
 public:
  TOcrTextForm(const QString& text, QWidget* parent = nullptr);

  void BtnCopyClick();

  QPlainTextEdit* Memo1;
  QPushButton* BtnCopy;   // 「コピー」
  QPushButton* BtnClose;  // 「閉じる」
};
