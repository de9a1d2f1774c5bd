// The help command and the About box.
#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

#include "GuiTestSupport.h"
#include "ImageWindowTestSupport.h"
#include "UrlRecorder.h"
#include "controls/URLLink.h"
#include "help/AboutUnit.h"
#include "help/ChmHelp.h"
#include "shell/MainUnit.h"

class HelpAboutTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    frame = std::make_unique<testimg::Frame>();
    form = frame->form.get();
    prompter = std::make_unique<ScriptedPrompter>();
  }
  void cleanup() {
    QCOMPARE(prompter->unexpected, 0);
    prompter.reset();
    frame.reset();
  }

  void helpFileNamedAfterExecutable_data();
  void helpFileNamedAfterExecutable();
  void contentsOpensHelpFileBesideExecutable();
  void pagesCoverEveryCommand();
  void aboutBox();
  void versionOfTheProgram();

 private:
  std::unique_ptr<testimg::Frame> frame;
  TMainForm* form = nullptr;
  std::unique_ptr<ScriptedPrompter> prompter;
};

void HelpAboutTest::helpFileNamedAfterExecutable_data() {
  QTest::addColumn<QString>("executable");
  QTest::addColumn<QString>("help");
  QTest::newRow("no extension") << "/opt/q/quorvmini"
                                << "/opt/q/quorvmini.chm";
  QTest::newRow("extension replaced") << "/opt/q/Quorvmini.exe"
                                      << "/opt/q/Quorvmini.chm";
  QTest::newRow("last extension only") << "/opt/q/my.app.bin"
                                       << "/opt/q/my.app.chm";
  QTest::newRow("dot in a folder") << "/opt/q.d/quorvmini"
                                   << "/opt/q.d/quorvmini.chm";
  QTest::newRow("another name") << "/usr/bin/capture"
                                << "/usr/bin/capture.chm";
}

void HelpAboutTest::helpFileNamedAfterExecutable() {
  QFETCH(QString, executable);
  QFETCH(QString, help);
  QCOMPARE(HelpFileOf(executable), help);
}

void HelpAboutTest::contentsOpensHelpFileBesideExecutable() {
  UrlRecorder recorder({"file"});
  const QString help = HelpFileOf(QCoreApplication::applicationFilePath());
  QFile::remove(help);
  FindAction(*form, "MenuHContents")->trigger();
  QVERIFY(recorder.opened.isEmpty());  // missing: nothing, and no message

  QFile f(help);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.close();
  FindAction(*form, "MenuHContents")->trigger();
  QFile::remove(help);
  QCOMPARE(recorder.opened, QList<QUrl>{QUrl::fromLocalFile(help)});
  QVERIFY(prompter->messages.isEmpty());
}

// Every caption of the menu bar (without its accelerator and dots) appears in the pages.
void HelpAboutTest::pagesCoverEveryCommand() {
  QString pages;
  for (const QFileInfo& page : QDir(QUORV_HELP_PAGES).entryInfoList({"*.html"})) {
    QFile f(page.filePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    pages += QString::fromUtf8(f.readAll());
  }
  QStringList missing;
  std::function<void(const QMenu*)> visit = [&](const QMenu* menu) {
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) continue;
      QString caption = a->text();
      caption.remove(QRegularExpression("\\(&.\\)|&|\\.\\.\\.$"));
      if (!pages.contains(caption)) missing << caption;
      if (a->menu()) visit(a->menu());
    }
  };
  int menus = 0;
  for (QAction* top : form->menuBar()->actions()) {
    visit(top->menu());
    ++menus;
  }
  QCOMPARE(menus, 6);
  QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
}

void HelpAboutTest::aboutBox() {
  bool ran = false;
  prompter->modalAnswers.push_back([&](QDialog& d) {
    ran = true;
    auto& about = dynamic_cast<TAbout&>(d);
    [&] {
      QCOMPARE(about.size(), QSize(251, 134));
      QVERIFY(about.windowFlags() & Qt::WindowStaysOnTopHint);
      QCOMPARE(about.parentWidget(), static_cast<QWidget*>(form));
      QCOMPARE(about.Label1->text(), QString("Quorvane Lite"));
      // This test program carries the program's version block.
      QCOMPARE(about.Version->text(), QString("Version 1.0.0.0"));
      QCOMPARE(about.Image1->pixmap().size(), QSize(32, 32));
      QCOMPARE(about.URLLink1->URLType(), tpMAIL);
      QCOMPARE(about.URLLink1->Link(), QString("support@quorvane.example.org"));
      QCOMPARE(about.URLLink1->text(), QString("mailto:support@quorvane.example.org"));
      QCOMPARE(about.URLLink1->pos(), QPoint(44, 77));
      QVERIFY(about.URLLink1->width() >= 160);
      QCOMPARE(about.Button1->text(), QString("&OK"));
      QVERIFY(about.Button1->isDefault());
    }();
    QTest::mouseClick(about.Button1, Qt::LeftButton);
    [&] { QVERIFY(!about.isVisible()); }();
    return about.result();
  });
  FindAction(*form, "MenuHAbout")->trigger();
  QVERIFY(ran);
}

void HelpAboutTest::versionOfTheProgram() {
  QCOMPARE(QString::fromStdString(quorv::GetFileVersionText(QUORV_PROGRAM)), QString("1.0.0.0"));
}

QTEST_MAIN(HelpAboutTest)
#include "HelpAboutTest.moc"
