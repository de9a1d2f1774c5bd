// The frame's main menu, drop-down menus and toolbar, item by item.
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "shell/CommandPictures.h"
#include "shell/MainUnit.h"

namespace {

constexpr int kNoPicture = -1;

QAction* Item(QMenu* menu, const char* name, const QString& caption, int picture = kNoPicture,
              const QKeySequence& shortcut = {}, bool enabled = true) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(name);
  if (picture != kNoPicture) a->setIcon(CommandPicture(picture));
  if (!shortcut.isEmpty()) a->setShortcut(shortcut);
  a->setEnabled(enabled);
  a->setStatusTip(QString());
  return a;
}

QMenu* SubMenu(QMenu* parent, const char* name, const QString& caption, int picture = kNoPicture,
               bool enabled = true) {
  QMenu* m = parent->addMenu(caption);
  m->setObjectName(name);
  m->menuAction()->setObjectName(name);
  if (picture != kNoPicture) m->menuAction()->setIcon(CommandPicture(picture));
  m->menuAction()->setEnabled(enabled);
  return m;
}

// Radio items that take their mark when clicked and lose it when clicked again.
QActionGroup* RadioGroup(QObject* owner, std::initializer_list<QAction*> items) {
  auto* g = new QActionGroup(owner);
  g->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (QAction* a : items) {
    a->setCheckable(true);
    g->addAction(a);
  }
  return g;
}

}  // namespace

