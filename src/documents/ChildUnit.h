// TChildForm: one open image, shown 1:1 in a scrolling image control inside an MDI
// child window of the frame.
#pragma once

#include <QMdiSubWindow>
#include <QString>

#include "documents/ImageControl.h"
#include "platform/graphics/Bitmap.h"

class QScrollArea;

class TChildForm : public QMdiSubWindow {
  Q_OBJECT
 public:
  explicit TChildForm(QWidget* parent = nullptr);

  // Gives the image control the bitmap's width and height (the picture shows 1:1).
  void FitImageToBitmap();
  // The window became the active image window.
  void FormActivate();
  // The caption begins with "新規": the image has no file yet.
  bool IsUntitled() const;
  // Asked before the window closes; false keeps it open.
  bool FormCloseQuery();

  QScrollArea* ScrollBox1 = nullptr;
  TImageControl* Image1 = nullptr;

  quorv::TBitmap UndoBmp;
  bool CMode = false;
  bool CSStart = false;
  bool Mosaic = false;
  int MosaicKind = 0;
  QString FileName;
  bool Cutting = false;
  bool CutStart = false;
  int SX = 0, SY = 0;
  int OX = 0, OY = 0;
  int CX = 0, CY = 0;
  bool ForceClose = false;
  bool CanUndo = false;
  bool Modified = true;

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void PlaceImage1();
  QWidget* imageHost_ = nullptr;
};

// The caption prefix of images that have no file yet.
inline const QString kUntitledPrefix = QStringLiteral("新規");
