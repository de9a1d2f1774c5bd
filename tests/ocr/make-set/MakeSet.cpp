// quorv_ocr_make_set OUTDIR: renders the text recognition picture set into OUTDIR. Each
// picture NAME.png comes with NAME.txt, its text in UTF-8 with the picture's line breaks,
// and a line in OUTDIR/manifest.tsv (file, kind, font, pt, scale, theme, direction).
// Runs on an X display (tests/ocr/make-set/remake.sh starts one under Xvfb).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QImageWriter>
#include <QScreen>
#include <QTextStream>
#include <cstdio>
#include <iterator>

#include "Render.h"

namespace {

struct FontChoice {
  const char* family;
  const char* key;  // in file names
};

// Japanese fonts Debian ships: fonts-noto-cjk, fonts-ipaexfont-gothic, fonts-ipafont-mincho.
constexpr FontChoice kFonts[] = {{"Noto Sans CJK JP", "notosans"},
                                 {"Noto Serif CJK JP", "notoserif"},
                                 {"IPAexGothic", "ipaexgothic"},
                                 {"IPAMincho", "ipamincho"}};
constexpr int kPointSizes[] = {10, 12, 15};
constexpr int kScales[] = {1, 2};

int fail(const QString& message) {
  std::fprintf(stderr, "quorv_ocr_make_set: %s\n", qPrintable(message));
  return 1;
}

// The picture in 8-bit grey when it is grey (it is with the set's palettes), else as it is.
QImage stored(const QImage& image) {
  QImage grey(image.size(), QImage::Format_Grayscale8);
  for (int y = 0; y < image.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    uchar* out = grey.scanLine(y);
    for (int x = 0; x < image.width(); ++x) {
      if (qRed(in[x]) != qGreen(in[x]) || qGreen(in[x]) != qBlue(in[x])) return image;
      out[x] = static_cast<uchar>(qRed(in[x]));
    }
  }
  return grey;
}

struct Picture {
  const char* kind;
  const char* direction;
  QImage image;
  QString text;
};

// One picture of each kind in the look; turn picks which of the texts each shows, so that
// every font, size, scale and theme meets several of them.
std::vector<Picture> picturesFor(const Look& look, int turn) {
  std::vector<Picture> pictures = {{"menu", "horizontal", {}, {}},
                                   {"dialog", "horizontal", {}, {}},
                                   {"paragraph", "horizontal", {}, {}},
                                   {"vertical", "vertical", {}, {}}};
  pictures[0].image = renderMenu(setMenus()[turn % 3], look, &pictures[0].text);
  pictures[1].image = renderDialog(setDialogs()[(turn + 1) % 3], look, &pictures[1].text);
  pictures[2].image = renderParagraph(setParagraphs()[(turn + 2) % 3], look, &pictures[2].text);
  pictures[3].image = renderColumns(setColumns()[turn % 4], look, &pictures[3].text);
  return pictures;
}

// Writes NAME.png and NAME.txt; returns what went wrong, or nothing.
QString writePicture(const QDir& out, const QString& name, const Picture& picture) {
  QImageWriter writer(out.filePath(name + QStringLiteral(".png")), "png");
  writer.setQuality(0);  // the smallest file
  if (!writer.write(stored(picture.image)))
    return writer.fileName() + QStringLiteral(": ") + writer.errorString();
  QFile text(out.filePath(name + QStringLiteral(".txt")));
  if (!text.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      text.write((picture.text + u'\n').toUtf8()) < 0 || !text.flush())
    return QStringLiteral("cannot write ") + text.fileName();
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  // Text at 96 dpi and no scaling of our own: the scale is rendered explicitly.
  qputenv("QT_FONT_DPI", "96");
  qunsetenv("QT_SCALE_FACTOR");
  qunsetenv("QT_SCREEN_SCALE_FACTORS");
  QApplication app(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  if (argc != 2) return fail(QStringLiteral("usage: quorv_ocr_make_set OUTDIR"));
  const QDir out(QString::fromLocal8Bit(argv[1]));
  if (!QDir().mkpath(out.path())) return fail(QStringLiteral("cannot make ") + out.path());
  if (QApplication::primaryScreen()->logicalDotsPerInch() != 96)
    return fail(QStringLiteral("the display's fonts are not at 96 dpi"));

  QString manifest = QStringLiteral("file\tkind\tfont\tpt\tscale\ttheme\tdirection\n");
  int count = 0;
  for (int f = 0; f < int(std::size(kFonts)); ++f) {
    const QString family = QString::fromLatin1(kFonts[f].family);
    if (QFontInfo(QFont(family)).family() != family)
      return fail(QStringLiteral("the font is missing: ") + family);
    for (int p = 0; p < int(std::size(kPointSizes)); ++p) {
      for (int s = 0; s < int(std::size(kScales)); ++s) {
        for (int dark = 0; dark < 2; ++dark) {
          Look look{QFont(family), kScales[s], dark != 0};
          look.font.setPointSize(kPointSizes[p]);
          const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
          for (const Picture& picture : picturesFor(look, f + p + s + dark)) {
            const QString name = QStringLiteral("%1-%2-%3pt-x%4-%5")
                                     .arg(QLatin1String(picture.kind), QLatin1String(kFonts[f].key))
                                     .arg(kPointSizes[p])
                                     .arg(kScales[s])
                                     .arg(theme);
            if (const QString error = writePicture(out, name, picture); !error.isEmpty())
              return fail(error);
            manifest += QStringLiteral("%1.png\t%2\t%3\t%4\t%5\t%6\t%7\n")
                            .arg(name, QLatin1String(picture.kind), family)
                            .arg(kPointSizes[p])
                            .arg(kScales[s])
                            .arg(theme, QLatin1String(picture.direction));
            ++count;
          }
        }
      }
    }
  }
  QFile file(out.filePath(QStringLiteral("manifest.tsv")));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(manifest.toUtf8()) < 0)
    return fail(QStringLiteral("cannot write the manifest"));
  std::printf("%d pictures in %s\n", count, qPrintable(out.path()));
  return 0;
}
