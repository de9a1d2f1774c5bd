/*
 * Builds the settings dialog at fixed pixel positions and moves option values between plain
 * structs and its widgets. The constructor creates the widgets, the tab order and two reusable
 * file choosers. SetAfterCapture and SetOcr fill the fields, and AfterCapture and Ocr read them
 * back on request, so nothing typed here takes effect by itself. ShowHotKeyNote shifts the
 * finished layout down, which ties its list of widgets to the positions set in the constructor.
 */
#include "features/settingsdialog/PropUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <algorithm>
#include <utility>

#include "core/settings/ShortCutText.h"
#include "ui/controls/EllipsEd.h"
#include "ui/controls/HotKeyEdit.h"
#include "ui/controls/SpinEdit.h"
#include "ui/seams/Dialogs.h"

namespace {

// Names and positions a new widget and returns it with its own type, so creation and assignment to
// a member fit in one expression. The coordinates are relative to the widget's parent, which is
// Panel1 for the fields and the dialog for the panel and the two buttons.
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
constexpr int kOcrHeight = 120;           // the room of the text recognition's settings
// 181 + 44 + 127 = 352, measured from the top of the panel. A row added above has to enlarge one
// of these constants, or it runs into the recognition settings.
constexpr int kOcrTop = 181 + kRegionRowHeight + kAfterCaptureHeight;  // where it begins
// 44 + 127 + 120 = 291, added alike to the dialog, the panel and the buttons' position, so the
// three stay in step.
constexpr int kExtraHeight = kRegionRowHeight + kAfterCaptureHeight + kOcrHeight;

// How the languages are named in the list (others by their data's name).
QString LanguageCaption(const std::string& name) {
  static const std::pair<const char*, const char*> kNames[] = {
      {"jpn", "日本語"}, {"jpn_vert", "日本語 縦書き"}, {"eng", "英語"}};
  const QString code = QString::fromStdString(name);
  // "eng" becomes "英語 (eng)"; a name outside the table, such as "fra", is shown as it is.
  for (const auto& [language, caption] : kNames)
    if (name == language) return QString("%1 (%2)").arg(caption, code);
  return code;
}

// The folders and the executable files of the chooser's folder. (The file model's own
// executable filter also hides every readable or writable file, so it lists nothing.)
class TExecutablesOnly : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

 protected:
  // The row and the parent belong to the source model, not to this proxy, so they go to the file
  // model without mapping.
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    // Without a file model underneath there is nothing to judge by, so no row is hidden.
    if (!files) return true;
    const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
    // Folders pass whatever their permissions, since hiding them would cut off the way to the
    // programs inside.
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
  // The size is in pixels because the widgets below have fixed pixel boxes; a size in points would
  // grow with the screen's resolution and overflow them.
  f.setPixelSize(11);
  setFont(f);
  // 228 + 291 gives a height of 519. The panel ends at 8 + 472 = 480 and the buttons begin at 487.
  setFixedSize(321, 228 + kExtraHeight);

