#include "ui/overlay/RegionOverlay.h"

#include <QBackingStore>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/desktop/DesktopGeometry.h"

using quorv::TPoint;
using quorv::TRect;

namespace {

QRect ToQRect(const TRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }
TRect ToTRect(const QRect& r) {
  return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

bool Holds(const TRect& r, TPoint p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The frozen picture as Qt paints it, sharing the bitmap's rows (B, G, R, spare).
QImage ImageOf(const quorv::TBitmap& b) {
  return QImage(b.Bits(), b.Width(), b.Height(), qsizetype(b.Stride()), QImage::Format_RGB32);
}

const QColor kDim(0, 0, 0, 120);
const QColor kAccent(0x2F, 0x9B, 0xFF);
const QColor kCrosshair(255, 255, 255, 150);
const QColor kBox(0x20, 0x20, 0x20, 220);

// Sizes in device pixels at scale 1.
constexpr int kHandleSize = 7;
constexpr int kGap = 20;  // between the pointer and the magnifier
constexpr int kFontPixels = 12;
constexpr int kTextLine = 18;
constexpr int kDecorationMargin = 4;

// The rectangle in device pixels and the scale factor of a screen.
quorv::TScreenPlace PlaceOf(const QScreen* screen) {
  const QRect g = screen->geometry();
  return {ToTRect(QRect(g.topLeft(), (QSizeF(g.size()) * screen->devicePixelRatio()).toSize())),
          screen->devicePixelRatio()};
}

}  // namespace

// One screen's window: its rectangle in device pixels and scale factor; it paints in
// device pixels of the whole screen (its painter set so) and reports events in them.
// It serves one overlay at a time (Attach) and outlives it (see KeepScreen).
//
// Its buffer is painted whole once, then only where the decorations change: a window
// uncovered again (the server's exposures) is sent the buffer as it is. The first paint
// goes in bands, each sent to the window system as soon as it is done, so that the
// server takes in one band while the next is painted.
class TOverlayScreen : public QWindow {
 public:
  explicit TOverlayScreen(QScreen* screen) : buffer_(this), place_(PlaceOf(screen)) {
    setSurfaceType(QSurface::RasterSurface);
    setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint);
    setScreen(screen);
    setGeometry(screen->geometry());
    setCursor(Qt::BlankCursor);
    setObjectName("RegionOverlay");
  }

  // Whether the window still matches its screen (which may have moved or changed scale).
  bool FitsScreen() const {
    const quorv::TScreenPlace now = PlaceOf(screen());
    return now.device == place_.device && now.scale == place_.scale &&
           geometry() == screen()->geometry();
  }
  // Shows the overlay's picture from the next exposure on.
  void Attach(TRegionOverlay& owner) {
    owner_ = &owner;
    image_ = ImageOf(owner.Picture());
    painted_ = false;
    dirty_ = {};
  }
  // Hidden, without the keyboard, and holding nothing of the overlay's.
  void Detach() {
    setKeyboardGrabEnabled(false);
    hide();
    takesKeyboard_ = keyboardGrabbed_ = painted_ = false;
    setProperty("keyboardGrabbed", false);
    owner_ = nullptr;
    image_ = QImage();
    dirty_ = {};
  }

  // This window takes the keyboard once it is on the screen (no window manager
  // gives an override-redirect window the focus).
  void TakeKeyboard() {
    takesKeyboard_ = true;
    if (isExposed()) GrabKeyboard();
  }

  const quorv::TScreenPlace& Place() const { return place_; }

  // Repaints the device rectangle's part on this screen.
  void UpdateDevice(const TRect& r) {
    const TRect on = quorv::IntersectRect(r, place_.device);
    if (quorv::IsRectEmpty(on)) return;
    const double s = place_.scale;
    const QRectF local((on.left - place_.device.left) / s, (on.top - place_.device.top) / s,
                       on.Width() / s, on.Height() / s);
    dirty_ += local.toAlignedRect();
    requestUpdate();
  }

 protected:
  bool event(QEvent* e) override {
    if (e->type() != QEvent::UpdateRequest) return QWindow::event(e);
    if (painted_ && isExposed() && !dirty_.isEmpty()) Render(std::exchange(dirty_, {}));
    return true;
  }
  void exposeEvent(QExposeEvent*) override {
    if (!isExposed() || !owner_) return;
    if (takesKeyboard_ && !keyboardGrabbed_) GrabKeyboard();
    if (painted_) return buffer_.flush(QRect(QPoint(), size()));
    buffer_.resize(size());
    const QRect all(QPoint(), size());
    const int step = (height() + kBands - 1) / kBands;
    for (int y = 0; y < height(); y += step) Render(QRect(0, y, width(), step) & all);
    painted_ = true;
    dirty_ = {};
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (owner_) owner_->PointerMoved(Device(e));
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (owner_) owner_->ButtonPressed(Device(e), e->button() == Qt::LeftButton);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (owner_) owner_->ButtonReleased(Device(e), e->button() == Qt::LeftButton);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (owner_ && e->button() == Qt::LeftButton) owner_->DoubleClicked();
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (owner_) owner_->KeyPressed(e->key(), e->modifiers());
  }

 private:
  static constexpr int kBands = 8;

  TPoint Device(const QMouseEvent* e) const {
    return quorv::DeviceFromLocal(place_, e->position().x(), e->position().y());
  }
  // Paints the region (in this window's coordinates) into the buffer and sends it.
  void Render(const QRegion& region) {
    buffer_.beginPaint(region);
    {
      QPainter p(buffer_.paintDevice());
      p.setClipRegion(region);
      Paint(p, region.boundingRect());
    }
    buffer_.endPaint();
    buffer_.flush(region);
  }
  void Paint(QPainter& p, const QRect& rect);
  void PaintSelection(QPainter& p, const TRect& r, bool handles);
  void PaintLabel(QPainter& p, const QString& text, const TRect& at);
  void PaintMagnifier(QPainter& p);

  // Another client may hold the keyboard for a moment (a window manager busy with the
  // frame's minimising): the grab is tried again until it holds.
  void GrabKeyboard() {
    requestActivate();
    keyboardGrabbed_ = setKeyboardGrabEnabled(true);
    setProperty("keyboardGrabbed", keyboardGrabbed_);
    if (!keyboardGrabbed_)
      QTimer::singleShot(10, this, [this] {
        if (isExposed() && !keyboardGrabbed_) GrabKeyboard();
      });
  }

  TRegionOverlay* owner_ = nullptr;
  bool takesKeyboard_ = false, keyboardGrabbed_ = false, painted_ = false;
  QBackingStore buffer_;
  QRegion dirty_;
  QImage image_;
  quorv::TScreenPlace place_;
};

// Paints `rect` (in this window's coordinates).
void TOverlayScreen::Paint(QPainter& p, const QRect& rect) {
  const double s = place_.scale;
  p.scale(1 / s, 1 / s);
  p.translate(-place_.device.left, -place_.device.top);
  // The part to paint, in device pixels.
  const QRect exposed = QRectF(rect.x() * s + place_.device.left, rect.y() * s + place_.device.top,
                               rect.width() * s, rect.height() * s)
                            .toAlignedRect() &
                        ToQRect(place_.device);
  const TRect& bounds = owner_->Bounds();
  p.drawImage(exposed.topLeft(), image_, exposed.translated(-bounds.left, -bounds.top));

  const quorv::TRegionSelect& select = owner_->Select();
  const std::optional<TRect> shown = select.Selection() ? select.Selection() : select.Offered();
  QRegion dimmed(exposed);
  if (shown) dimmed -= ToQRect(*shown);
  for (const QRect& r : dimmed) p.fillRect(r, kDim);

  QFont font = p.font();
  font.setPixelSize(int(std::lround(kFontPixels * s)));
  p.setFont(font);
  if (shown) {
    PaintSelection(p, *shown, select.Selection() && !select.Dragging());
    const QString text = QString::fromStdString(quorv::SizeText(*shown));
    const int w = p.fontMetrics().horizontalAdvance(text) + int(12 * s);
    PaintLabel(p, text, quorv::PlaceLabel(*shown, w, int(kTextLine * s), place_.device));
  }
  // The crosshair and the magnifier belong to the screen with the pointer.
  if (Holds(place_.device, select.Pointer())) {
    const TPoint at = select.Pointer();
    p.fillRect(QRect(place_.device.left, at.y, place_.device.Width(), 1), kCrosshair);
    p.fillRect(QRect(at.x, place_.device.top, 1, place_.device.Height()), kCrosshair);
    PaintMagnifier(p);
  }
}

void TOverlayScreen::PaintSelection(QPainter& p, const TRect& r, bool handles) {
  const QRect q = ToQRect(r);
  p.setPen(QPen(kAccent, 0));
  p.setBrush(Qt::NoBrush);
  p.drawRect(q.adjusted(0, 0, -1, -1));
  if (!handles) return;
  const int size = owner_->HandleSize({r.left, r.top});
  const int h = size / 2;
  const int xs[] = {r.left, (r.left + r.right - 1) / 2, r.right - 1};
  const int ys[] = {r.top, (r.top + r.bottom - 1) / 2, r.bottom - 1};
  for (int y : ys)
    for (int x : xs)
      if (x != xs[1] || y != ys[1]) p.fillRect(QRect(x - h, y - h, size, size), kAccent);
}

void TOverlayScreen::PaintLabel(QPainter& p, const QString& text, const TRect& at) {
  p.fillRect(ToQRect(at), kBox);
  p.setPen(Qt::white);
  p.drawText(ToQRect(at), Qt::AlignCenter, text);
}

void TOverlayScreen::PaintMagnifier(QPainter& p) {
  const double s = place_.scale;
  const TPoint at = owner_->Select().Pointer();
  const int cell = int(std::lround(quorv::kMagnifierZoom * s));
  const int side = cell * quorv::kMagnifierCells, line = int(kTextLine * s);
  const TRect box = quorv::PlaceBeside(at, side, side + 2 * line, int(kGap * s), place_.device);
  const quorv::TBitmap cells = quorv::MagnifierCells(owner_->Picture(), owner_->Bounds(), at);
  const QRect zoomed(box.left, box.top, side, side);
  p.fillRect(ToQRect(box), kBox);
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  p.drawImage(zoomed, ImageOf(cells));
  p.setPen(QPen(QColor(0, 0, 0, 60), 0));
  for (int i = 1; i < quorv::kMagnifierCells; ++i) {
    p.drawLine(box.left + i * cell, box.top, box.left + i * cell, box.top + side - 1);
    p.drawLine(box.left, box.top + i * cell, box.left + side - 1, box.top + i * cell);
  }
  const int mid = quorv::kMagnifierRadius * cell;
  p.setPen(QPen(Qt::white, 0));
  p.drawRect(box.left + mid - 1, box.top + mid - 1, cell + 1, cell + 1);
  p.setPen(QPen(Qt::black, 0));
  p.drawRect(box.left + mid, box.top + mid, cell - 1, cell - 1);

  const quorv::TColorValue colour = cells.ColorAt(quorv::kMagnifierRadius, quorv::kMagnifierRadius);
  const QRect first(box.left, box.top + side, side, line), second = first.translated(0, line);
  p.setPen(Qt::white);
  p.drawText(first, Qt::AlignCenter, QString::fromStdString(quorv::PointText(at)));
  const int swatch = line / 2;
  p.fillRect(QRect(second.left() + swatch, second.center().y() - swatch / 2, swatch, swatch),
             QColor(quorv::RedOf(colour), quorv::GreenOf(colour), quorv::BlueOf(colour)));
  p.drawText(second, Qt::AlignCenter, QString::fromStdString(quorv::ColourText(colour)));
}

namespace {

// The screens' windows between overlays, hidden, one per screen. A window keeps its
// buffer, already mapped in this program and in the X server: a new screen-sized
// buffer costs a page fault per page on both sides on its first paint, which on a
// 3840x2160 screen was most of the time from the hotkey to the overlay.
std::vector<std::unique_ptr<TOverlayScreen>>& IdleScreens() {
  static std::vector<std::unique_ptr<TOverlayScreen>> idle;
  return idle;
}

// The kept windows go before the application closes its connection to the window system.
void DropIdleScreens() { IdleScreens().clear(); }

std::unique_ptr<TOverlayScreen> TakeScreen(QScreen* screen) {
  std::vector<std::unique_ptr<TOverlayScreen>>& idle = IdleScreens();
  std::erase_if(idle, [](const auto& w) { return !w->FitsScreen(); });
  const auto kept =
      std::find_if(idle.begin(), idle.end(), [&](const auto& w) { return w->screen() == screen; });
  if (kept == idle.end()) return std::make_unique<TOverlayScreen>(screen);
  std::unique_ptr<TOverlayScreen> w = std::move(*kept);
  idle.erase(kept);
  return w;
}

void KeepScreen(std::unique_ptr<TOverlayScreen> w) {
  static QPointer<QCoreApplication> registered;
  if (registered != QCoreApplication::instance()) {
    qAddPostRoutine(DropIdleScreens);
    registered = QCoreApplication::instance();
  }
  w->Detach();
  std::vector<std::unique_ptr<TOverlayScreen>>& idle = IdleScreens();
  std::erase_if(idle, [&](const auto& kept) { return kept->screen() == w->screen(); });
  idle.push_back(std::move(w));
}

}  // namespace

TRegionOverlay::TRegionOverlay(quorv::TBitmap picture, const TRect& bounds,
                               std::vector<TRect> windows)
    : picture_(std::move(picture)), select_(bounds, std::move(windows)) {
  for (QScreen* screen : QGuiApplication::screens()) screens_.push_back(TakeScreen(screen));
  for (const auto& s : screens_) s->Attach(*this);
  const QPoint cursor = QCursor::pos();
  for (const auto& s : screens_)
    if (s->geometry().contains(cursor))
      select_.MoveTo(quorv::DeviceFromLocal(s->Place(), cursor.x() - s->x(), cursor.y() - s->y()));
}

TRegionOverlay::~TRegionOverlay() {
  for (std::unique_ptr<TOverlayScreen>& s : screens_) KeepScreen(std::move(s));
}

void TRegionOverlay::Show() {
  // Raised first: a kept window lies below every window made since it was.
  for (const auto& s : screens_) {
    s->raise();
    s->show();
  }
  if (!screens_.empty()) screens_.front()->TakeKeyboard();
}

std::optional<TRect> TRegionOverlay::Exec() {
  std::optional<TRect> result;
  QEventLoop loop;
  connect(this, &TRegionOverlay::confirmed, &loop, [&](TRect r) {
    result = r;
    loop.quit();
  });
  connect(this, &TRegionOverlay::cancelled, &loop, &QEventLoop::quit);
  Show();
  loop.exec();
  for (const auto& s : screens_) s->Detach();
  return result;
}

int TRegionOverlay::HandleSize(TPoint at) const {
  std::vector<quorv::TScreenPlace> places;
  for (const auto& s : screens_) places.push_back(s->Place());
  const quorv::TScreenPlace* on = quorv::ScreenAt(places, at);
  return int(std::lround(kHandleSize * (on ? on->scale : 1.0)));
}

std::vector<TRect> TRegionOverlay::Decorations() const {
  std::vector<TRect> list;
  const TRect& b = select_.Bounds();
  const TPoint p = select_.Pointer();
  list.push_back({b.left, p.y, b.right, p.y + 1});
  list.push_back({p.x, b.top, p.x + 1, b.bottom});
  // The magnifier lies within its size and gap around the pointer (times the largest
  // scale there is); the selection's handles and label within a margin around it.
  double scale = 1;
  for (const auto& s : screens_) scale = std::max(scale, s->Place().scale);
  const int reach = int(std::ceil(
      (kGap + quorv::kMagnifierZoom * quorv::kMagnifierCells + 2 * kTextLine + kDecorationMargin) *
      scale));
  list.push_back({p.x - reach, p.y - reach, p.x + reach, p.y + reach});
  const int margin = int(std::ceil((kTextLine + kHandleSize + kDecorationMargin) * scale));
  for (const std::optional<TRect>& r : {select_.Selection(), select_.Offered()})
    if (r)
      list.push_back({r->left - margin, r->top - margin, r->right + margin, r->bottom + margin});
  return list;
}

template <class F>
void TRegionOverlay::Changing(F change) {
  std::vector<TRect> dirty = Decorations();
  change();
  for (const TRect& r : Decorations()) dirty.push_back(r);
  for (const auto& s : screens_)
    for (const TRect& r : dirty) s->UpdateDevice(r);
}

void TRegionOverlay::PointerMoved(TPoint p) {
  Changing([&] { select_.MoveTo(p); });
}

void TRegionOverlay::ButtonPressed(TPoint p, bool left) {
  if (!left) {
    done_ = true;
    return emit cancelled();
  }
  Changing([&] { select_.Press(p, HandleSize(p)); });
}

void TRegionOverlay::ButtonReleased(TPoint p, bool left) {
  if (left) Changing([&] { select_.Release(p); });
}

void TRegionOverlay::DoubleClicked() {
  Changing([&] { select_.Release(select_.Pointer()); });
  Confirm();
}

void TRegionOverlay::Confirm() {
  if (done_) return;
  if (const std::optional<TRect> r = select_.Confirmed()) {
    done_ = true;
    emit confirmed(*r);
  }
}

void TRegionOverlay::KeyPressed(int key, Qt::KeyboardModifiers modifiers) {
  const int step = modifiers & Qt::ShiftModifier ? quorv::kShiftNudgeStep : quorv::kNudgeStep;
  const bool resize = modifiers & Qt::ControlModifier;
  int dx = 0, dy = 0;
  switch (key) {
    case Qt::Key_Escape:
      if (done_) return;
      done_ = true;
      return emit cancelled();
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return Confirm();
    case Qt::Key_Left:
      dx = -step;
      break;
    case Qt::Key_Right:
      dx = step;
      break;
    case Qt::Key_Up:
      dy = -step;
      break;
    case Qt::Key_Down:
      dy = step;
      break;
    default:
      return;
  }
  Changing([&] { select_.Nudge(dx, dy, resize); });
  // The hidden pointer follows where a window position names the pixel exactly.
  for (const auto& s : screens_) {
    const quorv::TScreenPlace& place = s->Place();
    const TPoint at = select_.Pointer();
    if (place.scale != 1 || !Holds(place.device, at)) continue;
    QCursor::setPos(s->screen(), at.x, at.y);
  }
}

std::optional<TRegionCapture> SelectRegion(quorv::DesktopServices& desktop) {
  TRect bounds = desktop.WindowRect(desktop.DesktopWindow());
  quorv::TBitmap picture = desktop.GrabScreen(bounds);
  // A desktop whose picture is not measured as its screen (a portal's shot at another
  // scale) is shown as it came, from the screen's top left.
  bounds.right = bounds.left + picture.Width();
  bounds.bottom = bounds.top + picture.Height();
  std::vector<TRect> windows = quorv::OfferedFrames(desktop);
  TRegionOverlay overlay(std::move(picture), bounds, std::move(windows));
  const std::optional<TRect> r = overlay.Exec();
  if (!r) return std::nullopt;
  return TRegionCapture{quorv::CutFrozen(overlay.Picture(), bounds, *r), *r};
}
