// The frame: menus, toolbar, command states, image window numbering, window commands.
#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "GuiTestSupport.h"
#include "core/capture/FakeDesktop.h"
#include "shell/CommandTable.h"
#include "shell/MainUnit.h"
#include "ui/imagewindow/ChildUnit.h"

using quorv::test::FakeDesktop;

namespace {

// The bitmap is sized but no pixel is set here; the tests that use it look at sizes, titles and
// window positions, not at colours.
quorv::TBitmap Picture(int w, int h) { return quorv::TBitmap(w, h, quorv::TPixelFormat::pf24bit); }

// Searches the whole object tree below the frame, so menu items, toolbar buttons and tray items
// are found alike. Gives nullptr when no action has the name, which is why the table-driven tests
// check the result with QVERIFY before they use it.
QAction* Find(TMainForm& f, const char* name) {
  for (QAction* a : f.findChildren<QAction*>(name))
    if (a->objectName() == name) return a;
  return nullptr;
}

// Flattens a menu to one string per entry. A separator becomes "-", so the grouping is compared
// along with the order, and the ampersands stay in, so a changed mnemonic fails too. Hidden items
// are listed as well, because QMenu::actions() returns them.
QStringList Captions(const QMenu* menu) {
  QStringList list;
  for (QAction* a : menu->actions()) list << (a->isSeparator() ? QString("-") : a->text());
  return list;
}

}  // namespace

// Tests the frame from outside, through its actions, menus and image windows, with a fake desktop
// in place of the real one. QTest runs the private slots in the order they are declared and calls
// init() before and cleanup() after each test function and each data row, so no test sees windows,
// marks or command states left by another. The frame starts hidden; tests that need an active
// window call showActive() first.
class MainFormTest : public QObject {
  Q_OBJECT
 private slots:
  // The desktop is made first because the frame is constructed on a reference to it.
  void init() {
    desktop = std::make_unique<FakeDesktop>();
    // Not shown yet: the items keep their designed states until the frame is active.
    form = std::make_unique<TMainForm>(*desktop);
  }
  // Tears down in the reverse order of init(): the frame still refers to the desktop, so it must
  // be gone before the desktop is. QTest calls this after a failed test too.
  void cleanup() {
    form.reset();
    desktop.reset();
  }

  void menuCaptionsAndOrder();
  // QTest pairs a slot with the one of the same name plus _data: the latter fills the table once,
  // then the test runs once for each row with a new frame each time.
  void menuItems_data();
  void menuItems();
  void toolbar_data();
  void toolbar();
  void dropDownMenus();
  void commandTableTriggers();
  void commandStates_data();
  void commandStates();
  void captionsAreNumberedAndNeverReused();
  void hintsGoToStatusPanel();
  void windowCommands();
  void windowsOpenedWhileTheFrameIsHiddenAreCascaded();
  void restoringAsksTheDesktopToBringTheFrameForward();
  void windowMenuListsImageWindows();
  void radioItemsToggleWithinTheirOwnMenu();
  void depthMarksFollowActiveImage();

 private:
  // Stands outside the slots section, so QTest does not take it for a test. Waiting for activation
  // matters because the command states are worked out when the frame becomes active; a check made
  // earlier would see the designed states.
  void showActive() {
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
  }

  // Declared before form: members are destroyed in reverse order, so the desktop outlives the
  // frame even where cleanup() has not run.
  std::unique_ptr<FakeDesktop> desktop;
  std::unique_ptr<TMainForm> form;
};

