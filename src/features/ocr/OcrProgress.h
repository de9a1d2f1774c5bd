// TOcrProgress: one reading of a picture on a thread of its own, shown as a small
// progress window with 「中止」 over the image window it reads. It belongs to that
// window: when the window closes or is deleted, the reading is stopped (the cancel flag,
// then the thread is joined) before anything of it goes; nothing arrives afterwards.
#pragma once

#include <QDialog>
#include <atomic>
#include <functional>
#include <thread>

#include "core/ocr/TextRecognition.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TChildForm;

class TOcrProgress : public QDialog {
  Q_OBJECT
 public:
  using TDone = std::function<void(const quorv::TOcrResult&)>;

  // Starts reading picture. done is called in the UI thread with the result, unless the
  // reading was cancelled (「中止」) or the window closed first; this object deletes
  // itself after. The progress window shows once the reading takes a moment.
  TOcrProgress(TChildForm& window, quorv::TBitmap picture, quorv::TOcrOptions options, TDone done);
  ~TOcrProgress() override;

  // The reading running on window, if any.
  static TOcrProgress* Of(const TChildForm& window);

  // 「中止」 (also the window's Esc): the reading stops soon; what it gives is dropped.
  void BtnCancelClick();

  QLabel* Label1;
  QProgressBar* ProgressBar1;
  QPushButton* BtnCancel;

 protected:
  void reject() override { BtnCancelClick(); }

 private:
  void Ended(const quorv::TOcrResult& result);

  TDone done_;
  std::atomic<bool> cancel_{false};
  std::atomic<int> percent_{0};
  QTimer* poll_ = nullptr;
  int ticks_ = 0;
  QMetaObject::Connection closing_;
  std::thread thread_;
};
