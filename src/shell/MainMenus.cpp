// The frame's main menu, toolbar and tray menu, laid out below item by item; the
// toolbar drop-downs mirror the submenus of the main menu through the command table.
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "features/markup/MarkupCommands.h"
#include "shell/CommandTable.h"
#include "shell/MainUnit.h"
#include "ui/seams/CommandPictures.h"

namespace {

// Negative because 0 is a real picture (the open command's); BuildMenu tests for it before asking
// for a picture.
constexpr int kNoPicture = -1;

// Bits, so an entry can combine them. kRadio is read from the entry that opens a menu, the other
// three from the items themselves, and those three only while the main menu is built, not a
// mirror.
enum TFlags : unsigned {
  kHidden = 1,            // not shown in the main menu (its drop-down mirror shows it)
  kCheckable = 2,         // a check mark that each click toggles
  kCheckedByHandler = 4,  // a check mark that only the handler sets
  kRadio = 8,  // a submenu of radio items: marked when clicked, unmarked when clicked again
};

// Menu and Sub each open a level that an End closes, so the flat table nests like brackets. Menu
// is allowed at the outermost level only.
enum class TKind { Menu, Sub, End, Item, Separator };

struct TEntry {
  TKind kind;
  const char* name = nullptr;
  const char* caption = nullptr;
  int picture = kNoPicture;
  // Empty rather than null where there is none, because BuildMenu reads its first character
  // without a null test.
  const char* shortcut = "";  // one or more, separated by "; "
  unsigned flags = 0;
  const char* dropDownCaption = nullptr;  // where the drop-down's caption differs
};

constexpr TEntry Menu(const char* name, const char* caption) {
  return {TKind::Menu, name, caption};
}
// A submenu has no shortcut of its own; the empty string only fills that place so that flags lands
// in the right field.
constexpr TEntry Sub(const char* name, const char* caption, int picture = kNoPicture,
                     unsigned flags = 0) {
  return {TKind::Sub, name, caption, picture, "", flags};
}
constexpr TEntry End() { return {TKind::End}; }
constexpr TEntry Sep() { return {TKind::Separator}; }
constexpr TEntry Item(const char* name, const char* caption, int picture = kNoPicture,
                      const char* shortcut = "", unsigned flags = 0,
                      const char* dropDownCaption = nullptr) {
  return {TKind::Item, name, caption, picture, shortcut, flags, dropDownCaption};
}

// clang-format off
const TEntry kMainMenu[] = {
  Menu("F1", "ファイル(&F)"),
    Item("MenuOpen", "開く(&O)...", 0),
    Item("MenuSave", "上書き保存(&S)", 2, "Ctrl+S"),
    Item("MenuSaveAs", "名前をつけて保存(&A)...", 1),
    Sep(),
    Item("MenuExit", "終了(&X)", 23),
  End(),
  Menu("C1", "キャプチャ(&C)"),
    Item("MenuCaptActive", "アクティブウィンドウ(&A)", 3),
    Item("MenuCaptSelect", "ウィンドウを選択(&S)", 4),
    Item("MenuCaptRegion", "範囲を指定(&R)", 20),
    Item("MenuCaptLastRegion", "前回の範囲(&L)"),
    Item("MenuCaptDesktop", "デスクトップ全体(&D)", 5),
  End(),
  Menu("E1", "編集(&E)"),
    Item("MenuUndo", "元に戻す(&U)", 30, "Ctrl+Z"),
    Item("MenuRedo", "やり直し(&Y)", 34, "Ctrl+Y; Ctrl+Shift+Z"),
    Sep(),
    Item("MenuCopy", "コピー(&C)", 6, "Ctrl+C"),
    Sub("MenuCopyAs", "形式を選択してコピー"),
      Item("MenuJPG", "&Jpeg"),
      Item("MenuPNG", "&PNG"),
      Item("MenuGIF", "&GIF"),
    End(),
    Item("MenuPaste", "貼り付け(&P)", 7, "Ctrl+V"),
    Sep(),
    Item("MenuCut", "切り取り(&T)", 8),
    Sub("MenuCUtSize", "サイズ切り取り", 9, kRadio),
      Item("MenuCut16", "&16✕16"),
      Item("MenuCut24", "&24✕24"),
      Item("MenuCut32", "&32✕32"),
      Item("MenuCutAs", "指定(&N)..."),
    End(),
    Item("MenuResize", "サイズ変更(&S)...", 18),
    Sub("MenuRotate", "回転(&R)", 13),
      Item("MenuRotateL", "左90度(&L)"),
      Item("MenuRotateR", "右90度(&R)"),
    End(),
    Sub("MenuReverse", "反転(&C)", 12),
      Item("MenuReverseV", "上下反転(&V)"),
      Item("MenuReverseH", "左右反転(&H)"),
    End(),
    Sub("MenuColDepth", "増減色(&L)", 14, kRadio),
      Item("MenuC4bit", "&4bit"),
      Item("MenuC8bit", "&8bit"),
      Item("MenuC24bit", "&24bit"),
    End(),
    Sub("MenuMono", "モノクロ化(&M)", 16),
      Item("MenuGrayScale", "グレースケール(&G)", 11),
      Item("MenuDither", "ディザリング(&Z)", 10),
      Item("N2B1", "単純2値化(&B)", kNoPicture, "", kHidden),
      Sub("MenuOCR", "&OCR化", 17),
        Item("MenuOCRDark", "濃いめ(&D)"),
        Item("MenuOCRNormal", "中間(&M)"),
        Item("MenuOCRLite", "薄め(&L)"),
        Sep(),
        Item("MenuOCRRead", "文字認識(&R)"),
        Item("MenuOCRRegion", "範囲を文字認識(&A)"),
      End(),
    End(),
    Sub("MenuMozaik", "範囲をモザイク化(&Z)", 29),
      Item("menuMozRough", "荒くモザイク(&R)"),
      Item("menuMozFine", "細かくモザイク(&D)"),
      Item("MenuBlue", "ぼかし(&B)"),
      Item("MenuBlueS", "強くほかし(&S)", kNoPicture, "", 0, "強くぼかし(&S)"),
    End(),
    Item("MenuNP", "ネガポジ反転(&N)", kNoPicture, "", kHidden),
    Sep(),
    Item("MenuPaint", "外部画像エディタの起動", 33),
  End(),
  Menu("N1", "注釈(&N)"),
    Item("MenuMarkupSelect", "選択(&S)", kNoPicture, "", kCheckable),
    Item("MenuMarkupPen", "ペン(&P)", kNoPicture, "", kCheckable),
    Item("MenuMarkupLine", "直線(&L)", kNoPicture, "", kCheckable),
    Item("MenuMarkupArrow", "矢印(&A)", kNoPicture, "", kCheckable),
    Item("MenuMarkupRect", "四角形(&R)", kNoPicture, "", kCheckable),
    Item("MenuMarkupEllipse", "楕円(&E)", kNoPicture, "", kCheckable),
    Item("MenuMarkupMarker", "蛍光ペン(&M)", kNoPicture, "", kCheckable),
    Item("MenuMarkupFill", "塗りつぶし(&F)", kNoPicture, "", kCheckable),
    Item("MenuMarkupText", "テキスト(&T)", kNoPicture, "", kCheckable),
    Item("MenuMarkupStep", "番号(&N)", kNoPicture, "", kCheckable),
    Sep(),
    Item("MenuMarkupColor", "色(&C)..."),
    Sep(),
    Item("MenuMarkupBar", "注釈ツールバー(&B)", kNoPicture, "", kCheckable),
  End(),
  Menu("O1", "オプション(&O)"),
    Sub("H2", "ホットキー(&K)"),
      Item("MenuHotActiveWin", "アクティブウィンドウ(&A)", kNoPicture, "", kCheckable),
      Item("MenuHotDesktop", "デスクトップ全体(&D)", kNoPicture, "", kCheckable),
      Item("MenuHotRegion", "範囲を指定(&R)", kNoPicture, "", kCheckable),
    End(),
    Item("MenuTasktray", "タスクトレイ常駐(&T)", kNoPicture, "", kCheckedByHandler),
    Item("MenuProperty", "設定(&P)...", 27),
  End(),
  Menu("Window1", "ウィンドウ(&W)"),
    Item("MenuTile", "並べて表示(&T)", 28),
    Item("MenuCascade", "重ねて表示(&C)", 24),
    Item("MenuArrange", "整列(&A)", 26),
    Sep(),
    Item("MenuCloseC", "フォームを閉じる(&C)", 32),
  End(),
  Menu("H1", "ヘルプ(&H)"),
    Item("MenuHContents", "目次(&C)...", 25),
    Item("MenuHAbout", "Quorvminiについて(&A)", 31),
  End(),
};

// An empty row {} leaves name null and so becomes a separator.
struct TButton {
  const char* name;  // nullptr: a separator
  const char* hint;
  int picture;
  bool enabled;  // as designed, until the first update of the command states
};

// The names tie these rows to the command and submenu tables: ConnectCommands looks up each button
// a command row names through Act, which throws when no such item was built.
const TButton kToolbar[] = {
  {"BtnOpen", "画像ファイルを開く.", 0, true},
  {"BtnSave", "画像を上書き保存する.", 2, false},
  {"BtnSaveAs", "画像に名前をつけて保存する.", 1, false},
  {},
  {"BtnCaptActive", "アクティブウィンドウをキャプチャする.", 3, true},
  {"BtnCaptSelect", "ウィンドウを選択してキャプチャする.", 4, true},
  {"BtnCaptRegion", "範囲を指定してキャプチャする.", 20, true},
  {"BtnCaptDesktop", "デスクトップ全体をキャプチャする.", 5, true},
  {},
  {"BtnCopy", "画像をコピーする.", 6, false},
  {"BtnPaste", "画像を新規ウィンドウに貼り付ける.", 7, false},
  {},
  {"BtnUndo", "元に戻す.", 30, false},
  {"BtnRedo", "やり直す.", 34, false},
  {"BtnCut", "範囲を指定して切り取る.", 8, false},
  {"BtnCutSize", "指定したサイズで切り取り.", 9, false},
  {"BtnResize", "画像のサイズを変更する.", 18, false},
  {"BtnRotate", "画像を回転する.", 13, false},
  {"BtnReverse", "画像を反転する.", 12, false},
  {"BtnColDepth", "画像の色数を変更する.", 14, false},
  {"BtnMono", "画像をモノクロ化する", 16, false},
  {"BtnMozik", "範囲を指定して画像にモザイクを掛ける.", 29, false},
  {},
  {"BtnPaint", "外部画像エディタを起動する", 33, false},
  {},
  {"BtnTile", "ウィンドウを並べて表示する.", 28, true},
  {"BtnCascade", "ウィンドウを重ねて表示する.", 24, true},
  {"BtnArrange", "ウィンドウを整列する.", 26, true},
  {"BtnCloseC", "現在のウィンドウを閉じる.", 32, true},
  {},
  {"BtnExit", "終了する.", 23, true},
};

struct TTrayItem {
  const char* name;  // nullptr: a separator
  const char* caption;
};

// Only names and captions stand here; what an item does and when it is enabled comes from the
// command row that has the same name as its trayItem.
const TTrayItem kTrayMenu[] = {
  {"PopupOpenMain", "開く(&O)..."},
  {},
  {"PopCaptActive", "アクティブウィンドウ(&A)"},
  {"PopCaptSelect", "ウィンドウを選択(&S)"},
  {"PopCaptRegion", "範囲を指定(&R)"},
  {"PopCaptDesktop", "デスクトップ(&D)"},
  {},
  {"PopupResetTaskTray", "常駐を解除する(&R)"},
};
// clang-format on

bool Same(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// A menu entry without a command row throws while the frame is being built, so a misspelt name
// shows at once instead of leaving an item that does nothing.
const TCommandRow& RowOfMenuItem(const char* name) {
  for (const TCommandRow& row : CommandTable())
    if (Same(row.menuItem, name)) return row;
  throw std::logic_error(std::string("no command for the menu item ") + name);
}

// Needed for the main menu and for mirrors alike: the row gives the enabling rule for the first
// and the mirror's object name for the second.
const TSubmenuRow& RowOfSubmenu(const char* name) {
  for (const TSubmenuRow& row : SubmenuTable())
    if (Same(row.menu, name)) return row;
  throw std::logic_error(std::string("no row for the submenu ") + name);
}

// Radio items that take their mark when clicked and lose it when clicked again.
void MakeRadioGroup(QObject* owner, const QList<QAction*>& items) {
  // Each built menu gets a group of its own, so a mark set in the main menu does not carry over to
  // its mirror; PopupColDepthPopup therefore marks both items.
  auto* g = new QActionGroup(owner);
  g->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (QAction* a : items) {
    // BuildMenu has just made the main menu's items uncheckable, as they carry no check flag
    // themselves; the mark comes from the submenu's kRadio.
    a->setCheckable(true);
    g->addAction(a);
  }
}

}  // namespace

// Registers the item by name, which is how Act, and through it ConnectCommands and EnableRule,
// finds it. Names must be unique across menus, mirrors, toolbar and tray, since a second insert
// replaces the first.
QAction* TMainForm::AddItem(QMenu* menu, const char* name, const QString& caption) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(name);
  a->setStatusTip(QString());
  actions_.insert(name, a);
  return a;
}