// Compares complete lists, so an item that is added, dropped, moved or renamed in one of these
// menus fails here. A change to a menu needs the same change in its list, and in
// commandTableTriggers() if the item runs a command.
void MainFormTest::menuCaptionsAndOrder() {
  QStringList top;
  for (QAction* a : form->menuBar()->actions()) top << a->text();
  QCOMPARE(top, QStringList({"ファイル(&F)", "キャプチャ(&C)", "編集(&E)", "注釈(&N)",
                             "オプション(&O)", "ウィンドウ(&W)", "ヘルプ(&H)"}));
  // The argument is the object name of the menu, not its caption; the captions seen by the user
  // are in the list.
  QCOMPARE(
      Captions(FindMenu(*form, "F1")),
      QStringList({"開く(&O)...", "上書き保存(&S)", "名前をつけて保存(&A)...", "-", "終了(&X)"}));
  QCOMPARE(Captions(FindMenu(*form, "C1")),
           QStringList({"アクティブウィンドウ(&A)", "ウィンドウを選択(&S)", "範囲を指定(&R)",
                        "前回の範囲(&L)", "デスクトップ全体(&D)"}));
  // The negative item, "ネガポジ反転(&N)", is in the list although menuItems_data() expects its action
  // MenuNP to be hidden: the list holds what the menu contains, not what it shows.
  QCOMPARE(
      Captions(FindMenu(*form, "E1")),
      QStringList({"元に戻す(&U)", "やり直し(&Y)", "-", "コピー(&C)", "形式を選択してコピー",
                   "貼り付け(&P)", "-", "切り取り(&T)", "サイズ切り取り", "サイズ変更(&S)...",
                   "回転(&R)", "反転(&C)", "増減色(&L)", "モノクロ化(&M)", "範囲をモザイク化(&Z)",
                   "ネガポジ反転(&N)", "-", "外部画像エディタの起動"}));
  QCOMPARE(Captions(FindMenu(*form, "MenuCopyAs")), QStringList({"&Jpeg", "&PNG", "&GIF"}));
  // The sign between the numbers is ✕, not the letter x, and the comparison is exact. The
  // ampersand stands before the first digit, so 1, 2 and 3 are the mnemonics of the fixed sizes.
  QCOMPARE(Captions(FindMenu(*form, "MenuCUtSize")),
           QStringList({"&16✕16", "&24✕24", "&32✕32", "指定(&N)..."}));
  QCOMPARE(Captions(FindMenu(*form, "MenuRotate")), QStringList({"左90度(&L)", "右90度(&R)"}));
  QCOMPARE(Captions(FindMenu(*form, "MenuReverse")), QStringList({"上下反転(&V)", "左右反転(&H)"}));
  QCOMPARE(Captions(FindMenu(*form, "MenuColDepth")), QStringList({"&4bit", "&8bit", "&24bit"}));
  // The third entry belongs to N2B1, which menuItems_data() expects to be hidden; it still takes
  // its place in the list.
  QCOMPARE(Captions(FindMenu(*form, "MenuMono")),
           QStringList({"グレースケール(&G)", "ディザリング(&Z)", "単純2値化(&B)", "&OCR化"}));
  QCOMPARE(Captions(FindMenu(*form, "MenuOCR")),
           QStringList(
               {"濃いめ(&D)", "中間(&M)", "薄め(&L)", "-", "文字認識(&R)", "範囲を文字認識(&A)"}));
  QCOMPARE(Captions(FindMenu(*form, "MenuMozaik")),
           QStringList({"荒くモザイク(&R)", "細かくモザイク(&D)", "ぼかし(&B)", "強くほかし(&S)"}));
  QCOMPARE(Captions(FindMenu(*form, "N1")),
           QStringList({"選択(&S)", "ペン(&P)", "直線(&L)", "矢印(&A)", "四角形(&R)", "楕円(&E)",
                        "蛍光ペン(&M)", "塗りつぶし(&F)", "テキスト(&T)", "番号(&N)", "-",
                        "色(&C)...", "-", "注釈ツールバー(&B)"}));
  QCOMPARE(Captions(FindMenu(*form, "O1")),
           QStringList({"ホットキー(&K)", "タスクトレイ常駐(&T)", "設定(&P)..."}));
  QCOMPARE(Captions(FindMenu(*form, "H2")),
           QStringList({"アクティブウィンドウ(&A)", "デスクトップ全体(&D)", "範囲を指定(&R)"}));
  // No image window is open here, so the menu ends after its five fixed entries.
  // windowMenuListsImageWindows() relies on that number when it looks for the window entries from
  // index 5 on.
  QCOMPARE(
      Captions(FindMenu(*form, "Window1")),
      QStringList({"並べて表示(&T)", "重ねて表示(&C)", "整列(&A)", "-", "フォームを閉じる(&C)"}));
  QCOMPARE(Captions(FindMenu(*form, "H1")), QStringList({"目次(&C)...", "Quorvminiについて(&A)"}));
}

// name, shortcut, has picture, enabled at start, visible
void MainFormTest::menuItems_data() {
  QTest::addColumn<QString>("shortcut");
  QTest::addColumn<bool>("picture");
  QTest::addColumn<bool>("enabled");
  QTest::addColumn<bool>("visible");
  struct Row {
    const char* name;
    const char* shortcut;
    bool picture, enabled, visible;
  };
  // Shortcuts are written as QKeySequence::listToString() gives them: several for one item are
  // joined by "; ", with the primary one first, as for MenuRedo. An empty string means that the
  // item must have no shortcut at all. The enabled column is the state before the frame is first
  // active, not the one commandStates() checks.
  const Row rows[] = {
      {"MenuOpen", "", true, true, true},
      {"MenuSave", "Ctrl+S", true, false, true},
      {"MenuSaveAs", "", true, false, true},
      {"MenuExit", "", true, true, true},
      {"MenuCaptActive", "", true, true, true},
      {"MenuCaptSelect", "", true, true, true},
      {"MenuCaptDesktop", "", true, true, true},
      {"MenuUndo", "Ctrl+Z", true, false, true},
      {"MenuRedo", "Ctrl+Y; Ctrl+Shift+Z", true, false, true},
      {"MenuCopy", "Ctrl+C", true, false, true},
      {"MenuCopyAs", "", false, false, true},
      {"MenuPaste", "Ctrl+V", true, false, true},
      {"MenuCut", "", true, false, true},
      {"MenuCUtSize", "", true, false, true},
      {"MenuResize", "", true, false, true},
      {"MenuRotate", "", true, false, true},
      {"MenuReverse", "", true, false, true},
      {"MenuColDepth", "", true, false, true},
      {"MenuMono", "", true, false, true},
      {"MenuGrayScale", "", true, true, true},
      {"MenuDither", "", true, true, true},
      {"N2B1", "", false, true, false},
      {"MenuOCR", "", true, true, true},
      {"MenuMozaik", "", true, false, true},
      {"MenuNP", "", false, false, false},
      {"MenuPaint", "", true, false, true},
      {"MenuProperty", "", true, true, true},
      {"MenuTile", "", true, false, true},
      {"MenuCascade", "", true, false, true},
      {"MenuArrange", "", true, false, true},
      {"MenuCloseC", "", true, false, true},
      {"MenuHContents", "", true, true, true},
      {"MenuHAbout", "", true, true, true},
      {"MenuTasktray", "", false, true, true},
      {"MenuHotActiveWin", "", false, true, true},
      {"MenuCaptRegion", "", true, true, true},
      {"MenuCaptLastRegion", "", false, false, true},
      {"MenuHotRegion", "", false, true, true},
  };
  // The object name serves as the name of the row, so a failure report names the item and the test
  // can look the action up by its tag. A name that does not exist in the frame fails the row.
  for (const Row& r : rows)
    QTest::newRow(r.name) << QString(r.shortcut) << r.picture << r.enabled << r.visible;
}

