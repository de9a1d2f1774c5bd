/*
 * Stores typed settings as text in one profile file, found by section and item. Writers turn a
 * value into text and hand it to WriteRawStr; readers fetch through ReadRawStr and give back the
 * caller's default when the item is missing. Text that does not parse is treated in two ways:
 * integers and booleans fall back to the default, while hexadecimal, colour, float and date values
 * throw EConvertError. Lists, fonts and window data spread over several items that share a prefix.
 * SetFileName, called directly or by Loaded, chooses the file and must come before the reads and
 * writes meant for it.
 */
#include "core/settings/IniGT.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdlib>
#include <limits>

namespace quorv {

namespace fs = std::filesystem;

namespace {

// Three bytes each in UTF-8, which is why Unfenced cuts by size() and not by one character.
constexpr std::string_view kOpenBracket = "\uFF62";   // ｢
constexpr std::string_view kCloseBracket = "\uFF63";  // ｣

std::string Key(std::string_view item, std::string_view suffix) {
  return std::string(item) + std::string(suffix);
}

std::string Fenced(TIniGTFence fence, std::string_view value) {
  switch (fence) {
    case fnDoubleQuote:
      return "\"" + std::string(value) + "\"";
    case fnParenthesis:
    case fnVer11Mode:
      return std::string(kOpenBracket) + std::string(value) + std::string(kCloseBracket);
    case fnNone:
      break;
  }
  return std::string(value);
}

// The double-quote fence never reaches this point: the profile file drops one enclosing
// pair of quotation marks on reading, so removing another pair here would eat quotation
// marks that belong to the value. What is left is the corner-bracket fence.
std::string Unfenced(TIniGTFence fence, std::string text) {
  bool brackets = fence == fnParenthesis || fence == fnVer11Mode;
  // Both ends must match: text with just one of the brackets comes back whole, and brackets
  // further in stay part of the value.
  if (brackets && text.size() >= kOpenBracket.size() + kCloseBracket.size() &&
      text.starts_with(kOpenBracket) && text.ends_with(kCloseBracket))
    return text.substr(kOpenBracket.size(),
                       text.size() - kOpenBracket.size() - kCloseBracket.size());
  return text;
}

// Whole-text number parsing; nullopt when anything is left over.
template <typename T>
std::optional<T> ParseWhole(std::string_view s, int base) {
  T value{};
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, base);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// A 32-bit pattern from hexadecimal digits.
std::optional<int32_t> ParseHexPattern(std::string_view digits) {
  // FFFFFFFF gives -1 and 80000000 the smallest int32_t; leading zeros do no harm, while a value
  // above 32 bits is refused.
  auto v = ParseWhole<uint64_t>(digits, 16);
  if (!v || *v > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<int32_t>(static_cast<uint32_t>(*v));
}

// Integer text: decimal with an optional sign, "$" hexadecimal, or "0x" hexadecimal (the
// latter only when the text is longer than 2 characters).
std::optional<int32_t> ParseInt(std::string_view s) {
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
    return ParseHexPattern(s.substr(2));
  // The sign is taken off first so that it may stand before "$": "-$10" gives -16. A sign before
  // "0x" fails, because that form is tested only at the very start of the text.
  bool negative = !s.empty() && s[0] == '-';
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) s.remove_prefix(1);
  if (!s.empty() && s[0] == '$') {
    auto v = ParseHexPattern(s.substr(1));
    if (!v) return std::nullopt;
    uint32_t u = static_cast<uint32_t>(*v);
    return static_cast<int32_t>(negative ? 0u - u : u);
  }
  auto v = ParseWhole<int64_t>(s, 10);
  // from_chars would accept a second minus, so "+-5" is turned away here; past this test *v is not
  // negative and -*v cannot overflow.
  if (!v || (!s.empty() && (s[0] == '-' || s[0] == '+'))) return std::nullopt;
  int64_t signedValue = negative ? -*v : *v;
  if (signedValue < std::numeric_limits<int32_t>::min() ||
      signedValue > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(signedValue);
}

// Byte offset of the character (code point) after the first n of UTF-8 text.
size_t SkipCharacters(std::string_view s, size_t n) {
  size_t i = 0;
  for (; i < s.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a character and are not counted. With "0x1F" and n = 2
    // the loop stops at offset 2; text of n characters or fewer gives its full size.
    bool starts = (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80;
    if (starts && n-- == 0) break;
  }
  return i;
}

// Hexadecimal text: the first 2 characters are skipped whatever they are, the next at most
// 8 are the digits of a 32-bit pattern.
int32_t HexToInt(std::string_view text) {
  // Skipping blindly means that "0x1F" gives 31 but "$1F" loses its first digit and gives 15. Text
  // of 2 characters or fewer has no digits left and throws, and anything after the eighth digit is
  // ignored.
  std::string_view rest = text.substr(SkipCharacters(text, 2));
  auto v = ParseHexPattern(rest.substr(0, SkipCharacters(rest, 8)));
  if (!v) throw EConvertError("'" + std::string(text) + "' は有効な整数値ではありません");
  return *v;
}

std::string IntToHex(int32_t value) {
  static constexpr char digits[] = "0123456789ABCDEF";
  uint32_t u = static_cast<uint32_t>(value);
  std::string text = "0x00000000";
  // Fills eight digits from the right: 31 gives "0x0000001F" and -1 gives "0xFFFFFFFF". The
  // two-character prefix is what HexToInt skips.
  for (int i = 9; i >= 2; --i, u >>= 4) text[static_cast<size_t>(i)] = digits[u & 0xF];
  return text;
}

// The shortest text that reads back as the same double, "." as decimal separator.
std::string FloatToStr(double value) {
  // The shortest form of a double takes at most 24 characters, so to_chars cannot run out of room
  // and ec goes unchecked.
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, end);
}

double StrToFloat(std::string_view text) {
  std::string_view s = text;
  if (s.starts_with('+') && !s.substr(1).starts_with('-')) s.remove_prefix(1);
  double value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size())
    throw EConvertError("'" + std::string(text) + "' は有効な浮動小数点値ではありません");
  return value;
}

// The user's configuration folder, or an empty path when there is none.
fs::path ConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && fs::path(xdg).is_absolute()) return xdg;
  const char* home = std::getenv("HOME");
  if (home && *home) return fs::path(home) / ".config";
  return {};
}

}  // namespace