// A submenu goes into menus_, not actions_: its item is reached through
// MenuOf(name)->menuAction(), and Act does not find it.
QMenu* TMainForm::AddSubmenu(QMenu* parent, const char* name, const QString& caption) {
  QMenu* m = parent->addMenu(caption);
  m->setObjectName(name);
  m->menuAction()->setObjectName(name);
  menus_.insert(name, m);
  return m;
}

// Builds the entries from `at` up to the matching End into menu (a drop-down mirror
// when mirror is set); returns the index after that End.
size_t TMainForm::BuildMenu(QMenu* menu, size_t at, bool mirror) {
  // Holds this level's own items only; a nested submenu collects its own in the recursive call.
  QList<QAction*> items;
  // The entry that opened this menu, so at must be the index just after a Menu or Sub and never 0.
  // For MenuCopyAs at index 19, at is 20, and the call returns 24, the index of MenuPaste.
  const TEntry& head = kMainMenu[at - 1];
  for (size_t i = at; i < std::size(kMainMenu);) {
    const TEntry& e = kMainMenu[i];
    switch (e.kind) {
      case TKind::End:
        // Grouped only at the End, when all the items of the level exist.
        if (head.flags & kRadio) MakeRadioGroup(this, items);
        return i + 1;
      case TKind::Separator:
        menu->addSeparator();
        ++i;
        break;
      case TKind::Sub: {
        const TSubmenuRow& row = RowOfSubmenu(e.name);
        QMenu* sub = AddSubmenu(menu, mirror ? row.dropDown : e.name, e.caption);
        if (!mirror) {
          // Remembers where the submenu's entries begin, so that BuildMenus can later build the
          // mirror from the same entries. A mirror pass must not record anything.
          submenuAt_.insert(e.name, i + 1);
          if (e.picture != kNoPicture) sub->menuAction()->setIcon(CommandPicture(e.picture));
          // Anything with a condition starts disabled and waits for EnableRule to switch it on.
          sub->menuAction()->setEnabled(row.rule == TRule::Always);
        }
        // Resumes after the nested End; stepping by one instead would add the submenu's entries a
        // second time to this menu.
        i = BuildMenu(sub, i + 1, mirror);
        break;
      }
      case TKind::Item: {
        const TCommandRow& row = RowOfMenuItem(e.name);
        if (mirror) {
          // A mirror item gets no shortcut, since Qt treats one shortcut on two enabled actions as
          // ambiguous and triggers neither. It gets no picture and ignores kHidden, so N2B1 shows
          // here though not in the main menu.
          items << AddItem(menu, row.dropDownItem,
                           e.dropDownCaption ? e.dropDownCaption : e.caption);
        } else {
          QAction* a = AddItem(menu, e.name, e.caption);
          if (e.picture != kNoPicture) a->setIcon(CommandPicture(e.picture));
          // The list is split at the semicolons: "Ctrl+Y; Ctrl+Shift+Z" gives two shortcuts that
          // both trigger MenuRedo.
          if (*e.shortcut) a->setShortcuts(QKeySequence::listFromString(e.shortcut));
          a->setEnabled(row.rule == TRule::Always);
          a->setVisible(!(e.flags & kHidden));
          // For kCheckedByHandler the order of connections matters: Qt calls slots in the order
          // they were connected, and ConnectCommands runs after BuildMenus. An unmarked item that
          // is clicked becomes marked, is unmarked again below, and only then does its handler
          // run, seeing the state before the click. setChecked does not emit triggered, so this
          // does not repeat itself.
          a->setCheckable((e.flags & (kCheckable | kCheckedByHandler)) != 0);
          // The handler sets the mark: the click's own toggle is taken back first.
          if (e.flags & kCheckedByHandler)
            connect(a, &QAction::triggered, this, [a] { a->setChecked(!a->isChecked()); });
          items << a;
        }
        ++i;
        break;
      }
      // Reached when the End of the menu before is left out.
      case TKind::Menu:
        throw std::logic_error("a menu inside a menu");
    }
  }
  throw std::logic_error("a menu without its end");
}

