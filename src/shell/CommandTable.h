// The command table: one row per command, naming its handler, the items that
// trigger it (by object name: main-menu item, toolbar button, drop-down item, tray
// item) and the rule that enables them. The frame builds its connections and its
// command states from these rows, and the toolbar drop-downs from the rows of the
// submenus they mirror.
#pragma once

#include <span>

class QAction;
class TCaptureCommands;
class TClipboardCommands;
class TDocumentCommands;
class TExternalEditor;
class TFileCommands;
class TImageCommands;
class TMainForm;
class TMarkupCommands;
class TOcrCommands;

// When a command's items are enabled.
enum class TRule {
  Always,          // never changed
  OneWindow,       // at least one image window
  TwoWindows,      // at least two image windows
  Titled,          // the active image window has a file
  ClipboardImage,  // the clipboard holds a picture
  EditorIdle,      // a window is open, an editor is set and no edit is waiting for it
  UndoCopy,        // the active image window has a step to undo (the window reports it)
  RedoStep,        // the active image window has a step to redo (the window reports it)
  RegionStored,    // a region was confirmed on the overlay before (now or in an earlier run)
};

// The objects whose handlers the table names.
struct TCommands {
  TMainForm& frame;
  TFileCommands& files;
  TClipboardCommands& clipboard;
  TCaptureCommands& capture;
  TDocumentCommands& documents;
  TImageCommands& image;
  TExternalEditor& editor;
  TMarkupCommands& markup;
  TOcrCommands& ocr;
};

using THandler = void (*)(TCommands& commands, QAction* sender);

struct TCommandRow {
  const char* handler;  // the handler's name
  THandler run;
  TRule rule;
  // The triggering items by object name (nullptr: none).
  const char* menuItem;
  const char* button;
  const char* dropDownItem;
  const char* trayItem;
};

// A submenu of the main menu; the toolbar button that drops down its mirror.
struct TSubmenuRow {
  const char* menu;      // the submenu (and its item in the parent menu)
  const char* button;    // nullptr: none
  const char* dropDown;  // the mirror of the submenu (nullptr: none)
  TRule rule;
};

std::span<const TCommandRow> CommandTable();
std::span<const TSubmenuRow> SubmenuTable();
