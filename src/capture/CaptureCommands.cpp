// The frame's capture commands: active window, whole desktop, picked window.
#include <QApplication>
#include <chrono>
#include <thread>

#include "capture/DesktopUnit.h"
#include "capture/ScreenGrab.h"
#include "shell/MainUnit.h"

void TMainForm::ConnectCaptureCommands() {
  On(MenuCaptActive, &TMainForm::MenuCaptActiveClick);
  On(BtnCaptActive, &TMainForm::MenuCaptActiveClick);
  On(MenuCaptDesktop, &TMainForm::MenuCaptDesktopClick);
  On(BtnCaptDesktop, &TMainForm::MenuCaptDesktopClick);
  On(MenuCaptSelect, &TMainForm::MenuCaptSelectClick);
  On(BtnCaptSelect, &TMainForm::MenuCaptSelectClick);
}

void TMainForm::MinimizeApplication() { setWindowState(windowState() | Qt::WindowMinimized); }

void TMainForm::RestoreApplication() {
  if (isMinimized() || !isVisible()) {
    setWindowState(stateBeforeMinimize_);
    show();
  }
  raise();
  activateWindow();
}

void TMainForm::CaptureWithGrabber(bool activeWindow) {
  ScreenGrab1.SetActiveWindow(activeWindow);
  MinimizeApplication();
  // Let the window manager take the frame off the screen and give the focus back,
  // then wait as the capture always has, so the screen has repainted without us.
  QApplication::processEvents();
  desktop_.Sync();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  const quorv::TBitmap grabbed = ScreenGrab1.Capture();
  NewChildForm(grabbed);
  RestoreApplication();
}

void TMainForm::MenuCaptActiveClick() { CaptureWithGrabber(true); }
void TMainForm::MenuCaptDesktopClick() { CaptureWithGrabber(false); }

void TMainForm::MenuCaptSelectClick() {
  quorv::DeskTop->SetCapMode(0);
  quorv::DeskTop->resize(0, 0);
  quorv::DeskTop->show();
}

void TMainForm::CaptureWindow(quorv::WindowId wnd) {
  if (const auto grabbed = quorv::CaptureWindowBitmap(desktop_, wnd)) NewChildForm(*grabbed);
}
