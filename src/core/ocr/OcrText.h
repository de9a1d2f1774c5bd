// Clean text out of the engine's symbols: Japanese characters joined without spaces,
// a single space elsewhere only where the picture has a gap, one line per text line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/desktop/DesktopServices.h"

namespace quorv {

// One character (or a few joined by the engine) with its ink box.
struct TOcrSymbol {
  std::string text;  // UTF-8
  TRect box;         // in pixels of the picture as the engine read it (maybe enlarged)
};

// A text line (a column in vertical text), its symbols in reading order.
struct TOcrLine {
  std::vector<TOcrSymbol> symbols;
  TRect box;  // where the line is in the page, in the page's pixels
};

struct TOcrBlock {
  std::vector<TOcrLine> lines;  // in reading order
  bool vertical = false;        // columns read top to bottom
  int confidence = 0;           // how sure the engine was of its reading, 0..100
};

// Kana, kanji, Japanese punctuation and full-width forms.
bool IsJapaneseCharacter(char32_t c);

// The first and the last character of UTF-8 text (0 for empty text).
char32_t FirstCharacter(std::string_view utf8);
char32_t LastCharacter(std::string_view utf8);

// The text of one line: no space between two Japanese characters; between any other
// neighbours a single space where the gap between their boxes (along the line) is at
// least a fifth of the line's thickness. Three dots the engine split into a dot and an
// ellipsis come out as the three dots.
std::string JoinLine(const TOcrLine& line, bool vertical);

// The text of the blocks, one line of text per line of the picture, top to bottom;
// empty lines left out, no trailing newline. Horizontal lines of different blocks at
// the same height make one line (a menu's captions and shortcuts, a dialog's buttons),
// their parts joined by a space (none between two Japanese characters); a vertical
// block's columns stay lines of their own.
std::string JoinBlocks(const std::vector<TOcrBlock>& blocks);

}  // namespace quorv
