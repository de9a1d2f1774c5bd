/*
 * Keeps the current markup tool and style, and ties them to the menu items, the toolbar and the
 * stored settings. A tool click changes the choice without storing it; colour, width and font size
 * go through Changed, which updates the choice, writes the settings and restyles the selection in
 * the active window. The setters then bring the toolbar in line with the new value. BuildToolbar
 * supplies the widgets, and the pointers to them stay null until it has run.
 */
#include "features/markup/MarkupCommands.h"

#include <QAction>
#include <QActionGroup>
#include <QColorDialog>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSpinBox>
#include <QToolBar>
#include <cmath>

#include "ui/imagewindow/ChildUnit.h"
#include "ui/seams/Dialogs.h"
#include "ui/seams/Frame.h"

namespace {

struct TToolItem {
  const char* item;      // the menu item's object name
  const char* iconText;  // its caption on the toolbar
  TMarkupTool tool;
};

// The object names are the key by which both the toolbar and the click handler find a tool; an
// item whose name is missing here gets no toolbar caption and selects None.
constexpr TToolItem kTools[] = {
    {"MenuMarkupSelect", "選択", TMarkupTool::Select},
    {"MenuMarkupPen", "ペン", TMarkupTool::Pen},
    {"MenuMarkupLine", "直線", TMarkupTool::Line},
    {"MenuMarkupArrow", "矢印", TMarkupTool::Arrow},
    {"MenuMarkupRect", "四角形", TMarkupTool::Rect},
    {"MenuMarkupEllipse", "楕円", TMarkupTool::Ellipse},
    {"MenuMarkupMarker", "蛍光ペン", TMarkupTool::Marker},
    {"MenuMarkupFill", "塗りつぶし", TMarkupTool::Fill},
    {"MenuMarkupText", "テキスト", TMarkupTool::Text},
    {"MenuMarkupStep", "番号", TMarkupTool::Step},
};

QColor ColorOf(quorv::TMarkupColor c) { return QColor(QRgb(0xFF000000u | c)); }

QIcon Swatch(quorv::TMarkupColor c) {
  QPixmap p(16, 16);
  p.fill(ColorOf(c));
  QPainter painter(&p);
  painter.setPen(Qt::gray);
  // The grey frame keeps a white swatch visible on a light toolbar. The size is 15 and not 16, as
  // a one-pixel pen draws one pixel beyond it.
  painter.drawRect(0, 0, 15, 15);
  return QIcon(p);
}

QSpinBox* SizeBox(QToolBar& bar, const char* name, const QString& label, int min, int max,
                  int value) {
  bar.addWidget(new QLabel(label, &bar));
  auto* box = new QSpinBox(&bar);
  box->setObjectName(name);
  box->setRange(min, max);
  box->setValue(value);
  bar.addWidget(box);
  return box;
}

}  // namespace

TMarkupCommands::TMarkupCommands(TFrame& frame)
    : frame_(frame), options_(quorv::ReadMarkupOptions(frame.Settings())) {
  choice_.style = options_.style;
}

void TMarkupCommands::BuildToolbar(QToolBar& bar, const std::vector<QAction*>& tools,
                                   QAction* colorItem) {
  bar_ = &bar;
  colorItem_ = colorItem;
  auto* group = new QActionGroup(&bar);
  // Optional lets the user click off the checked tool, which a strictly exclusive group would
  // refuse; the handler then sees an unchecked item and chooses None.
  group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  for (QAction* a : tools) {
    for (const TToolItem& t : kTools)
      if (a->objectName() == t.item) a->setIconText(t.iconText);
    group->addAction(a);
    bar.addAction(a);
  }
  bar.addSeparator();
  for (quorv::TMarkupColor c : kMarkupPalette) {
    QAction* a = bar.addAction(Swatch(c), QString::fromStdString(quorv::ColorText(c)));
    a->setObjectName(QString::fromStdString("MarkupPalette" + quorv::ColorText(c).substr(1)));
    // The connection lasts as long as the toolbar but calls into this object, which must therefore
    // still exist whenever the toolbar sends signals.
    QObject::connect(a, &QAction::triggered, &bar,
                     [this, c] { Guarded(frame_.Window(), [&] { SetColor(c); }); });
  }
  bar.addAction(colorItem);
  ShowColor();
  bar.addSeparator();
  // SizeBox sets the start value before valueChanged is connected, so filling the boxes does not
  // write the settings.
  width_ = SizeBox(bar, "MarkupWidth", "線の幅", 1, quorv::kMaxMarkupWidth, options_.style.width);
  fontSize_ = SizeBox(bar, "MarkupFontSize", "文字サイズ", quorv::kMinMarkupFontSize,
                      quorv::kMaxMarkupFontSize, options_.style.fontSize);
  QObject::connect(width_, &QSpinBox::valueChanged, &bar,
                   [this](int v) { Guarded(frame_.Window(), [&] { SetWidth(v); }); });
  QObject::connect(fontSize_, &QSpinBox::valueChanged, &bar,
                   [this](int v) { Guarded(frame_.Window(), [&] { SetFontSize(v); }); });
  bar.setVisible(options_.toolbar);
}