TIniGT::TIniGT(fs::path exeName)
    : FExeName(std::move(exeName)), FIni(std::make_unique<TProfileFile>(fs::path())) {
  if (FExeName.empty()) {
    std::error_code ec;
    // Linux's link to the running program; with ec passed, an error leaves the name empty instead
    // of throwing.
    FExeName = fs::read_symlink("/proc/self/exe", ec);
  }
}

void TIniGT::Loaded() {
  // A name set earlier wins. Otherwise a program /usr/bin/app gets app/app.ini in the
  // configuration folder; that path has a folder part, so FDefaultDir does not touch it.
  if (!FFileName.empty()) return;
  fs::path config = ConfigFolder();
  if (config.empty()) return;  // the first write reports the missing file
  std::string name = FExeName.stem().string();
  fs::path folder = config / name;
  std::error_code ec;
  fs::create_directories(folder, ec);  // a failure shows at the first write
  SetFileName((folder / (name + ".ini")).string());
}

void TIniGT::SetDefaultDir(TIniGTDefaultDir Value) {
  FDefaultDir = Value;
  SetFileName(FFileName);
}

void TIniGT::SetFileName(const std::string& Value) {
  FFileName = Value;
  fs::path name(Value);
  fs::path resolved = name;
  // FDefaultDir places only a bare file name; "sub/a.ini" stays relative to the working directory.
  if (!name.has_parent_path()) {
    if (FDefaultDir == ddApplication) resolved = FExeName.parent_path() / name;
    if (FDefaultDir == ddWindows) resolved = fs::path("/etc") / name;
  }
  FIni = std::make_unique<TProfileFile>(resolved);
  struct stat st;
  // -1 marks a file that stat could not reach; st must not be read then, so that test comes first
  // below. The chmod keeps the other permission bits, 0444 becoming 0644, and FAttr turns 0 once
  // it succeeds.
  FAttr = ::stat(resolved.c_str(), &st) == 0 ? static_cast<int>(st.st_mode) : -1;
  // A read-only file is made writable at once, so that later writes succeed.
  if (FAttr != -1 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR) &&
      ::chmod(resolved.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0)
    FAttr = 0;
}

std::optional<std::string> TIniGT::ReadRawStr(std::string_view Section,
                                              std::string_view Item) const {
  return FIni->Read(Section, Item);
}

void TIniGT::WriteRawStr(std::string_view Section, std::string_view Item, std::string_view Value) {
  FIni->WriteString(Section, Item, Value);
}

bool TIniGT::ReadBool(std::string_view Section, std::string_view Item, bool Default) const {
  // Any nonzero integer counts as true; a word such as "true" is no integer and gives Default.
  return ReadInt(Section, Item, Default ? 1 : 0) != 0;
}

