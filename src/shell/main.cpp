// Program entry: the application object, the frame, the hidden window picker.
#include <QApplication>
#include <QMessageBox>
#include <exception>
#include <memory>

#include "capture/DesktopUnit.h"
#include "platform/desktop/x11/X11Desktop.h"
#include "shell/Dialogs.h"
#include "shell/MainUnit.h"
#include "shell/QtJapanese.h"

// The order of the steps matters. The platform variable must be set before the QApplication, which
// picks its platform plugin while it is constructed, and the application must exist before the
// message box of a failed desktop start can show.
int main(int argc, char** argv) {
  // The program stands on X11 (Wayland desktops run it through XWayland).
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  QApplication::setApplicationName("Quorvane Lite");
  InstallQtJapanese(app);
  std::unique_ptr<quorv::X11Desktop> desktop;
  try {
    desktop = std::make_unique<quorv::X11Desktop>();
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, "Quorvane Lite", QString::fromUtf8(e.what()));
    return 1;
  }
  // The form and the picker both hold on to the desktop, so it is declared before them and
  // destroyed after them.
  TMainForm form(*desktop);
  form.show();

  quorv::TDeskTop picker(*desktop);
  quorv::DeskTop = &picker;
  picker.onCaptureWindow = [&form](quorv::WindowId w) {
    form.Guarded([&] { form.CaptureWindow(w); });
  };
  picker.onWarning = [&form](const QString& text) {
    MessageDlg(&form, text, QMessageBox::Warning, QMessageBox::Ok);
  };
  picker.onActivateApplication = [&form] {
    if (!form.isVisible()) return;
    form.raise();
    form.activateWindow();
  };
  const int rc = QApplication::exec();
  // The global pointer refers to a local object, so it is cleared before the picker is destroyed
  // on return.
  quorv::DeskTop = nullptr;
  return rc;
}