void MainFormTest::menuItems() {
  QFETCH(QString, shortcut);
  QFETCH(bool, picture);
  QFETCH(bool, enabled);
  QFETCH(bool, visible);
  // The tag of the current row is the object name of the action under test.
  QAction* a = Find(*form, QTest::currentDataTag());
  QVERIFY(a);
  QCOMPARE(QKeySequence::listToString(a->shortcuts()), shortcut);
  // The picture column demands both ways: a row with false fails if the item has an icon.
  QCOMPARE(!a->icon().isNull(), picture);
  QCOMPARE(a->isVisible(), visible);
  // Qt keeps hidden items disabled, so their designed state cannot show.
  if (visible) QCOMPARE(a->isEnabled(), enabled);
}

// The rows give the designed state of each button, before the frame has been active. BtnTile is
// therefore true here, while commandStates() expects the same button to be off in an active frame
// with no window open.
void MainFormTest::toolbar_data() {
  QTest::addColumn<QString>("hint");
  QTest::addColumn<bool>("enabled");
  QTest::addColumn<QString>("dropDown");
  struct Row {
    const char* name;
    const char* hint;
    bool enabled;
    const char* dropDown;
  };
  // An empty last column stands for a plain button; otherwise it is the object name of the menu
  // the button drops down.
  const Row rows[] = {
      {"BtnOpen", "画像ファイルを開く.", true, ""},
      {"BtnSave", "画像を上書き保存する.", false, ""},
      {"BtnSaveAs", "画像に名前をつけて保存する.", false, ""},
      {"BtnCaptActive", "アクティブウィンドウをキャプチャする.", true, ""},
      {"BtnCaptSelect", "ウィンドウを選択してキャプチャする.", true, ""},
      {"BtnCaptRegion", "範囲を指定してキャプチャする.", true, ""},
      {"BtnCaptDesktop", "デスクトップ全体をキャプチャする.", true, ""},
      {"BtnCopy", "画像をコピーする.", false, ""},
      {"BtnPaste", "画像を新規ウィンドウに貼り付ける.", false, ""},
      {"BtnUndo", "元に戻す.", false, ""},
      {"BtnRedo", "やり直す.", false, ""},
      {"BtnCut", "範囲を指定して切り取る.", false, ""},
      {"BtnCutSize", "指定したサイズで切り取り.", false, "PopupSize"},
      {"BtnResize", "画像のサイズを変更する.", false, ""},
      {"BtnRotate", "画像を回転する.", false, "PopupRorate"},
      {"BtnReverse", "画像を反転する.", false, "PopupReverse"},
      {"BtnColDepth", "画像の色数を変更する.", false, "PopupColDepth"},
      {"BtnMono", "画像をモノクロ化する", false, "PopupMono"},
      {"BtnMozik", "範囲を指定して画像にモザイクを掛ける.", false, "PopupMozik"},
      {"BtnPaint", "外部画像エディタを起動する", false, ""},
      {"BtnTile", "ウィンドウを並べて表示する.", true, ""},
      {"BtnCascade", "ウィンドウを重ねて表示する.", true, ""},
      {"BtnArrange", "ウィンドウを整列する.", true, ""},
      {"BtnCloseC", "現在のウィンドウを閉じる.", true, ""},
      {"BtnExit", "終了する.", true, ""},
  };
  for (const Row& r : rows)
    QTest::newRow(r.name) << QString(r.hint) << r.enabled << QString(r.dropDown);
}

void MainFormTest::toolbar() {
  QFETCH(QString, hint);
  QFETCH(bool, enabled);
  QFETCH(QString, dropDown);
  QAction* a = Find(*form, QTest::currentDataTag());
  QVERIFY(a);
  // One hint text feeds both the tool tip at the pointer and the status tip, which
  // hintsGoToStatusPanel() follows into the status panel.
  QCOMPARE(a->toolTip(), hint);
  QCOMPARE(a->statusTip(), hint);
  QCOMPARE(a->isEnabled(), enabled);
  QVERIFY(!a->icon().isNull());
  // A button without a menu yields a null QString, which Qt treats as equal to the empty string in
  // the table, so plain buttons are also checked for having no menu.
  QCOMPARE(a->menu() ? a->menu()->objectName() : QString(), dropDown);
  // The action only describes the button; the toolbar creates the widget for it. widgetForAction()
  // gives nullptr for an action that is not on this toolbar, so the check below also proves that
  // the button is placed there.
  auto* button =
      qobject_cast<QToolButton*>(form->findChild<QToolBar*>("TBToolbar1")->widgetForAction(a));
  QVERIFY(button);
  // With InstantPopup a click anywhere on the button opens the menu and the button's own action is
  // not triggered. That fits commandTableTriggers(), whose expected triggers hold the items of
  // these menus but not the buttons that open them.
  if (!dropDown.isEmpty()) QCOMPARE(button->popupMode(), QToolButton::InstantPopup);
}

