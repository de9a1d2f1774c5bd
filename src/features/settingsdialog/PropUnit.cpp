#include "features/settingsdialog/PropUnit.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFrame>
#include <QLabel>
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
constexpr int kNoteHeight = 32;  // the room the note takes: two lines and a gap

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
  setFixedSize(321, 228);

  Panel1 = Place(new QFrame(this), "Panel1", 8, 8, 305, 181);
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
  Label4 = Place(new QLabel("外部画像エディタ", Panel1), "Label4", 8, 92, 120, 14);
  PictEditor = Place(new TEllipsesEdit(Panel1), "PictEditor", 16, 108, 273, 21);
  PictEditor->SetColor(Qt::white);
  PictEditor->SetDeactiveColor(Qt::white);
  PictEditor->OnButtonClick = [this](TEllipsesEdit&) {
    Guarded(this, [this] { PictEditorButtonClick(); });
  };
  Label5 = Place(new QLabel("元に戻せる回数", Panel1), "Label5", 8, 136, 120, 14);
  UndoLevels = Place(new TSpinEdit(1, 9999, Panel1), "UndoLevels", 16, 152, 73, 21);

  Button2 = Place(new QPushButton("&OK", this), "Button2", 158, 196, 75, 25);
  Button1 = Place(new QPushButton("中止(&C)", this), "Button1", 238, 196, 75, 25);
  connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
  connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
  Button1->setDefault(true);

  // Cancel, OK, then the fields of the panel.
  setTabOrder(Button1, Button2);
  setTabOrder(Button2, HotActive);
  setTabOrder(HotActive, HotDesktop);
  setTabOrder(HotDesktop, HotActiveOn);
  setTabOrder(HotActiveOn, HotDesktopOn);
  setTabOrder(HotDesktopOn, PictEditor);
  setTabOrder(PictEditor, UndoLevels);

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
}

void TProperties::ShowHotKeyNote() {
  if (HotKeyNote->isVisibleTo(this)) return;
  HotKeyNote->show();
  for (QWidget* below :
       std::initializer_list<QWidget*>{Label4, PictEditor, Label5, UndoLevels, Button1, Button2})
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