// Must run before BuildToolbar, which takes the finished drop-downs from menus_, and before
// ConnectCommands, which needs every item to exist.
void TMainForm::BuildMenus() {
  QMenuBar* bar = menuBar();
  for (size_t i = 0; i < std::size(kMainMenu);) {
    const TEntry& e = kMainMenu[i];
    // Each BuildMenu call ends just after its End, so the next entry has to open a menu; one End
    // too many also stops here.
    if (e.kind != TKind::Menu) throw std::logic_error("an item outside the menus");
    QMenu* menu = bar->addMenu(e.caption);
    menu->setObjectName(e.name);
    menus_.insert(e.name, menu);
    // For example, the file menu opens at 0, its End is at 6, and the 7 returned is the capture
    // menu.
    i = BuildMenu(menu, i + 1, false);
  }
  // The drop-downs of the toolbar mirror their submenus.
  for (const TSubmenuRow& row : SubmenuTable()) {
    // Only a submenu with both a button and a mirror starts a drop-down here. One nested inside a
    // mirrored submenu is built by the recursion, under its own row's dropDown name.
    if (!row.button || !row.dropDown) continue;
    auto* dropDown = new QMenu(this);
    dropDown->setObjectName(row.dropDown);
    menus_.insert(row.dropDown, dropDown);
    // Relies on the loop above having recorded every submenu's position, so row.menu must be a Sub
    // entry of kMainMenu.
    BuildMenu(dropDown, submenuAt_.value(row.menu), true);
  }
}