void TIniGT::WriteBool(std::string_view Section, std::string_view Item, bool Value) {
  WriteRawStr(Section, Item, Value ? "1" : "0");
}

int TIniGT::ReadInt(std::string_view Section, std::string_view Item, int Default) const {
  auto raw = ReadRawStr(Section, Item);
  return raw ? ParseInt(*raw).value_or(Default) : Default;
}

void TIniGT::WriteInt(std::string_view Section, std::string_view Item, int Value) {
  WriteRawStr(Section, Item, std::to_string(Value));
}

std::string TIniGT::ReadStrFenced(TIniGTFence Mode, std::string_view Section, std::string_view Item,
                                  std::string_view Default) const {
  auto raw = ReadRawStr(Section, Item);
  return raw ? Unfenced(Mode, std::move(*raw)) : std::string(Default);
}

std::string TIniGT::ReadStr(std::string_view Section, std::string_view Item,
                            std::string_view Default) const {
  return ReadStrFenced(FFence, Section, Item, Default);
}

void TIniGT::WriteStr(std::string_view Section, std::string_view Item, std::string_view Value) {
  // Reading needs the same FFence as writing: a value stored in corner brackets and read with
  // fnNone keeps them.
  WriteRawStr(Section, Item, Fenced(FFence, Value));
}

int TIniGT::ReadHex(std::string_view Section, std::string_view Item, int Default) const {
  auto raw = ReadRawStr(Section, Item);
  return raw ? HexToInt(*raw) : Default;
}

void TIniGT::WriteHex(std::string_view Section, std::string_view Item, int Value) {
  WriteRawStr(Section, Item, IntToHex(Value));
}

TColor TIniGT::ReadColor(std::string_view Section, std::string_view Item, TColor Default) const {
  return ReadHex(Section, Item, Default);
}

void TIniGT::WriteColor(std::string_view Section, std::string_view Item, TColor Value) {
  WriteHex(Section, Item, Value);
}

double TIniGT::ReadFloat(std::string_view Section, std::string_view Item, double Default) const {
  auto raw = ReadRawStr(Section, Item);
  return raw ? StrToFloat(*raw) : Default;
}

void TIniGT::WriteFloat(std::string_view Section, std::string_view Item, double Value) {
  WriteRawStr(Section, Item, FloatToStr(Value));
}

TDateTime TIniGT::ReadDateTime(std::string_view Section, std::string_view Item,
                               TDateTime Default) const {
  return ReadFloat(Section, Item, Default);
}

void TIniGT::WriteDateTime(std::string_view Section, std::string_view Item, TDateTime Value) {
  WriteFloat(Section, Item, Value);
}

void TIniGT::ReadList(std::string_view Section, std::string_view Item,
                      std::vector<std::string>& List) const {
  // Missing entries fall back to the element of List at the same place, or to empty text beyond
  // its end: {a, b} with .Count 3 and only .1 = x stored gives {a, x, ""}. A count of 0 or less
  // gives an empty list.
  int count = ReadInt(Section, Key(Item, ".Count"), static_cast<int>(List.size()));
  std::vector<std::string> result;
  for (int i = 0; i < count; ++i) {
    size_t at = static_cast<size_t>(i);
    result.push_back(ReadStr(Section, Key(Item, "." + std::to_string(i)),
                             at < List.size() ? List[at] : std::string()));
  }
  // Replaced only now, because the loop still reads its defaults from List.
  List = std::move(result);
}

void TIniGT::WriteList(std::string_view Section, std::string_view Item,
                       const std::vector<std::string>& Value) {
  // Items of a longer list written before stay in the file; .Count keeps ReadList from reaching
  // them.
  WriteInt(Section, Key(Item, ".Count"), static_cast<int>(Value.size()));
  for (size_t i = 0; i < Value.size(); ++i)
    WriteStr(Section, Key(Item, "." + std::to_string(i)), Value[i]);
}

void TIniGT::ReadFont(std::string_view Section, std::string_view Item, TFontData& Font) const {
  // Built aside and assigned last, so an EConvertError from ReadColor leaves Font as it was.
  TFontData f;
  // The fence is fixed whatever FFence says, so a name is accepted with or without corner
  // brackets; WriteFont adds none.
  f.Name = ReadStrFenced(fnVer11Mode, Section, Key(Item, ".Name"), Font.Name);
  f.Size = ReadInt(Section, Key(Item, ".Size"), Font.Size);
  f.Style = static_cast<uint8_t>(ReadInt(Section, Key(Item, ".Style"), Font.Style) & 0xFF);
  f.Color = ReadColor(Section, Key(Item, ".Color"), Font.Color);
  Font = f;
}

