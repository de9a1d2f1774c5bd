// TAbout: the About box with the program's icon, name, version and contact link.
#pragma once

#include <QDialog>

#include "core/version/FileVersion.h"

class QLabel;
class QPushButton;
class TURLLink;

// The contact address the About box links to (one of the program's own).
inline constexpr const char* kContactAddress = "support@quorvane.example.org";

class TAbout : public QDialog {
  Q_OBJECT
 public:
  explicit TAbout(QWidget* parent = nullptr);

  QLabel *Image1, *Label1, *Version, *Label2;
  TURLLink* URLLink1;
  QPushButton* Button1;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
};
