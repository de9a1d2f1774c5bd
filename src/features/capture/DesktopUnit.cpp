/*
 * Runs the window picker as a widget that is shown without appearing on the screen. Showing it
 * resets poll_, loads the optional hook library and starts a timer whose ticks go to poll_.
 * Results and messages leave through callbacks; without them, messages fall back to message boxes
 * and a picked window is dropped. Closing cleans up poll_, and the destructor releases a hook that
 * is still set.
 */
#include "features/capture/DesktopUnit.h"

#include <dlfcn.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QShowEvent>
#include <exception>

namespace quorv {

TDeskTop::TDeskTop(DesktopServices& desktop, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), poll_(desktop, *this) {
  setWindowTitle(QStringLiteral("DeskTop"));
  // Shown without any area: the form exists for its timer, never on the screen.
  setAttribute(Qt::WA_DontShowOnScreen);
  setAttribute(Qt::WA_QuitOnClose, false);
  HookPath = HookLibraryOf(QCoreApplication::applicationDirPath());
  connect(&Timer1, &QTimer::timeout, this, &TDeskTop::Timer1Timer);
}

TDeskTop::~TDeskTop() { ReleaseHook(); }

QString HookLibraryOf(const QString& programFolder) {
  const QString beside = programFolder + QStringLiteral("/quorvhook.so");
  const QString installed =
      QDir::cleanPath(programFolder + QStringLiteral("/../lib/quorvmini/quorvhook.so"));
  // The copy beside the program wins. With neither present the answer is still the path beside it;
  // dlopen then fails and picking goes on without the hook.
  return !QFileInfo::exists(beside) && QFileInfo::exists(installed) ? installed : beside;
}

void TDeskTop::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous shows come from the window system; only the program's own show() starts a new
  // pick.
  if (!event->spontaneous()) FormShow();
}

void TDeskTop::closeEvent(QCloseEvent* event) {
  FormCloseQuery();
  event->accept();
}

// Ends picking; the form may always close.
void TDeskTop::FormCloseQuery() { poll_.CleanUp(); }

void TDeskTop::FormShow() {
  poll_.Reset();
  HookLib = nullptr;
  HookInitProc = nullptr;
  RestoreCursor();
  // A missing library is no error: picking works without it.
  if (void* lib = dlopen(HookPath.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL)) {
    HookLib = lib;
    HookInitProc = reinterpret_cast<THookInit>(dlsym(lib, "HookInit"));
    if (!HookInitProc) {
      const QString text = QStringLiteral("quorvhook.dllを読込めません.");
      if (onWarning)
        onWarning(text);
      else
        QMessageBox::warning(nullptr, QCoreApplication::applicationName(), text, QMessageBox::Ok);
      // Closing from inside the show would disturb it; close right after.
      QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
      return;
    }
    HookInitProc(1, 1);
  }
  Timer1.start(100);
}

// Exceptions are caught here because they must not pass through Qt's event loop.
void TDeskTop::Timer1Timer() {
  try {
    poll_.Timer1Timer();
  } catch (const std::exception& e) {
    // Picking ends before the report, so that no further tick reports it again.
    close();
    const QString text = QString::fromUtf8(e.what());
    if (onError)
      onError(text);
    else
      QMessageBox::critical(nullptr, QCoreApplication::applicationName(), text);
  }
}

void TDeskTop::StopTimer() { Timer1.stop(); }

void TDeskTop::ProcessMessages() { QCoreApplication::processEvents(); }

void TDeskTop::CaptureWindow(WindowId wnd) {
  if (onCaptureWindow) onCaptureWindow(wnd);
}

// HookInitProc(0, 0) runs before dlclose, since its code lies in the library. The pointers are
// then cleared, so a second call does nothing.
void TDeskTop::ReleaseHook() {
  if (!HookInitProc) return;
  HookInitProc(0, 0);
  dlclose(HookLib);
  HookInitProc = nullptr;
  HookLib = nullptr;
}

void TDeskTop::RestoreCursor() {
  while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}

void TDeskTop::ActivateApplication() {
  if (onActivateApplication) onActivateApplication();
}

void TDeskTop::ClosePicker() { close(); }

}  // namespace quorv
