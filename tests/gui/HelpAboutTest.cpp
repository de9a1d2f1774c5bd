// The help command and the About box.
#include <QAction>
#include <QDesktopServices>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "GuiTestSupport.h"
#include "ImageWindowTestSupport.h"
#include "UrlRecorder.h"
#include "features/capture/DesktopUnit.h"
#include "features/help/AboutUnit.h"
#include "features/help/ChmHelp.h"
#include "shell/MainUnit.h"
#include "ui/controls/URLLink.h"

// Checks where the help file is looked for, what the help command opens or says, whether the help
// pages mention the menu commands, and what the About box shows. The path and fallback tests call
// the help functions on temporary folders, while the command tests trigger menu actions on a live
// form. There a recorder catches the addresses that would be opened, and the scripted prompter
// answers the message boxes and operates the About box. The contents test creates and removes
// files beside the test program itself, because the command derives its paths from the running
// executable.
class HelpAboutTest : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    frame = std::make_unique<testimg::Frame>();
    // A borrowed pointer: the frame owns the form, so it is valid only until cleanup resets the
    // frame.
    form = frame->form.get();
    prompter = std::make_unique<ScriptedPrompter>();
  }
  void cleanup() {
    QCOMPARE(prompter->unexpected, 0);
    // The prompter goes first, so the previous one is back in place before the form is destroyed.
    prompter.reset();
    frame.reset();
  }

  void helpFileNamedAfterExecutable_data();
  void helpFileNamedAfterExecutable();
  void helpFileFoundBesideOrInstalled();
  void helpTargetFallsBackToHtml_data();
  void helpTargetFallsBackToHtml();
  void contentsOpensHelpOrSaysWhy();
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
  // Only the part after the last dot is replaced: my.app.bin gives my.app.chm, not my.chm.
  QTest::newRow("last extension only") << "/opt/q/my.app.bin"
                                       << "/opt/q/my.app.chm";
  // The dot must be sought in the file name only. Cutting at the last dot of the whole path would
  // give /opt/q.chm.
  QTest::newRow("dot in a folder") << "/opt/q.d/quorvmini"
                                   << "/opt/q.d/quorvmini.chm";
  // The name follows the executable, so a renamed program looks for a help file of its new name.
  QTest::newRow("another name") << "/usr/bin/capture"
                                << "/usr/bin/capture.chm";
}

void HelpAboutTest::helpFileNamedAfterExecutable() {
  QFETCH(QString, executable);
  QFETCH(QString, help);
  QCOMPARE(HelpFileOf(executable), help);
}

namespace {

// Makes an empty file along with any missing folders. That is enough here because the lookups ask
// whether a file exists and the tests never have it displayed.
void Touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
}

}  // namespace

// An installed program finds its help under share/ and its hook library under lib/,
// a built one both beside itself.
void HelpAboutTest::helpFileFoundBesideOrInstalled() {
  QTemporaryDir dir;
  // The executable is never created; only its path is used.
  const QString exe = dir.filePath("usr/bin/quorvmini");
  const QString installed = dir.filePath("usr/share/quorvmini/quorvmini.chm");
  // With neither file present the path beside the program is still returned, never an empty one,
  // so a message can name it.
  QCOMPARE(FindHelpFile(exe), dir.filePath("usr/bin/quorvmini.chm"));  // neither: beside
  Touch(installed);
  QCOMPARE(FindHelpFile(exe), installed);
  Touch(dir.filePath("usr/bin/quorvmini.chm"));
  // Both files exist now, and the one beside the program wins over the installed one.
  QCOMPARE(FindHelpFile(exe), dir.filePath("usr/bin/quorvmini.chm"));
  // Worked out from the path alone: no page has been created in this folder.
  QCOMPARE(HtmlStartPageOf(installed),
           dir.filePath("usr/share/quorvmini/quorvmini-help/index.html"));
}