void TIniGT::WriteFont(std::string_view Section, std::string_view Item, const TFontData& Value) {
  WriteRawStr(Section, Key(Item, ".Name"), Value.Name);
  WriteInt(Section, Key(Item, ".Size"), Value.Size);
  WriteInt(Section, Key(Item, ".Style"), Value.Style);
  WriteColor(Section, Key(Item, ".Color"), Value.Color);
}

void TIniGT::ReadWin(std::string_view Section, std::string_view Item,
                     TWindowPlacement& Form) const {
  TWindowPlacement p = Form;
  p.Flags = ReadInt(Section, Key(Item, ".Flags"), p.Flags);
  p.ShowCmd = ReadInt(Section, Key(Item, ".Show"), p.ShowCmd);
  p.MaxPosition.x = ReadInt(Section, Key(Item, ".MaxX"), p.MaxPosition.x);
  p.MaxPosition.y = ReadInt(Section, Key(Item, ".MaxY"), p.MaxPosition.y);
  p.NormalPosition.left = ReadInt(Section, Key(Item, ".X"), p.NormalPosition.left);
  p.NormalPosition.top = ReadInt(Section, Key(Item, ".Y"), p.NormalPosition.top);
  p.NormalPosition.right = ReadInt(Section, Key(Item, ".XSize"), p.NormalPosition.right);
  p.NormalPosition.bottom = ReadInt(Section, Key(Item, ".YSize"), p.NormalPosition.bottom);
  Form = p;
}

void TIniGT::WriteWin(std::string_view Section, std::string_view Item,
                      const TWindowPlacement& Value) {
  WriteInt(Section, Key(Item, ".Flags"), Value.Flags);
  WriteInt(Section, Key(Item, ".Show"), Value.ShowCmd);
  WriteInt(Section, Key(Item, ".MaxX"), Value.MaxPosition.x);
  WriteInt(Section, Key(Item, ".MaxY"), Value.MaxPosition.y);
  WriteInt(Section, Key(Item, ".X"), Value.NormalPosition.left);
  WriteInt(Section, Key(Item, ".Y"), Value.NormalPosition.top);
  // These two hold the right and bottom edges, not a width and height as in WriteWinSize: a window
  // from 100 to 500 stores 500.
  WriteInt(Section, Key(Item, ".XSize"), Value.NormalPosition.right);
  WriteInt(Section, Key(Item, ".YSize"), Value.NormalPosition.bottom);
}

void TIniGT::ReadWinPos(std::string_view Section, std::string_view Item, TFormPos& Form) const {
  // Shares .X and .Y with ReadWin, so it also reads the top left corner of a placement stored by
  // WriteWin.
  Form.Left = ReadInt(Section, Key(Item, ".X"), Form.Left);
  Form.Top = ReadInt(Section, Key(Item, ".Y"), Form.Top);
}

void TIniGT::WriteWinPos(std::string_view Section, std::string_view Item, const TFormPos& Value) {
  WriteInt(Section, Key(Item, ".X"), Value.Left);
  WriteInt(Section, Key(Item, ".Y"), Value.Top);
}

void TIniGT::ReadWinSize(std::string_view Section, std::string_view Item, TFormSize& Form) const {
  Form.Width = ReadInt(Section, Key(Item, ".XSize"), Form.Width);
  Form.Height = ReadInt(Section, Key(Item, ".YSize"), Form.Height);
}

void TIniGT::WriteWinSize(std::string_view Section, std::string_view Item, const TFormSize& Value) {
  WriteInt(Section, Key(Item, ".XSize"), Value.Width);
  WriteInt(Section, Key(Item, ".YSize"), Value.Height);
}

std::vector<std::string> TIniGT::ReadSection(std::string_view Section) const {
  return FIni->ReadSection(Section);
}

std::vector<std::string> TIniGT::ReadSectionValues(std::string_view Section) const {
  return FIni->ReadSectionValues(Section);
}

void TIniGT::EraseSection(std::string_view Section) { FIni->EraseSection(Section); }

bool TIniGT::Check(std::string_view Section, std::string_view Item) const {
  // A missing item and an empty value both give false. The raw text is tested, so empty text
  // stored in corner brackets counts as present.
  return !ReadRawStr(Section, Item).value_or("").empty();
}

}  // namespace quorv