void TMainForm::BuildToolbar() {
  TBToolbar1 = new QToolBar("Toolbar", this);
  TBToolbar1->setObjectName("TBToolbar1");
  TBToolbar1->setMovable(false);
  TBToolbar1->setFloatable(false);
  TBToolbar1->setIconSize(QSize(16, 16));
  // The frame's context menu offers this action for hiding the toolbar; disabled, it leaves the
  // toolbar always in place.
  TBToolbar1->toggleViewAction()->setEnabled(false);
  addToolBar(Qt::TopToolBarArea, TBToolbar1);
  for (const TButton& b : kToolbar) {
    if (!b.name) {
      TBToolbar1->addSeparator();
      continue;
    }
    QAction* a = TBToolbar1->addAction(CommandPicture(b.picture), b.hint);
    a->setObjectName(b.name);
    a->setToolTip(b.hint);
    // Hovering sends this text as a StatusTip event, which the frame's event() puts into the
    // status panel.
    a->setStatusTip(b.hint);
    a->setEnabled(b.enabled);
    actions_.insert(b.name, a);
    // A button that a submenu row names gets that submenu's mirror. Same is false for null, so
    // rows without a button match nothing.
    for (const TSubmenuRow& row : SubmenuTable()) {
      if (!Same(row.button, b.name)) continue;
      a->setMenu(menus_.value(row.dropDown));
      // With InstantPopup a plain click opens the menu; in Qt's default mode the click would
      // trigger the button and only holding it down would open the menu.
      if (auto* tb = qobject_cast<QToolButton*>(TBToolbar1->widgetForAction(a)))
        tb->setPopupMode(QToolButton::InstantPopup);
    }
  }
}

