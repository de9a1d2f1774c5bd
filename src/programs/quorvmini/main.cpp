// Program entry: the application object and the frame.
#include <QApplication>
#include <QMessageBox>
#include <exception>
#include <memory>

#include "platform/portal/PortalDesktop.h"
#include "shell/Application.h"
#include "shell/GlobalShortcuts.h"
#include "shell/MainUnit.h"
#include "shell/QtJapanese.h"

int main(int argc, char** argv) {
  // The program stands on X11 (Wayland desktops run it through Xwayland, and its
  // captures go through the desktop's screenshot portal).
  qputenv("QT_QPA_PLATFORM", "xcb");
  TApplication app(argc, argv);
  QApplication::setApplicationName("Quorvane Lite");
  InstallQtJapanese(app);
  std::unique_ptr<quorv::X11Desktop> desktop;
  try {
    desktop = quorv::SessionDesktop();
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, "Quorvane Lite", QString::fromUtf8(e.what()));
    return 1;
  }
  // On Wayland the X key grabs only see keys while the program has the focus.
  const auto globalShortcuts = OpenGlobalShortcuts(QDBusConnection::sessionBus());
  TMainForm form(*desktop, globalShortcuts.get());
  form.show();
  return QApplication::exec();
}
