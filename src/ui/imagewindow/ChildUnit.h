// TChildForm: one open image, shown 1:1 in a scrolling image control inside an MDI
// child window of the frame. It carries the region modes (cut, fixed-size cut,
// mosaic), the markup layer, the edit history (undo and redo) and the save prompt on
// closing.
#pragma once

#include <QMdiSubWindow>
#include <QRect>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/bitmap/Bitmap.h"
#include "core/history/EditHistory.h"
#include "ui/imagewindow/ImageControl.h"
#include "ui/imagewindow/MarkupLayer.h"

class QPainter;
class QScrollArea;

class TChildForm : public QMdiSubWindow {
  Q_OBJECT
 public:
  // The window's history keeps its steps within budget, at most undoDepth to undo.
  TChildForm(quorv::THistoryBudget& budget, int undoDepth, QWidget* parent = nullptr);

  // Gives the image control the bitmap's width and height (the picture shows 1:1).
  void FitImageToBitmap();
  // The window became the active image window.
  void FormActivate();
  // The caption begins with "新規": the image has no file yet.
  bool IsUntitled() const;
  // Asked before the window closes; false keeps it open. May ask to save.
  bool FormCloseQuery();

  // Region modes.
  void CutMode();
  void CutSizeMode();
  void MosaicMode(int Mode);
  // The same rubber band for a command that only reads the picture: the rectangle
  // dragged (picture pixels, SX, SY to OX, OY exclusive) goes to take, once.
  void RegionMode(std::function<void(const QRect&)> take);
  void FormMouseMove(int X, int Y);
  void FormMouseDown(Qt::MouseButton Button, int X, int Y);
  void FormMouseUp(Qt::MouseButton Button, int X, int Y);
  // Opens the rectangle SX, SY to OX, OY in a new image window.
  void CreateCutBmp();
  // Pixelates or blurs the rectangle SX, SY to OX, OY in place.
  void CreateMosaic();

  // Undo and redo: one step of the history back or forth (nothing when there is none).
  // The picture shows the result at 1:1, and the window counts as changed.
  void DoUndo();
  void DoRedo();
  bool CanUndo() const { return history_.CanUndo(); }
  bool CanRedo() const { return history_.CanRedo(); }
  quorv::TEditHistory& History() { return history_; }

  // The picture with the markup drawn in: what saving, copying and every command
  // that reads pixels use.
  quorv::TBitmap Picture() const;
  // The markup tool and style chosen in the frame (nullptr: none, the mouse does what
  // it always did).
  const TMarkupChoice* MarkupChoice = nullptr;
  // The markup objects over the picture, editable until the pixels change.
  TMarkupLayer Markup;

  // Replaces the picture as one undoable step: the history keeps what changed, the
  // new bitmap shows at 1:1, and the window counts as changed. The markup, which the
  // new picture holds drawn in (it comes from Picture()), goes within the same step.
  // A failure leaves the picture, the markup and the history as they were.
  void ReplaceImage(quorv::TBitmap image);
  // Records a change already made to this window (its picture through Image1's
  // bitmap, its markup) as one step; the window counts as changed.
  void RecordStep(std::unique_ptr<quorv::TEditStep> step);

  // Asked on closing: the program sits in the task tray (then nothing is asked).
  std::function<bool()> InTrayResidence;

  // The outline shown over the image (pixels covered, inclusive), if any.
  std::optional<QRect> Outline() const { return outline_; }

  QScrollArea* ScrollBox1 = nullptr;
  TImageControl* Image1 = nullptr;

  bool CMode = false;
  bool CSStart = false;
  bool Mosaic = false;
  int MosaicKind = 0;
  QString FileName;
  bool Cutting = false;
  bool CutStart = false;
  int SX = 0, SY = 0;
  int OX = 0, OY = 0;
  int CX = 0, CY = 0;
  bool ForceClose = false;
  bool Modified = true;

 signals:
  // What the history offers changed (also sent when the window becomes the active one).
  void historyChanged(bool canUndo, bool canRedo);
  // A text for the frame's status panel.
  void statusText(const QString& text);
  // The picture must be saved under a name the user chooses (the close prompt's
  // "Yes"); the receiver reports its own errors.
  void saveAsNeeded(TChildForm* window);
  // A picture cut out of this one, to be shown in a new image window.
  void openAsNew(const quorv::TBitmap& bmp);
  // The window really closes (it is deleted soon after); not sent when closing only
  // minimises it.
  void closing();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void PlaceImage1();
  // Arms a region mode with the given flags and the cross cursor.
  void Arm(bool fixedSize, bool mosaic);
  // Ends the mode: idle flags and the default cursor.
  void Disarm();
  // Frees the window (ForceClose) or only minimises it.
  void FormClose(QCloseEvent* event);
  void FinishDrag(int X, int Y);
  void SetOutline(std::optional<QRect> outline);
  void PaintOutline(QPainter& painter) const;
  // After the picture moved through the history: shown anew and reported.
  void HistoryMoved();
  void ReportHistory();
  // Markup: the image control's events while a markup tool is chosen.
  void ConnectMarkup();
  bool MarkupTakesMouse() const;
  void MarkupMouseDown(QPoint p);

  quorv::TEditHistory history_;
  // Where the rectangle of RegionMode goes (empty in the other modes).
  std::function<void(const QRect&)> takeRegion_;
  QWidget* imageHost_ = nullptr;
  std::optional<QRect> outline_;
};

// The caption prefix of images that have no file yet.
inline const QString kUntitledPrefix = QStringLiteral("新規");