void MainFormTest::dropDownMenus() {
  // The order of the buttons, with the bars between them.
  QStringList order;
  // Object names are collected rather than captions, with a bar for each separator, so the whole
  // layout becomes one line of text to compare.
  for (QAction* a : form->findChild<QToolBar*>("TBToolbar1")->actions())
    order << (a->isSeparator() ? "|" : a->objectName());
  // The names are joined by single spaces. The expected text is one string cut into pieces, so
  // each piece but the last must end with a space or two names would run together.
  QCOMPARE(
      order.join(' '),
      QString(
          "BtnOpen BtnSave BtnSaveAs | BtnCaptActive BtnCaptSelect BtnCaptRegion BtnCaptDesktop | "
          "BtnCopy BtnPaste | BtnUndo BtnRedo BtnCut BtnCutSize BtnResize BtnRotate BtnReverse "
          "BtnColDepth BtnMono BtnMozik | BtnPaint | BtnTile BtnCascade BtnArrange "
          "BtnCloseC | BtnExit"));
  // The toolbar must stay docked where it is: it can be neither dragged to another edge nor torn
  // off.
  QVERIFY(!form->findChild<QToolBar*>("TBToolbar1")->isMovable());
  QVERIFY(!form->findChild<QToolBar*>("TBToolbar1")->isFloatable());
  // The drop-downs are menus of their own with their own actions, such as SMenuCut16 beside
  // MenuCut16, so their captions are checked separately from those of the menu bar.
  QCOMPARE(Captions(FindMenu(*form, "PopupSize")),
           QStringList({"&16✕16", "&24✕24", "&32✕32", "指定(&N)..."}));
  QCOMPARE(Captions(FindMenu(*form, "PopupRorate")), QStringList({"左90度(&L)", "右90度(&R)"}));
  QCOMPARE(Captions(FindMenu(*form, "PopupReverse")),
           QStringList({"上下反転(&V)", "左右反転(&H)"}));
  QCOMPARE(Captions(FindMenu(*form, "PopupColDepth")), QStringList({"&4bit", "&8bit", "&24bit"}));
  QCOMPARE(Captions(FindMenu(*form, "PopupMono")),
           QStringList({"グレースケール(&G)", "ディザリング(&Z)", "単純2値化(&B)", "&OCR化"}));
  // This is the counterpart of N2B1, with the same caption: hidden in the menu bar, shown in the
  // drop-down of the toolbar button.
  QVERIFY(FindAction(*form, "SMenuMono")->isVisible());
  QCOMPARE(Captions(FindMenu(*form, "OCR1")),
           QStringList(
               {"濃いめ(&D)", "中間(&M)", "薄め(&L)", "-", "文字認識(&R)", "範囲を文字認識(&A)"}));
  QCOMPARE(Captions(FindMenu(*form, "PopupMozik")),
           QStringList({"荒くモザイク(&R)", "細かくモザイク(&D)", "ぼかし(&B)", "強くぼかし(&S)"}));
}

