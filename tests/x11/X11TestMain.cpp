// The X11 tests run inside a Qt application on the xcb platform, as the program
// does; run-under-xvfb.sh gives each test a display of its own.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
