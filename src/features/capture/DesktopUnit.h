// TDeskTop: the window picker's form. Hidden and without any visible area, it
// owns the poll timer and the hook library while the user points at a window
// (see PickerPoll.h for the poll itself).
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "core/capture/PickerPoll.h"

namespace quorv {

class TDeskTop : public QWidget, private TPickerHost {
  Q_OBJECT

 public:
  explicit TDeskTop(DesktopServices& desktop, QWidget* parent = nullptr);
  ~TDeskTop() override;

  int CapMode() const { return poll_.CapMode; }
  void SetCapMode(int mode) { poll_.CapMode = mode; }
  // The window a left click captured; 0 after a cancel.
  WindowId WndHdl() const { return poll_.WndHdl; }
  bool Picking() const { return Timer1.isActive(); }

  // The frame's CaptureWindow, called with the picked window (0: none).
  std::function<void(WindowId)> onCaptureWindow;
  // Shows a warning message box with one OK button.
  std::function<void(const QString& text)> onWarning;
  // Shows an error that ended picking (the screen could not be read, ...).
  std::function<void(const QString& text)> onError;
  // Makes the application's window active and brings it to the foreground.
  std::function<void()> onActivateApplication;
  // The hook library; HookLibraryOf the executable's folder unless set.
  QString HookPath;

  QTimer Timer1;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormShow();
  void Timer1Timer();
  void FormCloseQuery();

  void StopTimer() override;
  void ProcessMessages() override;
  void CaptureWindow(WindowId wnd) override;
  void ReleaseHook() override;
  void RestoreCursor() override;
  void ActivateApplication() override;
  void ClosePicker() override;

  using THookInit = void (*)(int, int);
  TPickerPoll poll_;
  void* HookLib = nullptr;
  THookInit HookInitProc = nullptr;
};

// The picker's hook library for a program in programFolder: quorvhook.so beside it
// (a build folder), else ../lib/quorvmini/quorvhook.so where that exists (installed).
QString HookLibraryOf(const QString& programFolder);

}  // namespace quorv