// Every trigger the command table names exists with its caption and shortcut, every
// submenu with its button and drop-down; no item of the frame runs outside the table.
void MainFormTest::commandTableTriggers() {
  struct Expected {
    const char* caption;
    const char* shortcut;
  };
  // Keyed by object name, and the lookup is case-sensitive, so spellings such as menuMozRough and
  // SMEnuOCRNormal must match the frame exactly. For a toolbar button the caption is the same text
  // as its hint. A new trigger in the command table needs an entry here.
  const QHash<QString, Expected> expected = {
      {"MenuOpen", {"開く(&O)...", ""}},
      {"MenuSave", {"上書き保存(&S)", "Ctrl+S"}},
      {"MenuSaveAs", {"名前をつけて保存(&A)...", ""}},
      {"MenuExit", {"終了(&X)", ""}},
      {"MenuCaptActive", {"アクティブウィンドウ(&A)", ""}},
      {"MenuCaptSelect", {"ウィンドウを選択(&S)", ""}},
      {"MenuCaptRegion", {"範囲を指定(&R)", ""}},
      {"MenuCaptLastRegion", {"前回の範囲(&L)", ""}},
      {"MenuHotRegion", {"範囲を指定(&R)", ""}},
      {"BtnCaptRegion", {"範囲を指定してキャプチャする.", ""}},
      {"PopCaptRegion", {"範囲を指定(&R)", ""}},
      {"MenuCaptDesktop", {"デスクトップ全体(&D)", ""}},
      {"MenuUndo", {"元に戻す(&U)", "Ctrl+Z"}},
      {"MenuRedo", {"やり直し(&Y)", "Ctrl+Y; Ctrl+Shift+Z"}},
      {"MenuCopy", {"コピー(&C)", "Ctrl+C"}},
      {"MenuJPG", {"&Jpeg", ""}},
      {"MenuPNG", {"&PNG", ""}},
      {"MenuGIF", {"&GIF", ""}},
      {"MenuPaste", {"貼り付け(&P)", "Ctrl+V"}},
      {"MenuCut", {"切り取り(&T)", ""}},
      {"MenuCut16", {"&16✕16", ""}},
      {"MenuCut24", {"&24✕24", ""}},
      {"MenuCut32", {"&32✕32", ""}},
      {"MenuCutAs", {"指定(&N)...", ""}},
      {"MenuResize", {"サイズ変更(&S)...", ""}},
      {"MenuRotateL", {"左90度(&L)", ""}},
      {"MenuRotateR", {"右90度(&R)", ""}},
      {"MenuReverseV", {"上下反転(&V)", ""}},
      {"MenuReverseH", {"左右反転(&H)", ""}},
      {"MenuC4bit", {"&4bit", ""}},
      {"MenuC8bit", {"&8bit", ""}},
      {"MenuC24bit", {"&24bit", ""}},
      {"MenuGrayScale", {"グレースケール(&G)", ""}},
      {"MenuDither", {"ディザリング(&Z)", ""}},
      {"N2B1", {"単純2値化(&B)", ""}},
      {"MenuOCRDark", {"濃いめ(&D)", ""}},
      {"MenuOCRNormal", {"中間(&M)", ""}},
      {"MenuOCRLite", {"薄め(&L)", ""}},
      {"MenuOCRRead", {"文字認識(&R)", ""}},
      {"MenuOCRRegion", {"範囲を文字認識(&A)", ""}},
      {"menuMozRough", {"荒くモザイク(&R)", ""}},
      {"menuMozFine", {"細かくモザイク(&D)", ""}},
      {"MenuBlue", {"ぼかし(&B)", ""}},
      {"MenuBlueS", {"強くほかし(&S)", ""}},
      {"MenuNP", {"ネガポジ反転(&N)", ""}},
      {"MenuPaint", {"外部画像エディタの起動", ""}},
      {"MenuHotActiveWin", {"アクティブウィンドウ(&A)", ""}},
      {"MenuHotDesktop", {"デスクトップ全体(&D)", ""}},
      {"MenuTasktray", {"タスクトレイ常駐(&T)", ""}},
      {"MenuProperty", {"設定(&P)...", ""}},
      {"MenuTile", {"並べて表示(&T)", ""}},
      {"MenuCascade", {"重ねて表示(&C)", ""}},
      {"MenuArrange", {"整列(&A)", ""}},
      {"MenuCloseC", {"フォームを閉じる(&C)", ""}},
      {"MenuHContents", {"目次(&C)...", ""}},
      {"MenuHAbout", {"Quorvminiについて(&A)", ""}},
      {"BtnOpen", {"画像ファイルを開く.", ""}},
      {"BtnSave", {"画像を上書き保存する.", ""}},
      {"BtnSaveAs", {"画像に名前をつけて保存する.", ""}},
      {"BtnExit", {"終了する.", ""}},
      {"BtnCaptActive", {"アクティブウィンドウをキャプチャする.", ""}},
      {"BtnCaptSelect", {"ウィンドウを選択してキャプチャする.", ""}},
      {"BtnCaptDesktop", {"デスクトップ全体をキャプチャする.", ""}},
      {"BtnUndo", {"元に戻す.", ""}},
      {"BtnRedo", {"やり直す.", ""}},
      {"BtnCopy", {"画像をコピーする.", ""}},
      {"BtnPaste", {"画像を新規ウィンドウに貼り付ける.", ""}},
      {"BtnCut", {"範囲を指定して切り取る.", ""}},
      {"BtnResize", {"画像のサイズを変更する.", ""}},
      {"BtnPaint", {"外部画像エディタを起動する", ""}},
      {"BtnTile", {"ウィンドウを並べて表示する.", ""}},
      {"BtnCascade", {"ウィンドウを重ねて表示する.", ""}},
      {"BtnArrange", {"ウィンドウを整列する.", ""}},
      {"BtnCloseC", {"現在のウィンドウを閉じる.", ""}},
      {"SMenuCut16", {"&16✕16", ""}},
      {"SMenuCut24", {"&24✕24", ""}},
      {"SMenuCut32", {"&32✕32", ""}},
      {"SMenuCutAs", {"指定(&N)...", ""}},
      {"SMenuRotateL", {"左90度(&L)", ""}},
      {"SMenuRotateR", {"右90度(&R)", ""}},
      {"SMenuReverseV", {"上下反転(&V)", ""}},
      {"SMenuReverseH", {"左右反転(&H)", ""}},
      {"PopC4bit", {"&4bit", ""}},
      {"PopC8bit", {"&8bit", ""}},
      {"PopC24bit", {"&24bit", ""}},
      {"SMenuGrayScale", {"グレースケール(&G)", ""}},
      {"SMenuDither", {"ディザリング(&Z)", ""}},
      {"SMenuMono", {"単純2値化(&B)", ""}},
      {"SMenuOCRDark", {"濃いめ(&D)", ""}},
      {"SMEnuOCRNormal", {"中間(&M)", ""}},
      {"SMenuOCRLite", {"薄め(&L)", ""}},
      {"SMenuOCRRead", {"文字認識(&R)", ""}},
      {"SMenuOCRRegion", {"範囲を文字認識(&A)", ""}},
      {"SMenuMozRough", {"荒くモザイク(&R)", ""}},
      {"SMenuMozFine", {"細かくモザイク(&D)", ""}},
      {"SMenuBlue", {"ぼかし(&B)", ""}},
      {"S1", {"強くぼかし(&S)", ""}},
      {"PopupOpenMain", {"開く(&O)...", ""}},
      {"PopCaptActive", {"アクティブウィンドウ(&A)", ""}},
      {"PopCaptSelect", {"ウィンドウを選択(&S)", ""}},
      {"PopCaptDesktop", {"デスクトップ(&D)", ""}},
      {"PopupResetTaskTray", {"常駐を解除する(&R)", ""}},
      {"MenuMarkupSelect", {"選択(&S)", ""}},
      {"MenuMarkupPen", {"ペン(&P)", ""}},
      {"MenuMarkupLine", {"直線(&L)", ""}},
      {"MenuMarkupArrow", {"矢印(&A)", ""}},
      {"MenuMarkupRect", {"四角形(&R)", ""}},
      {"MenuMarkupEllipse", {"楕円(&E)", ""}},
      {"MenuMarkupMarker", {"蛍光ペン(&M)", ""}},
      {"MenuMarkupFill", {"塗りつぶし(&F)", ""}},
      {"MenuMarkupText", {"テキスト(&T)", ""}},
      {"MenuMarkupStep", {"番号(&N)", ""}},
      {"MenuMarkupColor", {"色(&C)...", ""}},
      {"MenuMarkupBar", {"注釈ツールバー(&B)", ""}},
  };
  // Collects the names of all triggers met in the table. It serves three checks: no name occurs
  // twice, none of the expected names is left out, and the items of the frame outside the table
  // can be told apart at the end.
  QSet<QString> seen;
  for (const TCommandRow& row : CommandTable()) {
    const QString handler = row.handler;
    // A row must carry something to run; the handler's name is passed as the message, so a failure
    // inside the loop says which row it was.
    QVERIFY2(row.run, row.handler);
    QVERIFY2(handler.endsWith("Click"), row.handler);
    // One command can be reached from up to four places. A null pointer means that the command has
    // no trigger in that place and is skipped.
    for (const char* name : {row.menuItem, row.button, row.dropDownItem, row.trayItem}) {
      if (!name) continue;
      QVERIFY2(!seen.contains(name), name);  // one trigger runs one handler
      seen.insert(name);
      QAction* a = Find(*form, name);
      QVERIFY2(a, name);
      // Must come before the comparisons: operator[] on a constant QHash returns a default value
      // for a missing key, so an unlisted trigger would otherwise be reported as a wrong caption
      // instead of as missing from the list.
      QVERIFY2(expected.contains(name), name);
      QCOMPARE(a->text(), QString(expected[name].caption));
      QCOMPARE(QKeySequence::listToString(a->shortcuts()), QString(expected[name].shortcut));
    }
  }
  // Each name seen is in the expected list and none was seen twice, so equal counts mean that the
  // two sets are the same. A smaller number here means that an expected trigger has no row in the
  // command table.
  QCOMPARE(seen.size(), expected.size());
  for (const TSubmenuRow& row : SubmenuTable()) {
    QMenu* menu = FindMenu(*form, row.menu);
    QVERIFY2(menu, row.menu);
    if (row.dropDown) QVERIFY2(FindMenu(*form, row.dropDown), row.dropDown);
    // Compares pointers: the button must open the very menu the row names, not another one with
    // the same entries.
    if (row.button) QCOMPARE(Find(*form, row.button)->menu(), FindMenu(*form, row.dropDown));
  }
  // Every other named item of the frame's menus and toolbar opens a submenu.
  for (QAction* a : form->findChildren<QAction*>()) {
    // Restricts the search to actions owned by a menu or a toolbar; actions with another parent
    // are not looked at.
    const bool inMenuOrToolbar =
        qobject_cast<QMenu*>(a->parent()) || qobject_cast<QToolBar*>(a->parent());
    // (Qt's own unnamed items, such as the toolbar's view toggle, are not the frame's;
    // the markup toolbar's colour swatches choose a value, as its size boxes do.)
    if (!inMenuOrToolbar || a->objectName().isEmpty() || a->isSeparator() ||
        seen.contains(a->objectName()) || a->objectName().startsWith("MarkupPalette"))
      continue;
    // What is left has a name but no row in the command table. It passes only if it opens a menu,
    // so an item wired up directly, past the table, is caught here.
    QVERIFY2(a->menu(), qPrintable(a->objectName()));
  }
}