void HelpAboutTest::helpTargetFallsBackToHtml_data() {
  QTest::addColumn<bool>("chm");
  QTest::addColumn<bool>("html");
  QTest::addColumn<bool>("viewer");
  // The opened column is relative to the temporary folder; an empty string means that there is
  // nothing to open.
  QTest::addColumn<QString>("opened");
  QTest::newRow("viewer and file") << true << true << true << "quorvmini.chm";
  QTest::newRow("no viewer") << true << true << false << "quorvmini-help/index.html";
  QTest::newRow("no file") << false << true << true << "quorvmini-help/index.html";
  // A help file that no program can show counts for nothing once the pages are missing too.
  QTest::newRow("no viewer, no pages") << true << false << false << "";
  QTest::newRow("nothing") << false << false << true << "";
}

void HelpAboutTest::helpTargetFallsBackToHtml() {
  QFETCH(bool, chm);
  QFETCH(bool, html);
  QFETCH(bool, viewer);
  QFETCH(QString, opened);
  QTemporaryDir dir;
  const QString help = dir.filePath("quorvmini.chm");
  if (chm) Touch(help);
  if (html) Touch(HtmlStartPageOf(help));
  // Whether there is a viewer is passed in, so the rows do not depend on what is installed on the
  // machine.
  const QUrl target = HelpTarget(help, viewer);
  // The empty case needs its own branch, because filePath with an empty name would give the folder
  // itself.
  QCOMPARE(target, opened.isEmpty() ? QUrl() : QUrl::fromLocalFile(dir.filePath(opened)));
}

// The desktop as xdg-mime describes it: a program only for the given MIME type (none
// when empty), and no other browser on the PATH.
class FakeDesktop {
 public:
  // Keeps the old environment, then puts a shell script named xdg-mime on the PATH. In a call such
  // as "xdg-mime query default text/html" the third argument is the type, and the script prints
  // viewer.desktop only if that equals opens.
  explicit FakeDesktop(const QString& opens)
      : path_(qgetenv("PATH")), browser_(qgetenv("BROWSER")) {
    QFile script(dir_.filePath("xdg-mime"));
    script.open(QIODevice::WriteOnly);
    script.write(
        ("#!/bin/sh\n[ \"$3\" = \"" + opens + "\" ] && echo viewer.desktop\nexit 0\n").toUtf8());
    // Closed before use: this flushes the text, and Linux refuses to run a file that is still open
    // for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    // The PATH is replaced, not extended, so no real browser can be found. The script still runs,
    // since /bin/sh is an absolute path and its commands are built into the shell.
    qputenv("PATH", dir_.path().toUtf8());
    qunsetenv("BROWSER");
  }
  ~FakeDesktop() {
    qputenv("PATH", path_);
    // An unset BROWSER was saved as an empty array and stays unset.
    if (!browser_.isEmpty()) qputenv("BROWSER", browser_);
  }

 private:
  // Removed only after the destructor's body has run, when the PATH no longer points into it.
  QTemporaryDir dir_;
  QByteArray path_, browser_;
};

