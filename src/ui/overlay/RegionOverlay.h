// The region overlay: the frozen picture of every monitor shown full screen, one
// window per screen, on which the user drags, adjusts and confirms a rectangle.
// Qt GUI only (no widgets), so that any program with a QGuiApplication and a
// DesktopServices can use it:
//
//   // the caller has hidden its own windows
//   if (std::optional<TRegionCapture> got = SelectRegion(desktop)) use(got->picture);
//
// The selection's rules are core/region's; these windows turn events into its calls
// and paint what it holds.
#pragma once

#include <QObject>
#include <memory>
#include <optional>
#include <vector>

#include "core/bitmap/Bitmap.h"
#include "core/desktop/DesktopServices.h"
#include "core/region/RegionSelect.h"
#include "core/region/RegionView.h"

class TOverlayScreen;

// A confirmed region: the device pixels of the frozen picture, and where they were.
struct TRegionCapture {
  quorv::TBitmap picture;
  quorv::TRect rect;
};

class TRegionOverlay : public QObject {
  Q_OBJECT
 public:
  // picture: the frozen picture of bounds (device pixels, the whole virtual screen);
  // windows: the frames to offer, topmost first.
  TRegionOverlay(quorv::TBitmap picture, const quorv::TRect& bounds,
                 std::vector<quorv::TRect> windows);
  ~TRegionOverlay() override;

  // Shows a window on every screen, over everything else, with the keyboard.
  void Show();
  // Shows the overlay and waits until the user confirms (the rectangle) or cancels
  // (nullopt). The windows are closed when it returns.
  std::optional<quorv::TRect> Exec();

  const quorv::TBitmap& Picture() const { return picture_; }
  const quorv::TRect& Bounds() const { return select_.Bounds(); }
  const quorv::TRegionSelect& Select() const { return select_; }

  // What the screen windows report, in device pixels of the screen they are on.
  void PointerMoved(quorv::TPoint p);
  void ButtonPressed(quorv::TPoint p, bool left);
  void ButtonReleased(quorv::TPoint p, bool left);
  void DoubleClicked();
  void KeyPressed(int key, Qt::KeyboardModifiers modifiers);

 signals:
  void confirmed(quorv::TRect r);
  void cancelled();

 private:
  friend class TOverlayScreen;
  // The rectangles that show the pointer, the selection and the offered frame now.
  std::vector<quorv::TRect> Decorations() const;
  // Repaints where the decorations were before `change` and where they are after it.
  template <class F>
  void Changing(F change);
  void Confirm();
  int HandleSize(quorv::TPoint at) const;

  quorv::TBitmap picture_;
  quorv::TRegionSelect select_;
  std::vector<std::unique_ptr<TOverlayScreen>> screens_;
  bool done_ = false;
};

// The whole sequence for a program that has hidden its own windows: freezes every
// monitor into one picture through the desktop, shows the overlay over it and gives
// the confirmed rectangle's pixels; nullopt when the user cancels. Throws TGrabError
// when the screen cannot be read (nothing is shown then).
std::optional<TRegionCapture> SelectRegion(quorv::DesktopServices& desktop);