// The enabling table for 0, 1 and 2 windows, titled or untitled.
void MainFormTest::commandStates_data() {
  QTest::addColumn<int>("windows");
  QTest::addColumn<bool>("titled");
  QTest::newRow("none") << 0 << false;
  QTest::newRow("one untitled") << 1 << false;
  QTest::newRow("one titled") << 1 << true;
  // Neither window has a title of its own here, so saving must stay off although two images are
  // open.
  QTest::newRow("two") << 2 << false;
}

// Opens the given number of windows in an active frame and compares groups of commands with the
// state the number calls for. Each group is compared with a bool rather than just checked for
// being on, so the same lists also prove that the commands are off when they should be.
void MainFormTest::commandStates() {
  QFETCH(int, windows);
  QFETCH(bool, titled);
  showActive();
  for (int i = 0; i < windows; ++i) form->NewChildForm(Picture(8, 8));
  // Only the title changes, and FileName is not touched: the frame is expected to enable saving
  // from the window title. The new title is set from outside, so the states are brought up to date
  // by an explicit call before they are checked.
  if (titled) {
    form->ActiveChild()->setWindowTitle("shot.png");
    form->UpdateCommands();
  }
  const bool any = windows >= 1;
  // These need an image to work on: with no window, any is false and each must be off; with one or
  // two, each must be on. The name is given as the message because the loop would not otherwise
  // show which command failed.
  for (const char* name :
       {"MenuSaveAs",  "MenuCopy",    "MenuCopyAs",   "MenuCut",    "MenuCUtSize", "MenuResize",
        "MenuRotate",  "MenuReverse", "MenuColDepth", "MenuMono",   "MenuMozaik",  "BtnSaveAs",
        "BtnCopy",     "BtnCut",      "BtnCutSize",   "BtnResize",  "BtnRotate",   "BtnReverse",
        "BtnColDepth", "BtnMono",     "BtnMozik",     "MenuCloseC", "BtnCloseC"})
    QVERIFY2(Find(*form, name)->isEnabled() == any, name);
  // Arranging takes at least two windows, so these are off for the rows with one window as well.
  for (const char* name :
       {"MenuTile", "MenuCascade", "MenuArrange", "BtnTile", "BtnCascade", "BtnArrange"})
    QVERIFY2(Find(*form, name)->isEnabled() == (windows >= 2), name);
  QCOMPARE(FindAction(*form, "MenuSave")->isEnabled(), titled);
  QCOMPARE(FindAction(*form, "BtnSave")->isEnabled(), titled);
  // No editor path: the editor command stays off whatever is open.
  QVERIFY(!FindAction(*form, "MenuPaint")->isEnabled());
  QVERIFY(!FindAction(*form, "BtnPaint")->isEnabled());
  // Always usable.
  for (const char* name : {"MenuOpen", "MenuCaptActive", "MenuCaptSelect", "MenuCaptDesktop",
                           "MenuExit", "MenuProperty", "MenuHContents", "MenuHAbout"})
    QVERIFY2(Find(*form, name)->isEnabled(), name);
}

