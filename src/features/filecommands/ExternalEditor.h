// Handing a picture to an external image editor and waiting for it.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <filesystem>

// What RunAndWait returns when the program could not be started.
inline constexpr uint32_t kRunFailed = 0xFFFFFFFFu;

// Starts Program with exactly the given arguments (no shell: blanks and quotes in them
// are plain characters) and returns its exit code once it has ended, or kRunFailed
// when it could not be started. While it runs, the application's pending events are
// processed every 100 ms, so windows repaint and commands work.
uint32_t RunAndWait(const QString& Program, const QStringList& Arguments);

// The exchange file "work.bmp" in the folder of the settings file.
std::filesystem::path EditorWorkFile(const std::filesystem::path& iniFileName);

class TFrame;

// The command "外部画像エディタの起動": the active picture goes to the external editor
// through the exchange file and comes back as one undoable edit.
class TExternalEditor {
 public:
  explicit TExternalEditor(TFrame& frame);

  void MenuPaintClick();
  // An edit is waiting for its editor.
  bool Running() const { return editorRunning_; }

 private:
  TFrame& frame_;
  bool editorRunning_ = false;
};
