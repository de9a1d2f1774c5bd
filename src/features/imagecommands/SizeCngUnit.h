// TSizeChange: the resize dialog. It links a scale in percent with a target width
// and height, previews the size live in the image window it was opened for, and
// replaces that window's image with a resampled copy or opens the copy in a new
// window.
#pragma once

#include <QDialog>
#include <QPointer>
#include <cstdint>

#include "core/bitmap/Bitmap.h"

class QLabel;
class QPushButton;
class TChildForm;
class TFrame;
class TSpinEdit;

class TSizeChange : public QDialog {
  Q_OBJECT
 public:
  // Results of the two buttons that close the dialog after doing their work.
  static constexpr int mrOk = 1;   // "置換(&O)"
  static constexpr int mrYes = 6;  // "コピー(&Y)"

  // The dialog works on the frame's active image window when it is shown.
  TSizeChange(QWidget* owner, TFrame& frame);

  // The image window the dialog works on: the active one when it was shown.
  QPointer<TChildForm> TargetForm;

  int32_t OrgWidth = 0;
  int32_t OrgHeight = 0;

  QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
  TSpinEdit *PictScale = nullptr, *PictWidth = nullptr, *PictHeight = nullptr;
  QPushButton *BtnCopyNew = nullptr, *BtnOverwrite = nullptr, *BtnCancel = nullptr;

  // Every way of closing ends here; the preview ends unless the image was replaced.
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  void PictScaleChange();
  void PictWidthChange();
  void PictHeightChange();
  // After the width or height changed by the ratio r to the image's: the other of
  // the two (whose original is otherOrg) and the scale follow.
  void FollowRatio(double r, TSpinEdit* other, int32_t otherOrg);
  void PreviewSize();
  void BtnOverwriteClick();
  void BtnCopyNewClick();
  // Bmp resampled to the size in the fields.
  quorv::TBitmap Resampled();
  // Gives the target's image control back the image's own size.
  void EndPreview();

  TFrame& frame_;
  quorv::TBitmap Bmp;
  bool replaced_ = false;
};
