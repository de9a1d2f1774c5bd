#include "features/capture/CaptureCommands.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QWidget>
#include <chrono>
#include <thread>

#include "features/capture/DesktopUnit.h"
#include "ui/overlay/RegionOverlay.h"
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

void TCaptureCommands::HideApplication() {
  QWidget* w = frame_.Window();
  quorv::DesktopServices& desktop = frame_.Desktop();
  const quorv::WindowId id = w->winId();
  // Where the window manager's title bar lies: it stays on the screen a moment longer
  // than the window it belongs to.
  const quorv::TRect outer = desktop.WindowRect(id);
  const quorv::TPoint titleBar{outer.left + outer.Width() / 2, outer.top + 1};
  const bool shown = w->isVisible() && desktop.IsVisible(id);
  // Hidden rather than minimised: a window manager animates minimising (a shrinking
  // title bar drawn for a moment after the window is gone), never hiding.
  w->hide();
  // The frame is off the screen once the window system shows neither it nor its title
  // bar (iconified and hidden windows are unmapped, frame and all). A window manager
  // that keeps it mapped gets as long as the old wait.
  QElapsedTimer waited;
  waited.start();
  do {
    QApplication::processEvents();
    desktop.Sync();
    if (!shown || (!desktop.IsVisible(id) && desktop.WindowFromPoint(titleBar) != id)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (waited.elapsed() < 1000);
  QApplication::processEvents();
}

void TCaptureCommands::MenuCaptRegionClick() {
  HideApplication();
  std::optional<TRegionCapture> got;
  try {
    got = SelectRegion(frame_.Desktop());
  } catch (...) {
    frame_.RestoreApplication();
    throw;
  }
  if (got) {
    LastRegion = got->rect;
    frame_.OpenCapture(got->picture);
  }
  frame_.RestoreApplication();
  frame_.UpdateCommands();
}

void TCaptureCommands::MenuCaptLastRegionClick() {
  if (!LastRegion) return;
  HideApplication();
  quorv::TBitmap grabbed;
  try {
    grabbed = frame_.Desktop().GrabScreen(*LastRegion);
  } catch (...) {
    frame_.RestoreApplication();
    throw;
  }
  frame_.OpenCapture(grabbed);
  frame_.RestoreApplication();
}
