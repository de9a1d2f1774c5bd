/*
 * Holds the fixed Japanese texts that the render functions draw, and from which they also build
 * the reference text for each picture. Each function builds its table on the first call and
 * returns a reference to that same constant table, so callers can keep references to entries while
 * the program runs.
 */
#include "SetTexts.h"

#include <QStyle>

const std::vector<std::vector<MenuEntry>>& setMenus() {
  // The optional third and fourth values are enabled and submenu, so a submenu entry must spell
  // out both. A separator adds no reference line: the first menu's ten entries give eight,
  // starting with "新規作成(N) Ctrl+N".
  static const std::vector<std::vector<MenuEntry>> menus = {
      {
          {"新規作成(&N)", "Ctrl+N"},
          {"開く(&O)...", "Ctrl+O"},
          {"最近使ったファイル(&F)", "", true, true},
          {"-", ""},
          {"上書き保存(&S)", "Ctrl+S"},
          {"名前を付けて保存(&A)...", "Ctrl+Shift+S"},
          {"すべて閉じる(&L)", "", false},
          {"-", ""},
          {"印刷(&P)...", "Ctrl+P"},
          {"終了(&X)", "Ctrl+Q"},
      },
      {
          {"元に戻す(&U)", "Ctrl+Z"},
          {"やり直し(&R)", "Ctrl+Y", false},
          {"-", ""},
          {"切り取り(&T)", "Ctrl+X"},
          {"コピー(&C)", "Ctrl+C"},
          {"貼り付け(&P)", "Ctrl+V"},
          {"新しい画像として貼り付け(&W)", "Ctrl+Shift+V"},
          {"-", ""},
          {"すべて選択(&A)", "Ctrl+A"},
          {"選択を解除(&E)", "Esc"},
      },
      {
          {"切り抜き(&C)", "Ctrl+K"},
          {"回転(&R)", "", true, true},
          {"左右反転(&H)", ""},
          {"上下反転(&V)", ""},
          {"-", ""},
          {"画像のサイズ変更(&S)...", "Ctrl+R"},
          {"色数を減らす(&D)...", ""},
          {"明るさとコントラスト(&B)...", "", false},
          {"-", ""},
          {"画像の情報(&I)", "Alt+Return"},
      },
  };
  return menus;
}

const std::vector<DialogText>& setDialogs() {
  // Message strings become separate lines, while the buttons share one: the first dialog's
  // reference has four lines, ending in "保存(S) 保存しない(N) キャンセル".
  static const std::vector<DialogText> dialogs = {
      {"保存の確認",
       {"「無題 3」への変更内容を保存しますか？", "保存しない場合、変更は失われます。"},
       {"保存(&S)", "保存しない(&N)", "キャンセル"},
       QStyle::SP_MessageBoxQuestion},
      {"エラー",
       {"ファイルを保存できませんでした。", "ディスクの空き容量が足りません (残り 12 MB)。"},
       {"再試行(&R)", "キャンセル"},
       QStyle::SP_MessageBoxCritical},
      {"上書きの確認",
       {"「screenshot-2024.png」は既に存在します。", "置き換えますか？"},
       {"はい(&Y)", "いいえ(&N)"},
       QStyle::SP_MessageBoxWarning},
  };
  return dialogs;
}

const std::vector<QStringList>& setParagraphs() {
  // Each string is painted as one unwrapped line, so the longest sets the picture's width.
  static const std::vector<QStringList> paragraphs = {
      {"画面の一部を選んで、PNG または JPEG で保存できます。",
       "Ctrl+Shift+S を押すと、最後に選んだ範囲をもう一度撮影します。",
       "撮影した画像は「ピクチャ」フォルダーに自動で保存されます。"},
      {"バージョン 2.4 では Wayland での取り込みが 30% 速くなりました。",
       "設定の「詳細」タブで、保存先と file name の形式を変更できます。",
       "問題がある場合は、ログ (quorvmini.log) を添えて報告してください。"},
      {"このプログラムは Linux の X11 と Wayland に対応しています。",
       "画像の幅は 1920 ピクセル、高さは 1080 ピクセルです。",
       "メモリ使用量: 約 256 MB / 空き容量: 4.2 GB"},
  };
  return paragraphs;
}

const std::vector<QStringList>& setColumns() {
  // Each UTF-16 unit gets its own square, so a character needing a surrogate pair would be split.
  static const std::vector<QStringList> columns = {
      {"ファイルを保存できませんでした。", "ディスクの空き容量を確認してから、",
       "もう一度お試しください。"},
      {"画面の一部を選んで撮影します。", "撮影した画像は自動で保存され、",
       "クリップボードにもコピーされます。"},
      {"設定を変更すると、次回の起動から", "新しい保存先が使われます。",
       "「詳細」タブで確かめてください。"},
      {"メニューの「文字認識」を選ぶと、", "画像の中の文字を読み取ります。",
       "縦書きの文章にも対応しています。"},
  };
  return columns;
}
