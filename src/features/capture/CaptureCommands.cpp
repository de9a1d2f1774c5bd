#include "features/capture/CaptureCommands.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <chrono>
#include <thread>

#include "features/capture/DesktopUnit.h"
#include "ui/seams/Dialogs.h"
#include "ui/seams/Frame.h"

TCaptureCommands::TCaptureCommands(TFrame& frame)
    : frame_(frame),
      ScreenGrab1(frame.Desktop()),
      DeskTop_(std::make_unique<quorv::TDeskTop>(frame.Desktop())) {
  DeskTop_->onCaptureWindow = [this](quorv::WindowId w) {
    Guarded(frame_.Window(), [&] { CaptureWindow(w); });
  };
  DeskTop_->onWarning = [this](const QString& text) {
    MessageDlg(frame_.Window(), text, QMessageBox::Warning, QMessageBox::Ok);
  };
  DeskTop_->onError = [this](const QString& text) { frame_.ShowError(text); };
  DeskTop_->onActivateApplication = [this] {
    QWidget* w = frame_.Window();
    if (!w->isVisible()) return;
    w->raise();
    w->activateWindow();
  };
}

TCaptureCommands::~TCaptureCommands() = default;

void TCaptureCommands::CaptureWithGrabber(bool activeWindow) {
  ScreenGrab1.SetActiveWindow(activeWindow);
  frame_.MinimizeApplication();
  // Let the window manager take the frame off the screen and give the focus back,
  // then wait as the capture always has, so the screen has repainted without us.
  QApplication::processEvents();
  frame_.Desktop().Sync();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  try {
    frame_.OpenCapture(ScreenGrab1.Capture());
  } catch (...) {
    // A failed grab opens nothing, a failed automatic save keeps its window: either way
    // the frame comes back and the error is shown.
    frame_.RestoreApplication();
    throw;
  }
  frame_.RestoreApplication();
}

void TCaptureCommands::MenuCaptActiveClick() { CaptureWithGrabber(true); }
void TCaptureCommands::MenuCaptDesktopClick() { CaptureWithGrabber(false); }

void TCaptureCommands::MenuCaptSelectClick() {
  // Where windows cannot be found (Wayland), the desktop's own chooser picks the window.
  if (!frame_.Desktop().FindsWindows()) return CaptureWithGrabber(true);
  DeskTop_->SetCapMode(0);
  DeskTop_->resize(0, 0);
  DeskTop_->show();
}

void TCaptureCommands::CaptureWindow(quorv::WindowId wnd) {
  if (const auto grabbed = quorv::CaptureWindowBitmap(frame_.Desktop(), wnd))
    frame_.OpenCapture(*grabbed);
}
