/*
 * Lays out the About box at fixed pixel positions in the constructor and fills in the version when
 * the box is shown. The link is measured first, because its width decides the width of the box,
 * which in turn places the button.
 */
#include "features/help/AboutUnit.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "ui/controls/URLLink.h"
#include "ui/seams/CommandPictures.h"
#include "ui/seams/Dialogs.h"

namespace {

// Works on a copy of the base font, so weight and style carry over and only family and size
// change.
QFont TahomaFont(const QFont& base, int pixels) {
  QFont f = base;
  f.setFamily("Tahoma");
  f.setPixelSize(pixels);
  return f;
}

}  // namespace

TAbout::TAbout(QWidget* parent) : QDialog(parent) {
  setObjectName("About");
  setWindowTitle("Quorvminiについて");
  // setWindowFlags replaces the whole set, so Qt::Dialog has to be named again to keep this a
  // dialog.
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                 Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // Set before the children are made; those without a font of their own inherit it.
  setFont(TahomaFont(font(), 11));

  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setPixmap(ProgramIcon().pixmap(32, 32));
  Image1->setGeometry(16, 16, 32, 32);
  Label1 = new QLabel("Quorvane Lite", this);
  Label1->setObjectName("Label1");
  Label1->setFont(TahomaFont(font(), 13));
  Label1->move(60, 16);
  Version = new QLabel("Version", this);
  Version->setObjectName("Version");
  Version->setFont(TahomaFont(font(), 13));
  Version->setGeometry(120, 36, 125, 18);
  Label2 = new QLabel("画面のキャプチャと手軽な画像編集", this);
  Label2->setObjectName("Label2");
  Label2->move(37, 58);
  URLLink1 = new TURLLink(this);
  URLLink1->setObjectName("URLLink1");
  URLLink1->SetURLType(tpMAIL);
  URLLink1->SetLink(kContactAddress);
  URLLink1->setText(QString("mailto:") + kContactAddress);
  URLLink1->SetHintFormFont(TahomaFont(font(), 11));
  // At least the designed 160 pixels, and wide enough for the whole caption; the box
  // grows with it and keeps its button centred.
  URLLink1->setGeometry(44, 77, std::max(160, URLLink1->sizeHint().width()),
                        std::max(13, URLLink1->sizeHint().height()));
  // right() is the last pixel inside the link, hence the + 1; 16 is the margin. A link 160 wide
  // needs 44 + 160 + 16 = 220, so 251 stays, while one 240 wide gives 300.
  const int width = std::max(251, URLLink1->geometry().right() + 1 + 16);
  setFixedSize(width, 134);
  Button1 = new QPushButton("&OK", this);
  Button1->setObjectName("Button1");
  Button1->setGeometry((width - 75) / 2, 103, 75, 25);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

void TAbout::showEvent(QShowEvent* event) {
  // Runs before the base handler, so the label already holds the number by then.
  Guarded(this, [this] { FormShow(); });
  QDialog::showEvent(event);
}

void TAbout::FormShow() {
  // The version is read from the running executable's own file at each show.
  const std::string version =
      quorv::GetFileVersionText(QCoreApplication::applicationFilePath().toStdString());
  Version->setText("Version " + QString::fromStdString(version));
}
