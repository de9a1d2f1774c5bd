/*
 * These tests check the toolbar pictures and the program icon pixel by pixel. Each icon passes
 * first through DrawnSize, which yields the base size only for an icon holding exactly that size
 * and its double. Pixels and SharpAtTwice both build on that size, so an icon with another set of
 * sizes makes them work with an empty one. CountAlpha then shows that a picture has both
 * background and shape.
 */
#include <QIcon>
#include <QImage>
#include <QTest>
#include <climits>

#include "ui/seams/CommandPictures.h"

namespace {

// The size an icon was drawn at: it holds that size and twice that size, or
// an empty size when it holds anything else.
QSize DrawnSize(const QIcon& icon) {
  const QList<QSize> sizes = icon.availableSizes();
  // The order matters: {16, 32} gives 16, while {32, 16} or a single size gives an empty QSize,
  // which the size comparisons in the tests then reject.
  return sizes.size() == 2 && sizes[1] == sizes[0] * 2 ? sizes[0] : QSize();
}

// At a scale factor of 2 the icon gives the drawn picture with every pixel
// doubled (sharp), not a smoothed enlargement.
bool SharpAtTwice(const QIcon& icon) {
  const QSize drawn = DrawnSize(icon);
  const QImage one = icon.pixmap(drawn, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
  const QPixmap twicePixmap = icon.pixmap(drawn, 2.0);
  const QImage twice = twicePixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  // Checking the size first keeps the loop below in range: for a 16 pixel picture x runs to 31,
  // and 31 / 2 = 15 is the last column of the small image.
  if (twicePixmap.devicePixelRatio() != 2.0 || twice.size() != drawn * 2) return false;
  for (int y = 0; y < twice.height(); ++y)
    for (int x = 0; x < twice.width(); ++x)
      if (twice.pixel(x, y) != one.pixel(x / 2, y / 2)) return false;
  return true;
}

QImage Pixels(const QIcon& icon) {
  return icon.pixmap(DrawnSize(icon)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Counts fully transparent and fully opaque pixels.
void CountAlpha(const QImage& img, int& clear, int& opaque) {
  clear = opaque = 0;
  for (int y = 0; y < img.height(); ++y) {
    // Reading a row as QRgb needs a 32-bit ARGB image, which Pixels guarantees by converting.
    const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      // Each comparison adds 0 or 1. A half-transparent pixel raises neither count, so the two
      // then add up to less than the pixel total.
      clear += qAlpha(row[x]) == 0;
      opaque += qAlpha(row[x]) == 255;
    }
  }
}

}  // namespace

class CommandPicturesTest : public QObject {
  Q_OBJECT

 private slots:
  void EachPictureIsDrawnAt16WithShapeAndBackground_data() {
    QTest::addColumn<int>("index");
    for (int i = 0; i < kCommandPictureCount; ++i) QTest::addRow("%d", i) << i;
  }
  void EachPictureIsDrawnAt16WithShapeAndBackground() {
    QFETCH(int, index);
    const QIcon icon = CommandPicture(index);
    QVERIFY(!icon.isNull());
    QCOMPARE(DrawnSize(icon), QSize(16, 16));
    const QImage img = Pixels(icon);
    QCOMPARE(img.size(), QSize(16, 16));
    int clear = 0, opaque = 0;
    CountAlpha(img, clear, opaque);
    QVERIFY2(clear > 0, "no transparent pixel");
    QVERIFY2(opaque > 0, "no opaque pixel");
    QCOMPARE(clear + opaque, 16 * 16);  // pixel art: no half-transparent pixels
    QVERIFY(SharpAtTwice(icon));
  }

  void NoTwoPicturesAreTheSame() {
    QList<QImage> images;
    for (int i = 0; i < kCommandPictureCount; ++i) images.append(Pixels(CommandPicture(i)));
    for (int a = 0; a < images.size(); ++a)
      for (int b = a + 1; b < images.size(); ++b)
        QVERIFY2(images[a] != images[b],
                 qPrintable(QString("pictures %1 and %2 are equal").arg(a).arg(b)));
  }

  void IndexOutsideTheListGivesAnEmptyIcon_data() {
    QTest::addColumn<int>("index");
    // -1 and the count are the nearest indexes outside the range; the two extremes cover
    // arithmetic on the index that could overflow.
    QTest::newRow("-1") << -1;
    QTest::newRow("count") << kCommandPictureCount;
    QTest::newRow("INT_MIN") << INT_MIN;
    QTest::newRow("INT_MAX") << INT_MAX;
  }
  void IndexOutsideTheListGivesAnEmptyIcon() {
    QFETCH(int, index);
    QVERIFY(CommandPicture(index).isNull());
  }

  void ProgramIconIsDrawnAt32WithShapeAndBackground() {
    const QIcon icon = ProgramIcon();
    QCOMPARE(DrawnSize(icon), QSize(32, 32));
    int clear = 0, opaque = 0;
    CountAlpha(Pixels(icon), clear, opaque);
    QVERIFY(clear > 0);
    QVERIFY(opaque > 0);
    QCOMPARE(clear + opaque, 32 * 32);
    QVERIFY(SharpAtTwice(icon));
  }
};

QTEST_MAIN(CommandPicturesTest)
#include "CommandPicturesTest.moc"