  Panel1 = Place(new QFrame(this), "Panel1", 8, 8, 305, 181 + kExtraHeight);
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
  // The note covers y 86 to 114 and so overlaps the region row, which starts at 92. It has to stay
  // hidden until ShowHotKeyNote has moved that row down by 32.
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
    // The check box starts unchecked and toggled fires only on a change, so the disabled start has
    // to be set by hand. Later changes, by the user or by setChecked, reach the four widgets
    // through the connection.
    w->setEnabled(false);
    connect(SaveAfterCapture, &QCheckBox::toggled, w, &QWidget::setEnabled);
  }

  // Text recognition: the languages beside the direction, then the copy at once.
  Label9 = Place(new QLabel("文字認識", Panel1), "Label9", 8, kOcrTop, 120, 14);
  Label10 = Place(new QLabel("言語", Panel1), "Label10", 16, kOcrTop + 18, 129, 14);
  OcrLanguages = Place(new QListWidget(Panel1), "OcrLanguages", 16, kOcrTop + 34, 180, 58);
  OcrLanguages->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Label11 = Place(new QLabel("方向", Panel1), "Label11", 204, kOcrTop + 18, 85, 14);
  OcrDirection = Place(new QComboBox(Panel1), "OcrDirection", 204, kOcrTop + 34, 85, 21);
  // Ocr() casts the index of the chosen entry to TDirection, and SetOcr uses the enum's value as
  // the index. The entries must therefore keep the order of that enum.
  OcrDirection->addItems({"自動", "横書き", "縦書き"});
  OcrCopyText = Place(new QCheckBox("認識した文字をすぐにコピー", Panel1), "OcrCopyText", 8,
                      kOcrTop + 99, 289, 17);

  Button2 = Place(new QPushButton("&OK", this), "Button2", 158, 196 + kExtraHeight, 75, 25);
  Button1 = Place(new QPushButton("中止(&C)", this), "Button1", 238, 196 + kExtraHeight, 75, 25);
  connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
  // Enter therefore cancels the dialog unless another button, such as OK, has the focus.
  Button1->setDefault(true);

  // Cancel, OK, then the fields of the panel.
  setTabOrder(Button1, Button2);
  // Each call places its second widget right after its first, so the calls have to follow the
  // chain from start to end. A new field goes in by splitting one pair into two.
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
  setTabOrder(AutoSavePattern, OcrLanguages);
  setTabOrder(OcrLanguages, OcrDirection);
  setTabOrder(OcrDirection, OcrCopyText);

  // Executables here carry no extension: the chooser lists every executable file
  // (and the folders to walk through); no extension is added to a chosen name.
  OpenDialog1 = new QFileDialog(this);
  OpenDialog1->setObjectName("OpenDialog1");
  OpenDialog1->setNameFilters({"すべてのファイル (*)"});
  // AllDirs lists folders without applying the name filters to them; NoDot drops "." but leaves
  // ".." for going up.
  OpenDialog1->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDot);
  // The chooser is the filter's parent, so the filter is destroyed together with it.
  OpenDialog1->setProxyModel(new TExecutablesOnly(OpenDialog1));
  OpenDialog1->setFileMode(QFileDialog::ExistingFile);
  OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
  // Only a first value: PictEditorButtonClick sets the folder again before each use.
  OpenDialog1->setDirectory(kProgramsFolder);

  FolderDialog1 = new QFileDialog(this, "保存先フォルダーを選択");
  FolderDialog1->setObjectName("FolderDialog1");
  FolderDialog1->setFileMode(QFileDialog::Directory);
  // This option has an effect only in the Directory mode set above.
  FolderDialog1->setOption(QFileDialog::ShowDirsOnly);
  FolderDialog1->setAcceptMode(QFileDialog::AcceptOpen);
}

void TProperties::SetAfterCapture(const quorv::TAfterCapture& options) {
  CopyAfterCapture->setChecked(options.Copy);
  // A change to checked also enables the folder and name fields, through the connections made in
  // the constructor.
  SaveAfterCapture->setChecked(options.Save);
  // Folder and name are filled in even when the automatic save is off, so they are kept for when
  // it is switched on again.
  AutoSaveFolder->setText(QString::fromStdString(options.Folder));
  AutoSavePattern->setText(QString::fromStdString(options.Pattern));
}

quorv::TAfterCapture TProperties::AfterCapture() const {
  // The values are matched to the struct's members by position, so a reordering there has to be
  // repeated here.
  return {CopyAfterCapture->isChecked(), SaveAfterCapture->isChecked(),
          AutoSaveFolder->text().toStdString(), AutoSavePattern->text().toStdString()};
}

