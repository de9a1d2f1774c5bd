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

// Lines of the picture side by side: horizontal lines of different blocks at one height,
// or a vertical block's text.
struct TRow {
  TRect box;
  std::vector<const TOcrLine*> lines;
  std::string text;  // a vertical block's
};

int Overlap(int a0, int a1, int b0, int b1) { return std::min(a1, b1) - std::max(a0, b0); }

// Puts the line into the row it shares most of its height with and whose lines it does
// not cover, or into a row of its own.
void AddToRows(std::vector<TRow>& rows, const TOcrLine& line) {
  const TRect& l = line.box;
  for (TRow& row : rows) {
    if (row.lines.empty()) continue;
    const TRect& first = row.lines.front()->box;
    const bool sameHeight = 2 * Overlap(l.top, l.bottom, first.top, first.bottom) >=
                            std::min(l.Height(), first.Height());
    const bool apart = std::all_of(row.lines.begin(), row.lines.end(), [&](const TOcrLine* other) {
      return Overlap(l.left, l.right, other->box.left, other->box.right) <= 0;
    });
    if (sameHeight && apart) {
      row.lines.push_back(&line);
      return;
    }
  }
  rows.push_back({l, {&line}, {}});
}

void AddLine(std::string& text, const std::string& line) {
  if (line.empty()) return;
  if (!text.empty()) text += '\n';
  text += line;
}

constexpr std::string_view kEllipsis = "…";

// The engine reads three dots as a dot and an ellipsis (".…", "….", ".…."): a run of
// dots and ellipses mixing the two becomes the three dots drawn.
std::string TidyEllipses(const std::string& text) {
  std::string result;
  for (size_t i = 0; i < text.size();) {
    size_t end = i, dots = 0, ellipses = 0;
    for (;;) {
      if (end < text.size() && text[end] == '.') {
        ++dots;
        ++end;
      } else if (text.compare(end, kEllipsis.size(), kEllipsis) == 0) {
        ++ellipses;
        end += kEllipsis.size();
      } else {
        break;
      }
    }
    if (dots > 0 && ellipses > 0) {
      result += "...";
    } else if (end > i) {
      result.append(text, i, end - i);
    } else {
      result += text[end++];
    }
    i = end;
  }
  return result;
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
  return TidyEllipses(text);
}

std::string JoinBlocks(const std::vector<TOcrBlock>& blocks) {
  // Rows of horizontal lines and vertical blocks, each at its top edge.
  std::vector<TRow> rows;
  for (const TOcrBlock& block : blocks) {
    if (block.vertical) {
      std::string text;
      for (const TOcrLine& column : block.lines) AddLine(text, JoinLine(column, true));
      if (!text.empty() && !block.lines.empty()) rows.push_back({block.lines[0].box, {}, text});
      continue;
    }
    for (const TOcrLine& line : block.lines) AddToRows(rows, line);
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const TRow& a, const TRow& b) { return a.box.top < b.box.top; });
  std::string text;
  for (TRow& row : rows) {
    std::stable_sort(row.lines.begin(), row.lines.end(), [](const TOcrLine* a, const TOcrLine* b) {
      return a->box.left < b->box.left;
    });
    std::string joined = row.text;
    for (const TOcrLine* line : row.lines) {
      const std::string part = JoinLine(*line, false);
      if (part.empty()) continue;
      const bool bothJapanese =
          IsJapaneseCharacter(LastCharacter(joined)) && IsJapaneseCharacter(FirstCharacter(part));
      joined += (joined.empty() || bothJapanese ? "" : " ") + part;
    }
    AddLine(text, joined);
  }
  return text;
}

}  // namespace quorv
