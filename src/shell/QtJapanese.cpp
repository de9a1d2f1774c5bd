#include "shell/QtJapanese.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool InstallQtJapanese(QCoreApplication& app) {
  auto* translator = new QTranslator(&app);
  // "qt_ja" is the catalogue that pulls in every Qt module's Japanese texts.
  if (!translator->load("qt_ja", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}