// The markup toolbar, dockable, below the main toolbar: the markup menu's tool items
// and colour item, and the markup commands' palette and sizes.
void TMainForm::BuildMarkupToolbar() {
  // Runs later than the other builders, because it needs markup_ as well as the items of the
  // markup menu.
  TBMarkup = new QToolBar("注釈", this);
  TBMarkup->setObjectName("TBMarkup");
  TBMarkup->setIconSize(QSize(16, 16));
  // Shown and hidden through the menu item only, which the settings follow.
  TBMarkup->toggleViewAction()->setEnabled(false);
  // Has to come before the toolbar is added: the break starts a new row, without which both
  // toolbars would share one.
  addToolBarBreak(Qt::TopToolBarArea);
  addToolBar(Qt::TopToolBarArea, TBMarkup);
  std::vector<QAction*> tools;
  for (const char* name : {"MenuMarkupSelect", "MenuMarkupPen", "MenuMarkupLine", "MenuMarkupArrow",
                           "MenuMarkupRect", "MenuMarkupEllipse", "MenuMarkupMarker",
                           "MenuMarkupFill", "MenuMarkupText", "MenuMarkupStep"})
    tools.push_back(Act(name));
  // Passes the menu's own actions, not copies, so a tool's check mark and enabled state are the
  // same wherever the action is shown.
  markup_->BuildToolbar(*TBMarkup, tools, Act("MenuMarkupColor"));
  // Brings the menu item's mark in line with the toolbar's state at the start; setChecked emits no
  // triggered, so the item's command does not run.
  Act("MenuMarkupBar")->setChecked(markup_->ToolbarShown());
}

// The items go through AddItem so that ConnectCommands can find them by name. They start enabled,
// as Qt creates them, until EnableRule is called for their rule.
void TMainForm::BuildTrayMenu() {
  TrayPopup = new QMenu(this);
  TrayPopup->setObjectName("TrayPopup");
  for (const TTrayItem& t : kTrayMenu) {
    if (t.name)
      AddItem(TrayPopup, t.name, t.caption);
    else
      TrayPopup->addSeparator();
  }
}
