#include "shell/QtJapanese.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Texts Qt's Japanese catalogue lacks: the file dialogs' type column names a folder,
// a drive or a file of unknown type in these words.
class TMissingQtTexts : public QTranslator {
 public:
  using QTranslator::QTranslator;
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* sourceText, const char*, int) const override {
    if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
    if (qstrcmp(sourceText, "Folder") == 0) return QStringLiteral("フォルダー");
    if (qstrcmp(sourceText, "Drive") == 0) return QStringLiteral("ドライブ");
    if (qstrcmp(sourceText, "File") == 0) return QStringLiteral("ファイル");
    return {};
  }
};

}  // namespace

bool InstallQtJapanese(QCoreApplication& app) {
  QCoreApplication::installTranslator(new TMissingQtTexts(&app));
  auto* translator = new QTranslator(&app);
  // "qt_ja" is the catalogue that pulls in every Qt module's Japanese texts.
  if (!translator->load("qt_ja", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}