// Without a help file or pages the command says so; with the pages alone it opens
// them in the browser, and where there is no browser either it says so.
void HelpAboutTest::contentsOpensHelpOrSaysWhy() {
  UrlRecorder recorder({"file"});
  // The same functions the command relies on, applied to this test program, give the places it
  // will look in.
  const QString help = HelpFileOf(QCoreApplication::applicationFilePath());
  const QString page = HtmlStartPageOf(help);
  // Leftovers of an earlier run would change the first case, so both the file and the pages are
  // cleared.
  QFile::remove(help);
  QDir(QFileInfo(page).path()).removeRecursively();
  // One answer for the first run and one for the last; the two runs between them must not ask
  // anything.
  prompter->messageAnswers = {QMessageBox::Ok, QMessageBox::Ok};
  FindAction(*form, "MenuHContents")->trigger();
  QVERIFY(recorder.opened.isEmpty());
  QCOMPARE(prompter->messages.size(), 1);
  QVERIFY(prompter->messages[0].text.contains(help));

  Touch(page);
  {
    // Lives only for this one trigger, so the real environment is back before the checks.
    FakeDesktop browser("text/html");
    FindAction(*form, "MenuHContents")->trigger();
  }
  QCOMPARE(recorder.opened, QList<QUrl>{QUrl::fromLocalFile(page)});
  QCOMPARE(prompter->messages.size(), 1);

  Touch(help);
  {
    // The pages are still there but no browser is, so the help file has to be chosen.
    FakeDesktop chmViewerOnly("application/vnd.ms-htmlhelp");
    FindAction(*form, "MenuHContents")->trigger();
  }
  QCOMPARE(recorder.opened.size(), 2);
  QCOMPARE(recorder.opened.back(), QUrl::fromLocalFile(help));
  // Leaves the pages alone, for the case where nothing can show them.
  QFile::remove(help);
  {
    FakeDesktop nothing("");
    FindAction(*form, "MenuHContents")->trigger();
  }
  // Removed before the last checks, because a failing check returns at once and would leave the
  // pages beside the program.
  QDir(QFileInfo(page).path()).removeRecursively();
  QCOMPARE(recorder.opened.size(), 2);
  QCOMPARE(prompter->messages.size(), 2);
  QCOMPARE(prompter->messages[1].text, "ヘルプ " + page + " を開くプログラムがありません。");
}

// Every caption of the menu bar (without its accelerator and dots) appears in the pages.
void HelpAboutTest::pagesCoverEveryCommand() {
  QString pages;
  for (const QFileInfo& page : QDir(QUORV_HELP_PAGES).entryInfoList({"*.html"})) {
    QFile f(page.filePath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Characters outside the help file's code page are written as references.
    pages += QString::fromUtf8(f.readAll()).replace("&#x2715;", "✕");
  }
  QStringList missing;
  // A std::function and not auto, because the lambda calls itself by name for submenus.
  std::function<void(const QMenu*)> visit = [&](const QMenu* menu) {
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) continue;
      QString caption = a->text();
      // Strips an accelerator in brackets, a bare ampersand and dots at the end: "開く(&O)..."
      // becomes "開く".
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
  // Without this count an empty menu bar would pass, having nothing to miss.
  QCOMPARE(menus, 7);
  QVERIFY2(missing.isEmpty(), qPrintable(missing.join(", ")));
}

void HelpAboutTest::aboutBox() {
  // The checks sit in the callback, so a command that never showed the box would pass them all
  // unnoticed. This flag catches that.
  bool ran = false;
  prompter->modalAnswers.push_back([&](QDialog& d) {
    ran = true;
    // A cast to a reference throws when another dialog is shown, so the checks never run on the
    // wrong one.
    auto& about = dynamic_cast<TAbout&>(d);
    // The check macros leave a failing function with a plain return, which the outer lambda cannot
    // do because it returns an int. In this inner one they end just the checks, and the click
    // below still closes the box.
    [&] {
      QCOMPARE(about.height(), 134);
      // A lower bound and not an exact width, as the text's width depends on the font.
      QVERIFY(about.width() >= 251);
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
      // The whole address shows, inside the box.
      QVERIFY(about.URLLink1->width() >=
              about.URLLink1->fontMetrics().horizontalAdvance(about.URLLink1->text()));
      QVERIFY(about.rect().contains(about.URLLink1->geometry()));
      QVERIFY(about.rect().contains(about.Button1->geometry()));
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

// Reads the version from the program's own file, whereas the About test sees the one built into
// this test program.
void HelpAboutTest::versionOfTheProgram() {
  QCOMPARE(QString::fromStdString(quorv::GetFileVersionText(QUORV_PROGRAM)), QString("1.0.0.0"));
}

QTEST_MAIN(HelpAboutTest)
#include "HelpAboutTest.moc"