// The number in the caption comes from a counter that only goes up: windows 1 and 2 are opened, 2
// is closed, and the next one is still 3 rather than 2.
void MainFormTest::captionsAreNumberedAndNeverReused() {
  showActive();
  QCOMPARE(form->NewChildForm(Picture(3, 2))->windowTitle(), QString("新規1"));
  TChildForm* second = form->NewChildForm(Picture(3, 2));
  QCOMPARE(second->windowTitle(), QString("新規2"));
  // The image control takes the size of the picture, 3 by 2 pixels here, independent of the size
  // of the window around it.
  QCOMPARE(second->Image1->size(), QSize(3, 2));
  // A new image counts as unsaved from the start and belongs to no file yet.
  QVERIFY(second->Modified);
  QVERIFY(second->FileName.isEmpty());
  QCOMPARE(form->ActiveChild(), second);
  second->Modified = false;  // an unsaved image would ask first
  second->close();
  // The window may leave the list only after events have been processed, so the comparison is
  // repeated until it holds or the time runs out.
  QTRY_COMPARE(form->Children().size(), 1);
  QCOMPARE(form->NewChildForm(Picture(1, 1))->windowTitle(), QString("新規3"));
  // CldCount holds the number the next window will get: three windows were opened, so it stands at
  // 4 although only two are still open.
  QCOMPARE(form->CldCount, 4);
}

void MainFormTest::hintsGoToStatusPanel() {
  // The event is sent straight to the frame, which needs no visible window. sendEvent() returns
  // after the event is handled, so the panel can be read at once.
  QStatusTipEvent tip(FindAction(*form, "BtnCut")->statusTip());
  QCoreApplication::sendEvent(form.get(), &tip);
  QCOMPARE(form->StatusText(), QString("範囲を指定して切り取る."));
  // The braces are needed: with round brackets this line would declare a function instead of an
  // object. An empty tip is what Qt sends when the pointer leaves an item, and it must clear the
  // panel.
  QStatusTipEvent none{QString()};
  QCoreApplication::sendEvent(form.get(), &none);
  QCOMPARE(form->StatusText(), QString());
  // The pointer over a toolbar button shows its hint, and takes it along when it leaves.
  showActive();
  // The pointer has to be moved over the widget the toolbar made for the action, since an action
  // has no place on the screen.
  QWidget* button =
      form->findChild<QToolBar*>("TBToolbar1")->widgetForAction(FindAction(*form, "BtnOpen"));
  QTest::mouseMove(button, button->rect().center());
  // Hover handling goes through the event loop, so the text is awaited rather than read once.
  QTRY_COMPARE(form->StatusText(), QString("画像ファイルを開く."));
  QWidget* area = form->MdiArea->viewport();
  QTest::mouseMove(area, area->rect().center());
  QTRY_COMPARE(form->StatusText(), QString());
}

// Runs the window commands through their menu items. Two windows are opened first, because the
// arranging commands are disabled with fewer and trigger() does nothing on a disabled action.
void MainFormTest::windowCommands() {
  showActive();
  form->resize(800, 600);
  TChildForm* a = form->NewChildForm(Picture(10, 10));
  TChildForm* b = form->NewChildForm(Picture(10, 10));
  FindAction(*form, "MenuTile")->trigger();
  // The windows are placed in the coordinates of this viewport, whose top left corner is 0, 0, so
  // their geometry can be compared with it directly.
  const QRect area = form->MdiArea->viewport()->rect();
  QCOMPARE(a->geometry().width(), area.width());
  QCOMPARE(b->geometry().width(), area.width());
  QCOMPARE(a->geometry().top(), 0);
  // QRect::bottom() is the last row inside the rectangle, top + height - 1. A window 100 high at
  // the top ends at row 99 and the next begins at row 100, so the + 1 means touching, with neither
  // gap nor overlap. The same holds for right() below.
  QCOMPARE(b->geometry().top(), a->geometry().bottom() + 1);
  QCOMPARE(b->geometry().bottom(), area.height() - 1);
  FindAction(*form, "MenuCascade")->trigger();
  QVERIFY(a->geometry().topLeft() != b->geometry().topLeft());
  // Both are minimised before arranging, since the checks that follow concern the bars of
  // minimised windows: side by side along the bottom edge, in the order in which the windows were
  // opened.
  a->showMinimized();
  b->showMinimized();
  FindAction(*form, "MenuArrange")->trigger();
  QCOMPARE(a->geometry().bottom(), area.height() - 1);
  QCOMPARE(b->geometry().bottom(), area.height() - 1);
  QCOMPARE(b->geometry().left(), a->geometry().right() + 1);
  form->ActiveChild()->Modified = false;  // an unsaved image would ask first
  FindAction(*form, "MenuCloseC")->trigger();
  QTRY_COMPARE(form->Children().size(), 1);
}