void TMainForm::BuildMenus() {
  QMenuBar* bar = menuBar();
  F1 = bar->addMenu("ファイル(&F)");
  F1->setObjectName("F1");
  MenuOpen = Item(F1, "MenuOpen", "開く(&O)...", 0);
  MenuSave = Item(F1, "MenuSave", "上書き保存(&S)", 2, QKeySequence("Ctrl+S"), false);
  MenuSaveAs = Item(F1, "MenuSaveAs", "名前をつけて保存(&A)...", 1, {}, false);
  F1->addSeparator();
  MenuExit = Item(F1, "MenuExit", "終了(&X)", 23);

  C1 = bar->addMenu("キャプチャ(&C)");
  C1->setObjectName("C1");
  MenuCaptActive = Item(C1, "MenuCaptActive", "アクティブウィンドウ(&A)", 3);
  MenuCaptSelect = Item(C1, "MenuCaptSelect", "ウィンドウを選択(&S)", 4);
  MenuCaptDesktop = Item(C1, "MenuCaptDesktop", "デスクトップ全体(&D)", 5);

  E1 = bar->addMenu("編集(&E)");
  E1->setObjectName("E1");
  MenuUndo = Item(E1, "MenuUndo", "元に戻す(&U)", 30, QKeySequence("Ctrl+Z"), false);
  E1->addSeparator();
  MenuCopy = Item(E1, "MenuCopy", "コピー(&C)", 6, QKeySequence("Ctrl+C"), false);
  MenuCopyAs = SubMenu(E1, "MenuCopyAs", "形式を選択してコピー", kNoPicture, false);
  MenuJPG = Item(MenuCopyAs, "MenuJPG", "&Jpeg");
  MenuPNG = Item(MenuCopyAs, "MenuPNG", "&PNG");
  MenuGIF = Item(MenuCopyAs, "MenuGIF", "&GIF");
  MenuPaste = Item(E1, "MenuPaste", "貼り付け(&P)", 7, QKeySequence("Ctrl+V"), false);
  E1->addSeparator();
  MenuCut = Item(E1, "MenuCut", "切り取り(&T)", 8, {}, false);
  MenuCUtSize = SubMenu(E1, "MenuCUtSize", "サイズ切り取り", 9, false);
  MenuCut16 = Item(MenuCUtSize, "MenuCut16", "&16✕16");
  MenuCut24 = Item(MenuCUtSize, "MenuCut24", "&24✕24");
  MenuCut32 = Item(MenuCUtSize, "MenuCut32", "&32✕32");
  MenuCutAs = Item(MenuCUtSize, "MenuCutAs", "指定(&N)...");
  cutSizeGroup_ = RadioGroup(this, {MenuCut16, MenuCut24, MenuCut32, MenuCutAs});
  MenuResize = Item(E1, "MenuResize", "サイズ変更(&S)...", 18, {}, false);
  MenuRotate = SubMenu(E1, "MenuRotate", "回転(&R)", 13, false);
  MenuRotateL = Item(MenuRotate, "MenuRotateL", "左90度(&L)");
  MenuRotateR = Item(MenuRotate, "MenuRotateR", "右90度(&R)");
  MenuReverse = SubMenu(E1, "MenuReverse", "反転(&C)", 12, false);
  MenuReverseV = Item(MenuReverse, "MenuReverseV", "上下反転(&V)");
  MenuReverseH = Item(MenuReverse, "MenuReverseH", "左右反転(&H)");
  MenuColDepth = SubMenu(E1, "MenuColDepth", "増減色(&L)", 14, false);
  MenuC4bit = Item(MenuColDepth, "MenuC4bit", "&4bit");
  MenuC8bit = Item(MenuColDepth, "MenuC8bit", "&8bit");
  MenuC24bit = Item(MenuColDepth, "MenuC24bit", "&24bit");
  depthGroup_ = RadioGroup(this, {MenuC4bit, MenuC8bit, MenuC24bit});
  MenuMono = SubMenu(E1, "MenuMono", "モノクロ化(&M)", 16, false);
  MenuGrayScale = Item(MenuMono, "MenuGrayScale", "グレースケール(&G)", 11);
  MenuDither = Item(MenuMono, "MenuDither", "ディザリング(&Z)", 10);
  N2B1 = Item(MenuMono, "N2B1", "単純2値化(&B)");
  N2B1->setVisible(false);
  MenuOCR = SubMenu(MenuMono, "MenuOCR", "&OCR化", 17);
  MenuOCRDark = Item(MenuOCR, "MenuOCRDark", "濃いめ(&D)");
  MenuOCRNormal = Item(MenuOCR, "MenuOCRNormal", "中間(&M)");
  MenuOCRLite = Item(MenuOCR, "MenuOCRLite", "薄め(&L)");
  MenuMozaik = SubMenu(E1, "MenuMozaik", "範囲をモザイク化(&Z)", 29, false);
  menuMozRough = Item(MenuMozaik, "menuMozRough", "荒くモザイク(&R)");
  menuMozFine = Item(MenuMozaik, "menuMozFine", "細かくモザイク(&D)");
  MenuBlue = Item(MenuMozaik, "MenuBlue", "ぼかし(&B)");
  MenuBlueS = Item(MenuMozaik, "MenuBlueS", "強くほかし(&S)");
  MenuNP = Item(E1, "MenuNP", "ネガポジ反転(&N)", kNoPicture, {}, false);
  MenuNP->setVisible(false);
  E1->addSeparator();
  MenuPaint = Item(E1, "MenuPaint", "外部画像エディタの起動", 33, {}, false);

  O1 = bar->addMenu("オプション(&O)");
  O1->setObjectName("O1");
  H2 = SubMenu(O1, "H2", "ホットキー(&K)");
  MenuHotActiveWin = Item(H2, "MenuHotActiveWin", "アクティブウィンドウ(&A)");
  MenuHotActiveWin->setCheckable(true);
  MenuHotDesktop = Item(H2, "MenuHotDesktop", "デスクトップ全体(&D)");
  MenuHotDesktop->setCheckable(true);
  MenuTasktray = Item(O1, "MenuTasktray", "タスクトレイ常駐(&T)");
  MenuProperty = Item(O1, "MenuProperty", "設定(&P)...", 27);

  Window1 = bar->addMenu("ウィンドウ(&W)");
  Window1->setObjectName("Window1");
  MenuTile = Item(Window1, "MenuTile", "並べて表示(&T)", 28, {}, false);
  MenuCascade = Item(Window1, "MenuCascade", "重ねて表示(&C)", 24, {}, false);
  MenuArrange = Item(Window1, "MenuArrange", "整列(&A)", 26, {}, false);
  Window1->addSeparator();
  MenuCloseC = Item(Window1, "MenuCloseC", "フォームを閉じる(&C)", 32, {}, false);

  H1 = bar->addMenu("ヘルプ(&H)");
  H1->setObjectName("H1");
  MenuHContents = Item(H1, "MenuHContents", "目次(&C)...", 25);
  MenuHAbout = Item(H1, "MenuHAbout", "Quorvminiについて(&A)", 31);

  // Drop-down menus of the toolbar buttons.
  PopupSize = new QMenu(this);
  PopupSize->setObjectName("PopupSize");
  SMenuCut16 = Item(PopupSize, "SMenuCut16", "&16✕16");
  SMenuCut24 = Item(PopupSize, "SMenuCut24", "&24✕24");
  SMenuCut32 = Item(PopupSize, "SMenuCut32", "&32✕32");
  SMenuCutAs = Item(PopupSize, "SMenuCutAs", "指定(&N)...");
  popupSizeGroup_ = RadioGroup(this, {SMenuCut16, SMenuCut24, SMenuCut32, SMenuCutAs});
  PopupRorate = new QMenu(this);
  PopupRorate->setObjectName("PopupRorate");
  SMenuRotateL = Item(PopupRorate, "SMenuRotateL", "左90度(&L)");
  SMenuRotateR = Item(PopupRorate, "SMenuRotateR", "右90度(&R)");
  PopupReverse = new QMenu(this);
  PopupReverse->setObjectName("PopupReverse");
  SMenuReverseV = Item(PopupReverse, "SMenuReverseV", "上下反転(&V)");
  SMenuReverseH = Item(PopupReverse, "SMenuReverseH", "左右反転(&H)");
  PopupColDepth = new QMenu(this);
  PopupColDepth->setObjectName("PopupColDepth");
  PopC4bit = Item(PopupColDepth, "PopC4bit", "&4bit");
  PopC8bit = Item(PopupColDepth, "PopC8bit", "&8bit");
  PopC24bit = Item(PopupColDepth, "PopC24bit", "&24bit");
  popDepthGroup_ = RadioGroup(this, {PopC4bit, PopC8bit, PopC24bit});
  PopupMono = new QMenu(this);
  PopupMono->setObjectName("PopupMono");
  SMenuGrayScale = Item(PopupMono, "SMenuGrayScale", "グレースケール(&G)");
  SMenuDither = Item(PopupMono, "SMenuDither", "ディザリング(&Z)");
  SMenuMono = Item(PopupMono, "SMenuMono", "単純2値化(&B)");
  OCR1 = SubMenu(PopupMono, "OCR1", "&OCR化");
  SMenuOCRDark = Item(OCR1, "SMenuOCRDark", "濃いめ(&D)");
  SMEnuOCRNormal = Item(OCR1, "SMEnuOCRNormal", "中間(&M)");
  SMenuOCRLite = Item(OCR1, "SMenuOCRLite", "薄め(&L)");
  PopupMozik = new QMenu(this);
  PopupMozik->setObjectName("PopupMozik");
  SMenuMozRough = Item(PopupMozik, "SMenuMozRough", "荒くモザイク(&R)");
  SMenuMozFine = Item(PopupMozik, "SMenuMozFine", "細かくモザイク(&D)");
  SMenuBlue = Item(PopupMozik, "SMenuBlue", "ぼかし(&B)");
  S1 = Item(PopupMozik, "S1", "強くぼかし(&S)");
}

