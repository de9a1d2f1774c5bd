#include "features/settingsdialog/PropUnit.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>

#include "core/settings/ShortCutText.h"
#include "ui/controls/EllipsEd.h"
#include "ui/controls/HotKeyEdit.h"
#include "ui/controls/SpinEdit.h"
#include "ui/seams/Dialogs.h"

namespace {

template <typename W>
W* Place(W* w, const char* name, int x, int y, int width, int height) {
  w->setObjectName(name);
  w->setGeometry(x, y, width, height);
  return w;
}

constexpr const char* kHotKeyNote =
    "このデスクトップでは、ホットキーはこのプログラムにフォーカスがあるときだけ働きます。";
constexpr int kNoteHeight = 32;           // the room the note takes: two lines and a gap
constexpr int kRegionRowHeight = 44;      // the region hotkey's row under the other two
constexpr int kAfterCaptureHeight = 127;  // the room of the after-capture options

// The folders and the executable files of the chooser's folder. (The file model's own
// executable filter also hides every readable or writable file, so it lists nothing.)
class TExecutablesOnly : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!files) return true;
    const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
    return info.isDir() || info.isExecutable();
  }
};

}  // namespace

TProperties::TProperties(QWidget* parent) : QDialog(parent) {
  setObjectName("Properties");
  setWindowTitle("設定");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  QFont f = font();
  f.setFamily("Tahoma");
  f.setPixelSize(11);
  setFont(f);
  setFixedSize(321, 228 + kRegionRowHeight + kAfterCaptureHeight);

  Panel1 =
      Place(new QFrame(this), "Panel1", 8, 8, 305, 181 + kRegionRowHeight + kAfterCaptureHeight);
  Panel1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  Label1 = Place(new QLabel("ホットキー", Panel1), "Label1", 8, 8, 120, 14);
  Label2 = Place(new QLabel("アクテイブウィンドウ", Panel1), "Label2", 16, 26, 130, 14);
  Label3 = Place(new QLabel("デスクトップ全体", Panel1), "Label3", 160, 26, 130, 14);
  HotActive = Place(new THotKeyEdit(Panel1), "HotActive", 16, 42, 129, 21);
  HotDesktop = Place(new THotKeyEdit(Panel1), "HotDesktop", 160, 42, 129, 21);
  HotActive->SetHotKey(quorv::scCtrl | 0x7A);   // Ctrl+F11
  HotDesktop->SetHotKey(quorv::scCtrl | 0x7B);  // Ctrl+F12
  HotActiveOn = Place(new QCheckBox("有効", Panel1), "HotActiveOn", 16, 66, 97, 17);
  HotDesktopOn = Place(new QCheckBox("有効", Panel1), "HotDesktopOn", 160, 66, 97, 17);
  HotKeyNote = Place(new QLabel(kHotKeyNote, Panel1), "HotKeyNote", 16, 86, 273, 28);
  HotKeyNote->setWordWrap(true);
  HotKeyNote->hide();
  // The region capture's hotkey, its switch beside its field.
  Label8 = Place(new QLabel("範囲を指定", Panel1), "Label8", 16, 92, 130, 14);
  HotRegion = Place(new THotKeyEdit(Panel1), "HotRegion", 16, 108, 129, 21);
  HotRegion->SetHotKey(quorv::scShift | quorv::scCtrl | 0x7B);  // Shift+Ctrl+F12
  HotRegionOn = Place(new QCheckBox("有効", Panel1), "HotRegionOn", 160, 110, 97, 17);
  Label4 =
      Place(new QLabel("外部画像エディタ", Panel1), "Label4", 8, kRegionRowHeight + 92, 120, 14);
  PictEditor = Place(new TEllipsesEdit(Panel1), "PictEditor", 16, kRegionRowHeight + 108, 273, 21);
  PictEditor->SetColor(Qt::white);
  PictEditor->SetDeactiveColor(Qt::white);
  PictEditor->OnButtonClick = [this](TEllipsesEdit&) {
    Guarded(this, [this] { PictEditorButtonClick(); });
  };
  Label5 =
      Place(new QLabel("元に戻せる回数", Panel1), "Label5", 8, kRegionRowHeight + 136, 120, 14);
  UndoLevels =
      Place(new TSpinEdit(1, 9999, Panel1), "UndoLevels", 16, kRegionRowHeight + 152, 73, 21);

  CopyAfterCapture = Place(new QCheckBox("キャプチャ後にクリップボードへコピー", Panel1),
                           "CopyAfterCapture", 8, kRegionRowHeight + 182, 289, 17);
  SaveAfterCapture = Place(new QCheckBox("キャプチャ後に自動保存", Panel1), "SaveAfterCapture", 8,
                           kRegionRowHeight + 202, 289, 17);
  Label6 =
      Place(new QLabel("保存先フォルダー", Panel1), "Label6", 16, kRegionRowHeight + 222, 200, 14);
  AutoSaveFolder =
      Place(new TEllipsesEdit(Panel1), "AutoSaveFolder", 16, kRegionRowHeight + 238, 273, 21);
  AutoSaveFolder->SetColor(Qt::white);
  AutoSaveFolder->SetDeactiveColor(Qt::white);
  AutoSaveFolder->OnButtonClick = [this](TEllipsesEdit&) {
    Guarded(this, [this] { AutoSaveFolderButtonClick(); });
  };
  Label7 = Place(new QLabel("ファイル名 (%Y%m%d_%H%M%S, 番号 %#)", Panel1), "Label7", 16,
                 kRegionRowHeight + 263, 273, 14);
  AutoSavePattern =
      Place(new QLineEdit(Panel1), "AutoSavePattern", 16, kRegionRowHeight + 279, 273, 21);
  AutoSavePattern->setToolTip(
      "日時: %Y 年, %m 月, %d 日, %H 時, %M 分, %S 秒。番号: %# (%3# で 3 けた)。"
      "拡張子 (.png, .jpg, .gif, .bmp) で形式が決まります。");
  // The folder and the name count only while the automatic save is on.
  for (QWidget* w :
       std::initializer_list<QWidget*>{Label6, AutoSaveFolder, Label7, AutoSavePattern}) {
    w->setEnabled(false);
    connect(SaveAfterCapture, &QCheckBox::toggled, w, &QWidget::setEnabled);
  }

  Button2 = Place(new QPushButton("&OK", this), "Button2", 158,
                  196 + kRegionRowHeight + kAfterCaptureHeight, 75, 25);
  Button1 = Place(new QPushButton("中止(&C)", this), "Button1", 238,
                  196 + kRegionRowHeight + kAfterCaptureHeight, 75, 25);
  connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
  Button1->setDefault(true);

  // Cancel, OK, then the fields of the panel.
  setTabOrder(Button1, Button2);
  setTabOrder(Button2, HotActive);
  setTabOrder(HotActive, HotDesktop);
  setTabOrder(HotDesktop, HotActiveOn);
  setTabOrder(HotActiveOn, HotDesktopOn);
  setTabOrder(HotDesktopOn, HotRegion);
  setTabOrder(HotRegion, HotRegionOn);
  setTabOrder(HotRegionOn, PictEditor);
  setTabOrder(PictEditor, UndoLevels);
  setTabOrder(UndoLevels, CopyAfterCapture);
  setTabOrder(CopyAfterCapture, SaveAfterCapture);
  setTabOrder(SaveAfterCapture, AutoSaveFolder);
  setTabOrder(AutoSaveFolder, AutoSavePattern);

  // Executables here carry no extension: the chooser lists every executable file
  // (and the folders to walk through); no extension is added to a chosen name.
  OpenDialog1 = new QFileDialog(this);
  OpenDialog1->setObjectName("OpenDialog1");
  OpenDialog1->setNameFilters({"すべてのファイル (*)"});
  OpenDialog1->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDot);
  OpenDialog1->setProxyModel(new TExecutablesOnly(OpenDialog1));
  OpenDialog1->setFileMode(QFileDialog::ExistingFile);
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  OpenDialog1->setDirectory(kProgramsFolder);

  FolderDialog1 = new QFileDialog(this, "保存先フォルダーを選択");
  FolderDialog1->setObjectName("FolderDialog1");
  FolderDialog1->setFileMode(QFileDialog::Directory);
  FolderDialog1->setOption(QFileDialog::ShowDirsOnly);
  FolderDialog1->setAcceptMode(QFileDialog::AcceptOpen);
}