void TMarkupCommands::MenuMarkupToolClick(QAction* Sender) {
  choice_.tool = TMarkupTool::None;
  if (Sender && Sender->isChecked())
    for (const TToolItem& t : kTools)
      if (Sender->objectName() == t.item) choice_.tool = t.tool;
  // Another tool ends the text being typed and lets go of the selection.
  if (TChildForm* w = frame_.ActiveChild()) {
    w->Markup.EndEditing();
    // Choosing Select keeps the selected object; None drops it like the drawing tools.
    if (choice_.tool != TMarkupTool::Select) w->Markup.Select(-1);
  }
}

void TMarkupCommands::MenuMarkupColorClick() {
  QColorDialog dialog(ColorOf(choice_.style.color), frame_.Window());
  dialog.setWindowTitle("色の選択");
  if (Prompter().ShowModal(dialog) != QDialog::Accepted) return;
  const QColor c = dialog.currentColor();
  // Packs the channels as 0xRRGGBB: red 255, green 224, blue 0 gives 0xFFE000.
  SetColor(quorv::TMarkupColor((c.red() << 16) | (c.green() << 8) | c.blue()));
}

void TMarkupCommands::MenuMarkupBarClick(QAction* Sender) {
  options_.toolbar = Sender ? Sender->isChecked() : !options_.toolbar;
  if (bar_) bar_->setVisible(options_.toolbar);
  quorv::WriteMarkupOptions(frame_.Settings(), options_);
}

void TMarkupCommands::SetColor(quorv::TMarkupColor color) {
  Changed([color](quorv::TMarkupStyle& s, double) { s.color = color; });
  ShowColor();
}

void TMarkupCommands::SetWidth(int width) {
  Changed([width](quorv::TMarkupStyle& s, double scale) {
    // The scale is 1 for the stored choice and the image control's pixel ratio for the selected
    // object: a width of 3 at 1.5 gives 4.5, rounded to 5.
    s.width = std::max(1, int(std::lround(width * scale)));
  });
  // Moving the box fires valueChanged, which calls SetWidth again; the comparison ends this,
  // because the box then already shows the value.
  if (width_ && width_->value() != width) width_->setValue(width);
}

void TMarkupCommands::SetFontSize(int fontSize) {
  Changed([fontSize](quorv::TMarkupStyle& s, double scale) {
    s.fontSize = std::max(1, int(std::lround(fontSize * scale)));
  });
  if (fontSize_ && fontSize_->value() != fontSize) fontSize_->setValue(fontSize);
}

void TMarkupCommands::Changed(const std::function<void(quorv::TMarkupStyle&, double)>& change) {
  change(choice_.style, 1);
  options_.style = choice_.style;
  quorv::WriteMarkupOptions(frame_.Settings(), options_);
  if (TChildForm* w = frame_.ActiveChild()) {
    const double scale = w->Image1->devicePixelRatioF();
    w->Markup.Restyle([&](quorv::TMarkupStyle& s) { change(s, scale); });
  }
}

void TMarkupCommands::ShowColor() {
  if (colorItem_) colorItem_->setIcon(Swatch(choice_.style.color));
}