// Captures in tray residence open their windows while the frame is hidden: each opens
// beside the one before, not over it, as when the frame is shown.
void MainFormTest::windowsOpenedWhileTheFrameIsHiddenAreCascaded() {
  showActive();
  form->resize(800, 600);
  // The round with the frame shown sets the measure, and the round with the frame hidden must meet
  // the same one.
  for (const bool hidden : {false, true}) {
    form->TrayIcon = hidden;  // minimising hides the frame
    for (int i = 0; i < 3; ++i) {
      // As a capture does: the frame goes, the new window opens, the frame comes back.
      form->MinimizeApplication();
      // Lets the window system changes of minimising take effect before the visibility is read and
      // the next window opens.
      QCoreApplication::processEvents();
      // To Qt a minimised window is still visible, so without the tray icon true is expected, and
      // with it false.
      QCOMPARE(form->isVisible(), !hidden);
      form->NewChildForm(Picture(900, 700));
      form->RestoreApplication();
    }
    // A set keeps equal corners once: three windows on top of each other would give 1, and 3 means
    // that no two share a corner.
    QSet<QPair<int, int>> corners;
    for (TChildForm* child : form->Children()) {
      corners.insert({child->pos().x(), child->pos().y()});
      // Clears the mark so that closing the windows below does not ask about unsaved images.
      child->Modified = false;
    }
    QVERIFY2(corners.size() == 3, hidden ? "opened while hidden" : "opened while shown");
    // Puts the frame back to its normal state and waits until all windows are gone, so the next
    // round counts just its own three.
    form->TrayIcon = false;
    form->MdiArea->closeAllSubWindows();
    QTRY_COMPARE(form->Children().size(), 0);
  }
}

// The frame's own activation may be turned away (focus-stealing prevention), so the
// desktop is asked as well, as a user's action would ask it.
void MainFormTest::restoringAsksTheDesktopToBringTheFrameForward() {
  showActive();
  form->MinimizeApplication();
  // Emptied after minimising, so the log holds nothing but what restoring asks of the desktop.
  desktop->log.clear();
  form->RestoreApplication();
  // Exactly one request is allowed, and it must carry the frame's own window number in decimal.
  // The size is tested first, so an empty log fails without its first entry being read.
  QVERIFY(desktop->log.size() == 1 &&
          desktop->log[0] == "front " + std::to_string(quorv::WindowId(form->winId())));
}

void MainFormTest::windowMenuListsImageWindows() {
  showActive();
  form->NewChildForm(Picture(2, 2));
  form->NewChildForm(Picture(2, 2));
  // Stands in for the user opening the menu, the moment at which the window entries must be up to
  // date, without showing it on the screen.
  emit FindMenu(*form, "Window1")->aboutToShow();
  const QStringList captions = Captions(FindMenu(*form, "Window1"));
  // Skips the five fixed entries at 0 to 4; a separator and one numbered entry for each window
  // follow.
  QCOMPARE(captions.mid(5), QStringList({"-", "&1 新規1", "&2 新規2"}));
  // The window opened last is the active one, so the last entry carries the mark.
  QVERIFY(FindMenu(*form, "Window1")->actions().last()->isChecked());
  // Index 5 is the separator, so 6 is the entry of the first window; choosing it must make that
  // window active.
  FindMenu(*form, "Window1")->actions()[6]->trigger();
  QCOMPARE(form->ActiveChild()->windowTitle(), QString("新規1"));
}

void MainFormTest::radioItemsToggleWithinTheirOwnMenu() {
  // trigger() is ignored by a disabled action, and no image window is open here to enable the
  // cutting commands, so the item is enabled by hand.
  FindAction(*form, "MenuCut24")->setEnabled(true);
  FindAction(*form, "MenuCut24")->trigger();
  QVERIFY(FindAction(*form, "MenuCut24")->isChecked());
  // Choosing another item of the same menu moves the mark, as in a radio group. Unlike in a plain
  // exclusive QActionGroup, the marked item can also be switched off again, which the next step
  // checks.
  FindAction(*form, "MenuCutAs")->trigger();
  QVERIFY(FindAction(*form, "MenuCutAs")->isChecked());
  QVERIFY(!FindAction(*form, "MenuCut24")->isChecked());
  FindAction(*form, "MenuCutAs")->trigger();  // clicking the marked item removes the mark
  QVERIFY(!FindAction(*form, "MenuCutAs")->isChecked());
  FindAction(*form, "SMenuCut16")->trigger();
  QVERIFY(FindAction(*form, "SMenuCut16")->isChecked());
  QVERIFY(!FindAction(*form, "MenuCut16")->isChecked());  // the two menus keep their marks apart
}

void MainFormTest::depthMarksFollowActiveImage() {
  TChildForm* child = form->NewChildForm(quorv::TBitmap(4, 4, quorv::TPixelFormat::pf8bit));
  // Refreshes the depth marks as opening the edit menu would. One call must set the mark in the
  // menu bar and in the toolbar drop-down, so both are checked.
  form->E1Click();
  QVERIFY(FindAction(*form, "MenuC8bit")->isChecked());
  QVERIFY(FindAction(*form, "PopC8bit")->isChecked());
  child->Image1->SetBitmap(quorv::TBitmap(4, 4, quorv::TPixelFormat::pf1bit));
  // Takes the other way in, through the drop-down of the toolbar button. There is no menu item for
  // 1 bit, so the mark set for 8 bit must survive.
  emit FindMenu(*form, "PopupColDepth")->aboutToShow();
  QVERIFY(FindAction(*form, "MenuC8bit")->isChecked());  // 1 bit leaves the marks as they were
  child->Image1->SetBitmap(quorv::TBitmap(4, 4, quorv::TPixelFormat::pf24bit));
  form->E1Click();
  QVERIFY(FindAction(*form, "MenuC24bit")->isChecked());
  // A depth that has an item moves the mark, so the old one must be gone.
  QVERIFY(!FindAction(*form, "MenuC8bit")->isChecked());
}

// Supplies main() with an application object and runs the class above. The moc output is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(MainFormTest)
#include "MainFormTest.moc"
