/*
 * Stacks the text field above a right-aligned row of two buttons. A click on the copy button reads
 * the field at that moment, so edits made before it reach the clipboard; the other button ends the
 * dialog through accept().
 */
#include "features/ocr/OcrTextForm.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TOcrTextForm::TOcrTextForm(const QString& text, QWidget* parent) : QDialog(parent) {
  setObjectName("OcrTextForm");
  setWindowTitle("文字認識");
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  resize(400, 260);

  Memo1 = new QPlainTextEdit(text, this);
  Memo1->setObjectName("Memo1");
  BtnCopy = new QPushButton("コピー", this);
  BtnCopy->setObjectName("BtnCopy");
  BtnClose = new QPushButton("閉じる", this);
  BtnClose->setObjectName("BtnClose");
  // As the default button it answers Enter unless another button has the focus; inside the text
  // field Enter starts a new line.
  BtnClose->setDefault(true);
  connect(BtnCopy, &QPushButton::clicked, this, &TOcrTextForm::BtnCopyClick);
  connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnCopy);
  buttons->addWidget(BtnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Memo1);
  layout->addLayout(buttons);
}

void TOcrTextForm::BtnCopyClick() { QApplication::clipboard()->setText(Memo1->toPlainText()); }
