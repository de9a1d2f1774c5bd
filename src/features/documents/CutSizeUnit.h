// TCutSize: the small dialog that asks for the width and height of a fixed-size cut.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class TSpinEdit;

class TCutSize : public QDialog {
  Q_OBJECT
 public:
  explicit TCutSize(QWidget* owner);

  QLabel* Label1 = nullptr;
  TSpinEdit* XValue = nullptr;
  QLabel* Label2 = nullptr;
  TSpinEdit* YValue = nullptr;
  QPushButton* Button1 = nullptr;  // "&OK"
  QPushButton* Button2 = nullptr;  // "中止(&C)", the default button

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
};