void TProperties::SetOcr(const quorv::TOcrSettings& options,
                         const std::vector<std::string>& installed) {
  // Empties the list first, so that a repeated call does not pile up rows.
  OcrLanguages->clear();
  std::vector<std::string> chosen;
  // Splits the names at '+'. With "jpn+eng" the first round takes "jpn" and moves to 4; the second
  // finds no '+', takes "eng" up to the length 7 and moves to 8, which ends the loop. Empty
  // pieces, as in "jpn++eng" or an empty setting, are skipped.
  for (size_t from = 0; from <= options.Languages.size();) {
    const size_t plus = std::min(options.Languages.find('+', from), options.Languages.size());
    if (plus > from) chosen.push_back(options.Languages.substr(from, plus - from));
    from = plus + 1;
  }
  auto add = [this](const std::string& name, bool checked, bool present) {
    auto* item = new QListWidgetItem(
        present ? LanguageCaption(name) : LanguageCaption(name) + " - 未インストール",
        OcrLanguages);
    // The caption is decorated for the reader, so the bare name is kept as data; Ocr() builds its
    // result from that.
    item->setData(Qt::UserRole, QString::fromStdString(name));
    // Leaving out the selectable flag gives rows that can be checked but not highlighted.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  };
  // With "jpn+fra" chosen and eng and jpn installed, the rows are jpn checked, fra checked and
  // marked as not installed, then eng unchecked. Keeping fra in the list stops a plain OK from
  // dropping it.
  for (const std::string& name : chosen)
    add(name, true, std::find(installed.begin(), installed.end(), name) != installed.end());
  for (const std::string& name : installed)
    if (std::find(chosen.begin(), chosen.end(), name) == chosen.end()) add(name, false, true);
  OcrDirection->setCurrentIndex(options.Direction);
  OcrCopyText->setChecked(options.CopyText);
}

quorv::TOcrSettings TProperties::Ocr() const {
  quorv::TOcrSettings options;
  std::string languages;
  for (int i = 0; i < OcrLanguages->count(); ++i) {
    const QListWidgetItem* item = OcrLanguages->item(i);
    if (item->checkState() != Qt::Checked) continue;
    // Joins the checked names in row order, the reverse of the split in SetOcr: jpn and eng give
    // "jpn+eng", with no '+' at either end.
    if (!languages.empty()) languages += '+';
    languages += item->data(Qt::UserRole).toString().toStdString();
  }
  if (!languages.empty()) options.Languages = languages;
  options.Direction = quorv::TOcrSettings::TDirection(OcrDirection->currentIndex());
  options.CopyText = OcrCopyText->isChecked();
  return options;
}

void TProperties::AutoSaveFolderButtonClick() {
  // An empty or vanished folder is not passed on; the chooser then stays in the folder it already
  // has.
  if (QFileInfo(AutoSaveFolder->text()).isDir())
    FolderDialog1->setDirectory(AutoSaveFolder->text());
  QString folder;
  if (Prompter().ExecuteFileDialog(*FolderDialog1, folder)) AutoSaveFolder->setText(folder);
}

void TProperties::ShowHotKeyNote() {
  // Guards against a second shift. isVisibleTo also answers true before the dialog itself is on
  // screen, where isVisible would still say false and let the layout move twice.
  if (HotKeyNote->isVisibleTo(this)) return;
  HotKeyNote->show();
  // Holds the widgets that lie below the note, whether in the panel or directly in the dialog. A
  // new one placed there must be added, or the moved rows will cover it.
  for (QWidget* below : std::initializer_list<QWidget*>{
           Label8,         HotRegion,  HotRegionOn,      Label4,           PictEditor,
           Label5,         UndoLevels, CopyAfterCapture, SaveAfterCapture, Label6,
           AutoSaveFolder, Label7,     AutoSavePattern,  Label9,           Label10,
           OcrLanguages,   Label11,    OcrDirection,     OcrCopyText,      Button1,
           Button2})
    below->move(below->x(), below->y() + kNoteHeight);
  Panel1->resize(Panel1->width(), Panel1->height() + kNoteHeight);
  // The size is fixed, so the fixed size itself has to be raised, here from 519 to 551; a plain
  // resize would be held at the old value.
  setFixedSize(width(), height() + kNoteHeight);
}

QString EditorChooserFolder(const QString& editor) {
  // "/opt/tools/edit" gives "/opt/tools". A bare "edit" gives no folder, because absolutePath
  // would turn it into the working directory of this program.
  const QString folder = editor.contains('/') ? QFileInfo(editor).absolutePath() : QString();
  return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString(kProgramsFolder);
}

void TProperties::PictEditorButtonClick() {
  OpenDialog1->setDirectory(EditorChooserFolder(PictEditor->text()));
  if (!PictEditor->text().isEmpty()) OpenDialog1->selectFile(PictEditor->text());
  QString fileName;
  if (Prompter().ExecuteFileDialog(*OpenDialog1, fileName)) PictEditor->setText(fileName);
}
