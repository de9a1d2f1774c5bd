// The markup tools of the frame: the tool items of the menu 「注釈(&N)」 and of its
// toolbar, the colour (a small palette and the colour dialog), the line width and the
// font size. Image windows follow Choice(); a change of colour or size also restyles
// the object selected in the active window. The choices are kept in the INI.
#pragma once

#include <QString>
#include <vector>

#include "core/markup/MarkupOptions.h"
#include "ui/imagewindow/MarkupLayer.h"

class QAction;
class QSpinBox;
class QToolBar;
class TFrame;

class TMarkupCommands {
 public:
  explicit TMarkupCommands(TFrame& frame);

  const TMarkupChoice& Choice() const { return choice_; }
  bool ToolbarShown() const { return options_.toolbar; }

  // Fills the markup toolbar: the tool items, the palette, the colour item, width and
  // font size. The tool items become one group, of which at most one is checked.
  void BuildToolbar(QToolBar& bar, const std::vector<QAction*>& tools, QAction* colorItem);

  // Every tool item: its tool is chosen, or none when it is clicked off.
  void MenuMarkupToolClick(QAction* Sender);
  // The colour dialog.
  void MenuMarkupColorClick();
  // Shows or hides the toolbar (a check mark).
  void MenuMarkupBarClick(QAction* Sender);

  void SetColor(quorv::TMarkupColor color);
  void SetWidth(int width);
  void SetFontSize(int fontSize);

 private:
  // Stores the choices and gives the change to the active window's selected object.
  void Changed(const std::function<void(quorv::TMarkupStyle&, double scale)>& change);
  void ShowColor();

  TFrame& frame_;
  quorv::TMarkupOptions options_;
  TMarkupChoice choice_;
  QToolBar* bar_ = nullptr;
  QAction* colorItem_ = nullptr;
  QSpinBox* width_ = nullptr;
  QSpinBox* fontSize_ = nullptr;
};

// The palette of the toolbar, as 0xRRGGBB.
inline constexpr quorv::TMarkupColor kMarkupPalette[] = {0xFF0000, 0x0000FF, 0x00A000,
                                                         0xFFE000, 0x000000, 0xFFFFFF};
