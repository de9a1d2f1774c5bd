#include "core/ocr/OcrText.h"

#include <algorithm>

namespace quorv {

namespace {

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The character starting at text[i] (malformed bytes count as themselves).
char32_t DecodeAt(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  if (i + length > text.size()) length = 1;
  if (length == 1) return c;
  char32_t value = c & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    if (!IsContinuation(byte(i + k))) return c;
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  return value;
}

// How thick the line is across its reading direction: the extent of its boxes.
int Thickness(const TOcrLine& line, bool vertical) {
  int low = 0, high = 0;
  bool first = true;
  for (const TOcrSymbol& s : line.symbols) {
    const int a = vertical ? s.box.left : s.box.top;
    const int b = vertical ? s.box.right : s.box.bottom;
    low = first ? a : std::min(low, a);
    high = first ? b : std::max(high, b);
    first = false;
  }
  return high - low;
}

bool HasGap(const TOcrSymbol& before, const TOcrSymbol& after, bool vertical, int thickness) {
  const int gap = vertical ? after.box.top - before.box.bottom : after.box.left - before.box.right;
  return gap * 5 >= thickness;
}

}  // namespace

bool IsJapaneseCharacter(char32_t c) {
  return (c >= 0x2E80 && c <= 0x2FDF) ||  // CJK radicals
         (c >= 0x3000 && c <= 0x30FF) ||  // Japanese punctuation, hiragana, katakana
         (c >= 0x31F0 && c <= 0x31FF) ||  // small katakana
         (c >= 0x3400 && c <= 0x4DBF) ||  // kanji, extension A
         (c >= 0x4E00 && c <= 0x9FFF) ||  // kanji
         (c >= 0xF900 && c <= 0xFAFF) ||  // compatibility kanji
         (c >= 0xFE30 && c <= 0xFE4F) ||  // vertical forms
         (c >= 0xFF00 && c <= 0xFFEF) ||  // full-width and half-width forms
         (c >= 0x20000 && c <= 0x3FFFF);  // kanji, later extensions
}

char32_t FirstCharacter(std::string_view utf8) { return utf8.empty() ? 0 : DecodeAt(utf8, 0); }

char32_t LastCharacter(std::string_view utf8) {
  if (utf8.empty()) return 0;
  size_t i = utf8.size() - 1;
  while (i > 0 && utf8.size() - i < 4 && IsContinuation(static_cast<unsigned char>(utf8[i]))) --i;
  return DecodeAt(utf8, i);
}

std::string JoinLine(const TOcrLine& line, bool vertical) {
  const int thickness = Thickness(line, vertical);
  std::string text;
  const TOcrSymbol* before = nullptr;
  for (const TOcrSymbol& symbol : line.symbols) {
    if (symbol.text.empty()) continue;
    if (before != nullptr) {
      const bool bothJapanese = IsJapaneseCharacter(LastCharacter(before->text)) &&
                                IsJapaneseCharacter(FirstCharacter(symbol.text));
      if (!bothJapanese && HasGap(*before, symbol, vertical, thickness)) text += ' ';
    }
    text += symbol.text;
    before = &symbol;
  }
  return text;
}

std::string JoinBlocks(const std::vector<TOcrBlock>& blocks) {
  std::string text;
  for (const TOcrBlock& block : blocks) {
    for (const TOcrLine& line : block.lines) {
      const std::string joined = JoinLine(line, block.vertical);
      if (joined.empty()) continue;
      if (!text.empty()) text += '\n';
      text += joined;
    }
  }
  return text;
}

}  // namespace quorv