void TMainForm::BuildToolbar() {
  TBToolbar1 = new QToolBar("Toolbar", this);
  TBToolbar1->setObjectName("TBToolbar1");
  TBToolbar1->setMovable(false);
  TBToolbar1->setFloatable(false);
  TBToolbar1->setIconSize(QSize(16, 16));
  TBToolbar1->toggleViewAction()->setEnabled(false);
  addToolBar(Qt::TopToolBarArea, TBToolbar1);

  auto button = [this](const char* name, const QString& hint, int picture, bool enabled,
                       QMenu* dropDown = nullptr) {
    QAction* a = TBToolbar1->addAction(CommandPicture(picture), hint);
    a->setObjectName(name);
    a->setToolTip(hint);
    a->setStatusTip(hint);
    a->setEnabled(enabled);
    if (dropDown) {
      a->setMenu(dropDown);
      if (auto* tb = qobject_cast<QToolButton*>(TBToolbar1->widgetForAction(a)))
        tb->setPopupMode(QToolButton::InstantPopup);
    }
    return a;
  };
  BtnOpen = button("BtnOpen", "画像ファイルを開く.", 0, true);
  BtnSave = button("BtnSave", "画像を上書き保存する.", 2, false);
  BtnSaveAs = button("BtnSaveAs", "画像に名前をつけて保存する.", 1, false);
  TBToolbar1->addSeparator();
  BtnCaptActive = button("BtnCaptActive", "アクティブウィンドウをキャプチャする.", 3, true);
  BtnCaptSelect = button("BtnCaptSelect", "ウィンドウを選択してキャプチャする.", 4, true);
  BtnCaptDesktop = button("BtnCaptDesktop", "デスクトップ全体をキャプチャする.", 5, true);
  TBToolbar1->addSeparator();
  BtnCopy = button("BtnCopy", "画像をコピーする.", 6, false);
  BtnPaste = button("BtnPaste", "画像を新規ウィンドウに貼り付ける.", 7, false);
  TBToolbar1->addSeparator();
  BtnUndo = button("BtnUndo", "元に戻す.", 30, false);
  BtnCut = button("BtnCut", "範囲を指定して切り取る.", 8, false);
  BtnCutSize = button("BtnCutSize", "指定したサイズで切り取り.", 9, false, PopupSize);
  BtnResize = button("BtnResize", "画像のサイズを変更する.", 18, false);
  BtnRotate = button("BtnRotate", "画像を回転する.", 13, false, PopupRorate);
  BtnReverse = button("BtnReverse", "画像を反転する.", 12, false, PopupReverse);
  BtnColDepth = button("BtnColDepth", "画像の色数を変更する.", 14, false, PopupColDepth);
  BtnMono = button("BtnMono", "画像をモノクロ化する", 16, false, PopupMono);
  BtnMozik = button("BtnMozik", "範囲を指定して画像にモザイクを掛ける.", 29, false, PopupMozik);
  TBToolbar1->addSeparator();
  BtnPaint = button("BtnPaint", "外部画像エディタを起動する", 33, false);
  TBToolbar1->addSeparator();
  BtnTile = button("BtnTile", "ウィンドウを並べて表示する.", 28, true);
  BtnCascade = button("BtnCascade", "ウィンドウを重ねて表示する.", 24, true);
  BtnArrange = button("BtnArrange", "ウィンドウを整列する.", 26, true);
  BtnCloseC = button("BtnCloseC", "現在のウィンドウを閉じる.", 32, true);
  TBToolbar1->addSeparator();
  BtnExit = button("BtnExit", "終了する.", 23, true);
}
