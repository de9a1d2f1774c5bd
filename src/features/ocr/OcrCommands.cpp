/*
 * Connects the two reading commands to the progress window and the result dialog. Both commands
 * meet in Read, which hands the picture to a TOcrProgress; when its thread is done, Finished gets
 * the result in the UI thread and shows the text or the reason for the failure.
 */
#include "features/ocr/OcrCommands.h"

#include <QApplication>
#include <QClipboard>

#include "core/desktop/DesktopGeometry.h"
#include "features/ocr/OcrProgress.h"
#include "features/ocr/OcrTextForm.h"
#include "ui/imagewindow/ChildUnit.h"
#include "ui/seams/Dialogs.h"
#include "ui/seams/Frame.h"

namespace quorv {

// OcrOptionsFor casts one enum to the other, so their values must stay equal.
static_assert(int(TOcrSettings::Auto) == int(TOcrDirection::Auto) &&
              int(TOcrSettings::Horizontal) == int(TOcrDirection::Horizontal) &&
              int(TOcrSettings::Vertical) == int(TOcrDirection::Vertical));

TOcrOptions OcrOptionsFor(const TOcrSettings& settings, int width, int height,
                          const std::optional<TRect>& region) {
  TOcrOptions options;
  options.languages = settings.Languages;
  options.direction = TOcrDirection(settings.Direction);
  // A rectangle dragged past the picture's edges reads what of it lies on the picture.
  if (region) options.region = IntersectRect(*region, TRect{0, 0, width, height});
  return options;
}

}  // namespace quorv

void TOcrCommands::MenuOCRReadClick() {
  if (TChildForm* child = frame_.ActiveChild()) Read(*child, std::nullopt);
}

void TOcrCommands::MenuOCRRegionClick() {
  TChildForm* child = frame_.ActiveChild();
  if (!child) return;
  child->RegionMode([this, child](const QRect& r) {
    // QRect::right() is left + width - 1, while TRect's right edge is exclusive: left 10 and width
    // 5 must give 15, not 14.
    Read(*child, quorv::TRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
  });
}

void TOcrCommands::Read(TChildForm& child, const std::optional<quorv::TRect>& region) {
  // The destructor cancels the old reading and waits for its thread, so a window has at most one;
  // with none running this deletes null.
  delete TOcrProgress::Of(child);
  quorv::TBitmap picture = child.Picture();
  // Needs the picture's size, so it comes before the picture is moved away.
  quorv::TOcrOptions options =
      quorv::OcrOptionsFor(Options, picture.Width(), picture.Height(), region);
  new TOcrProgress(child, std::move(picture), std::move(options),
                   [this](const quorv::TOcrResult& result) { Finished(result); });
}

void TOcrCommands::Finished(const quorv::TOcrResult& result) {
  if (result.status != quorv::TOcrStatus::Ok) {
    MessageDlg(frame_.Window(), QString::fromStdString(result.message), QMessageBox::Warning,
               QMessageBox::Ok);
    return;
  }
  const QString text = QString::fromStdString(result.text);
  if (Options.CopyText) QApplication::clipboard()->setText(text);
  TOcrTextForm form(text, frame_.Window());
  Prompter().ShowModal(form);
}
