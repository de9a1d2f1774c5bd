/*
 * Both functions place subwindows by their own geometry, in creation order: one splits the area's
 * height among the open windows, the other packs minimised ones in rows from the bottom edge
 * upwards.
 */
#include "shell/WindowArrange.h"

#include <QMdiArea>
#include <QMdiSubWindow>

void TileHorizontally(QMdiArea& area) {
  QList<QMdiSubWindow*> windows;
  for (QMdiSubWindow* w : area.subWindowList(QMdiArea::CreationOrder))
    if (w->isVisible() && !w->isMinimized()) windows.append(w);
  if (windows.isEmpty()) return;
  const QRect r = area.viewport()->rect();
  const int n = int(windows.size());
  for (int i = 0; i < n; ++i) {
    QMdiSubWindow* w = windows[i];
    if (w->isMaximized()) w->showNormal();
    // Each bottom edge uses the next window's top formula, so rounding leaves no gap: height 100
    // with three windows gives 0, 33, 66 and 100.
    const int top = r.height() * i / n;
    const int bottom = r.height() * (i + 1) / n;
    w->setGeometry(0, top, r.width(), bottom - top);
  }
}

void ArrangeIcons(QMdiArea& area) {
  const QRect r = area.viewport()->rect();
  int x = 0;
  int y = r.height();
  for (QMdiSubWindow* w : area.subWindowList(QMdiArea::CreationOrder)) {
    if (!w->isMinimized()) continue;
    const QSize s = w->size();
    // A full row starts a new one above it; x > 0 keeps an icon wider than the area from leaving
    // an empty row.
    if (x > 0 && x + s.width() > r.width()) {
      x = 0;
      y -= s.height();
    }
    w->move(x, y - s.height());
    x += s.width();
  }
}
