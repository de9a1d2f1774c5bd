// TIniGT: a typed view of one INI file. It decides where the file lives, writes each kind of
// value in a fixed text form and reads it back with a default for anything missing; string
// values can be fenced with quotation marks or corner brackets so that blanks at their ends
// survive. Every read and write goes straight to the file (TProfileFile).
//
// Windows, fonts and forms are passed as plain records; the program converts its widgets to
// and from them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/desktop/DesktopServices.h"
#include "core/settings/ProfileFile.h"

namespace quorv {

// Where a file name without a folder is looked for.
enum TIniGTDefaultDir { ddApplication, ddWindows, ddNone };
// How string values are fenced.
enum TIniGTFence { fnDoubleQuote, fnParenthesis, fnVer11Mode, fnNone };

// A colour value (red in bits 0-7, green 8-15, blue 16-23; system colours allowed).
using TColor = int32_t;
// Days since 30 December 1899, the time of day as the fraction.
using TDateTime = double;

// Text that is present but cannot be read as the number asked for.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The attributes of a font that are stored.
struct TFontData {
  static constexpr uint8_t fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8;
  std::string Name;
  int Size = 0;       // points
  uint8_t Style = 0;  // fsBold | fsItalic | fsUnderline | fsStrikeOut
  TColor Color = 0;
  friend bool operator==(const TFontData&, const TFontData&) = default;
};

// The placement of a top-level window.
struct TWindowPlacement {
  static constexpr int ShowNormal = 1, ShowMinimized = 2, ShowMaximized = 3;  // ShowCmd
  static constexpr int RestoreToMaximized = 2;                                // Flags bit
  int Flags = 0;
  int ShowCmd = ShowNormal;
  TPoint MaxPosition;    // top-left corner when maximised
  TRect NormalPosition;  // the restored rectangle in screen coordinates
  friend bool operator==(const TWindowPlacement&, const TWindowPlacement&) = default;
};

// A form's Left and Top.
struct TFormPos {
  int Left = 0, Top = 0;
  friend bool operator==(const TFormPos&, const TFormPos&) = default;
};

// A form's Width and Height.
struct TFormSize {
  int Width = 0, Height = 0;
  friend bool operator==(const TFormSize&, const TFormSize&) = default;
};

class TIniGT {
 public:
  // exeName: the executable's path, which names the settings folder and file and is the
  // folder of ddApplication; empty means the running executable (/proc/self/exe).
  explicit TIniGT(std::filesystem::path exeName = {});

  // Completes construction: without a FileName, the file becomes
  // <config>/<executable name>/<executable name>.ini, <config> being $XDG_CONFIG_HOME (when
  // it is an absolute path) or else ~/.config; the folder is created with its parents.
  void Loaded();

  bool ReadBool(std::string_view Section, std::string_view Item, bool Default) const;
  void WriteBool(std::string_view Section, std::string_view Item, bool Value);
  int ReadInt(std::string_view Section, std::string_view Item, int Default) const;
  void WriteInt(std::string_view Section, std::string_view Item, int Value);
  std::string ReadStr(std::string_view Section, std::string_view Item,
                      std::string_view Default) const;
  void WriteStr(std::string_view Section, std::string_view Item, std::string_view Value);
  // Hexadecimal, colour, float and date-time texts raise EConvertError when invalid.
  int ReadHex(std::string_view Section, std::string_view Item, int Default) const;
  void WriteHex(std::string_view Section, std::string_view Item, int Value);
  TColor ReadColor(std::string_view Section, std::string_view Item, TColor Default) const;
  void WriteColor(std::string_view Section, std::string_view Item, TColor Value);
  double ReadFloat(std::string_view Section, std::string_view Item, double Default) const;
  void WriteFloat(std::string_view Section, std::string_view Item, double Value);
  TDateTime ReadDateTime(std::string_view Section, std::string_view Item, TDateTime Default) const;
  void WriteDateTime(std::string_view Section, std::string_view Item, TDateTime Value);
  // Item.Count and Item.0, Item.1, ...; List holds the defaults and receives the result.
  void ReadList(std::string_view Section, std::string_view Item,
                std::vector<std::string>& List) const;
  void WriteList(std::string_view Section, std::string_view Item,
                 const std::vector<std::string>& Value);
  // Item.Name, Item.Size, Item.Style, Item.Color; Font holds the defaults.
  void ReadFont(std::string_view Section, std::string_view Item, TFontData& Font) const;
  void WriteFont(std::string_view Section, std::string_view Item, const TFontData& Value);
  // Item.Flags, .Show, .MaxX, .MaxY, .X, .Y, .XSize, .YSize (XSize/YSize are the right and
  // bottom edges of the restored rectangle); Form holds the defaults.
  void ReadWin(std::string_view Section, std::string_view Item, TWindowPlacement& Form) const;
  void WriteWin(std::string_view Section, std::string_view Item, const TWindowPlacement& Value);
  // Item.X and Item.Y.
  void ReadWinPos(std::string_view Section, std::string_view Item, TFormPos& Form) const;
  void WriteWinPos(std::string_view Section, std::string_view Item, const TFormPos& Value);
  // Item.XSize and Item.YSize (here a width and a height).
  void ReadWinSize(std::string_view Section, std::string_view Item, TFormSize& Form) const;
  void WriteWinSize(std::string_view Section, std::string_view Item, const TFormSize& Value);

  std::vector<std::string> ReadSection(std::string_view Section) const;
  std::vector<std::string> ReadSectionValues(std::string_view Section) const;
  void EraseSection(std::string_view Section);
  // True when the key's text is present and not empty.
  bool Check(std::string_view Section, std::string_view Item) const;

  TIniGTDefaultDir DefaultDir() const { return FDefaultDir; }
  // Stores Value and resolves FileName anew.
  void SetDefaultDir(TIniGTDefaultDir Value);
  // The name as assigned (not the resolved path).
  const std::string& FileName() const { return FFileName; }
  // Stores Value and resolves the path: a name with a folder part is used as it is,
  // otherwise it is looked for by DefaultDir. A read-only file there is made writable.
  void SetFileName(const std::string& Value);
  TIniGTFence Fence() const { return FFence; }
  void SetFence(TIniGTFence Value) { FFence = Value; }

  // The resolved path of the file.
  const std::filesystem::path& Path() const { return FIni->Path(); }
  // The file's mode when the name was last set, -1 when there was no file, 0 after the
  // read-only repair.
  int Attr() const { return FAttr; }

 private:
  // The raw text of a key (nullopt when missing) and its writer; no fencing.
  std::optional<std::string> ReadRawStr(std::string_view Section, std::string_view Item) const;
  std::string ReadStrFenced(TIniGTFence Mode, std::string_view Section, std::string_view Item,
                            std::string_view Default) const;
  void WriteRawStr(std::string_view Section, std::string_view Item, std::string_view Value);

  std::filesystem::path FExeName;
  std::unique_ptr<TProfileFile> FIni;
  TIniGTDefaultDir FDefaultDir = ddApplication;
  std::string FFileName;
  TIniGTFence FFence = fnNone;
  int FAttr = -1;
};

}  // namespace quorv