void TProperties::SetAfterCapture(const quorv::TAfterCapture& options) {
  CopyAfterCapture->setChecked(options.Copy);
  SaveAfterCapture->setChecked(options.Save);
  AutoSaveFolder->setText(QString::fromStdString(options.Folder));
  AutoSavePattern->setText(QString::fromStdString(options.Pattern));
}

quorv::TAfterCapture TProperties::AfterCapture() const {
  return {CopyAfterCapture->isChecked(), SaveAfterCapture->isChecked(),
          AutoSaveFolder->text().toStdString(), AutoSavePattern->text().toStdString()};
}

void TProperties::AutoSaveFolderButtonClick() {
  if (QFileInfo(AutoSaveFolder->text()).isDir())
    FolderDialog1->setDirectory(AutoSaveFolder->text());
  QString folder;
  if (Prompter().ExecuteFileDialog(*FolderDialog1, folder)) AutoSaveFolder->setText(folder);
}

void TProperties::ShowHotKeyNote() {
  if (HotKeyNote->isVisibleTo(this)) return;
  HotKeyNote->show();
  for (QWidget* below : std::initializer_list<QWidget*>{
           Label8, HotRegion, HotRegionOn, Label4, PictEditor, Label5, UndoLevels, CopyAfterCapture,
           SaveAfterCapture, Label6, AutoSaveFolder, Label7, AutoSavePattern, Button1, Button2})
    below->move(below->x(), below->y() + kNoteHeight);
  Panel1->resize(Panel1->width(), Panel1->height() + kNoteHeight);
  setFixedSize(width(), height() + kNoteHeight);
}

QString EditorChooserFolder(const QString& editor) {
  const QString folder = editor.contains('/') ? QFileInfo(editor).absolutePath() : QString();
  return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString(kProgramsFolder);
}

void TProperties::PictEditorButtonClick() {
  OpenDialog1->setDirectory(EditorChooserFolder(PictEditor->text()));
  if (!PictEditor->text().isEmpty()) OpenDialog1->selectFile(PictEditor->text());
  QString fileName;
  if (Prompter().ExecuteFileDialog(*OpenDialog1, fileName)) PictEditor->setText(fileName);
}
