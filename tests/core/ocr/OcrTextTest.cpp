#include <gtest/gtest.h>

#include "core/ocr/OcrText.h"

namespace quorv {
namespace {

// A line laid out from pieces: each piece is a symbol's text, the gap before it and
// its size along the line, all boxes 20 pixels thick.
struct TPiece {
  const char* text;
  int gap;
  int size = 10;
};

TOcrLine Layout(std::initializer_list<TPiece> pieces, bool vertical) {
  TOcrLine line;
  int at = 0;
  for (const TPiece& p : pieces) {
    at += p.gap;
    const TRect box =
        vertical ? TRect{100, at, 120, at + p.size} : TRect{at, 100, at + p.size, 120};
    line.symbols.push_back({p.text, box});
    at += p.size;
  }
  return line;
}

struct TJoinCase {
  const char* name;
  std::initializer_list<TPiece> pieces;
  bool vertical;
  const char* expected;
};

TEST(OcrText, JoinsByTheGapsAndNeverBetweenJapanese) {
  const TJoinCase cases[] = {
      // Wide gaps between Japanese characters (as the engine's spaces would be) add nothing.
      {"kana and kanji",
       {{"何", 0}, {"し", 8}, {"て", 8}, {"る", 8}, {"の", 8}, {"？", 8}},
       false,
       "何してるの？"},
      {"full-width forms",
       {{"Ｑ", 0}, {"ｔ", 9}, {"６", 9}, {"・", 9}, {"「", 9}, {"ｱ", 9}},
       false,
       "Ｑｔ６・「ｱ"},
      {"Latin words",
       {{"S", 0}, {"a", 1}, {"v", 1}, {"e", 1}, {"f", 6}, {"i", 1}, {"l", 1}, {"e", 1}},
       false,
       "Save file"},
      {"letters close together",
       {{"r", 0, 5}, {"t", 3, 5}, {"f", 2, 5}, {".", 2, 3}, {"p", 3, 5}, {"n", 1, 5}, {"g", 1, 5}},
       false,
       "rtf.png"},
      {"a fifth of the thickness apart", {{"a", 0}, {"b", 4}, {"c", 3}}, false, "a bc"},
      {"Japanese then Latin with a gap",
       {{"保", 0}, {"存", 1}, {"O", 5}, {"K", 1}},
       false,
       "保存 OK"},
      {"Japanese then Latin without", {{"保", 0}, {"存", 1}, {"O", 2}, {"K", 1}}, false, "保存OK"},
      {"Latin then Japanese",
       {{"Q", 0}, {"t", 1}, {"の", 5}, {"6", 2}, {"版", 2}},
       false,
       "Qt の6版"},
      {"numbers and brackets",
       {{"(", 0, 4}, {"e", 1}, {"r", 1}, {"r", 1}, {"2", 6}, {"8", 1}, {")", 1, 4}, {"。", 1}},
       false,
       "(err 28)。"},
      {"multi-character symbols",
       {{"ab", 0, 20}, {"日本", 1, 20}, {"語", 1}, {"cd", 9, 20}},
       false,
       "ab日本語 cd"},
      {"vertical column",
       {{"縦", 0}, {"書", 6}, {"き", 6}, {"A", 8}, {"B", 1}, {"の", 5}},
       true,
       "縦書き AB の"},
      {"dots and ellipses",
       {{"開", 0},
        {"く", 1},
        {".", 1, 3},
        {"…", 1},
        {"a", 6},
        {"…", 1},
        {".", 1, 3},
        {"…", 1},
        {"b", 1},
        {"…", 1},
        {"…", 1},
        {"c", 1},
        {".", 1, 3},
        {".", 1, 3}},
       false,
       "開く... a...b……c.."},
      {"empty symbols skipped", {{"", 0, 0}, {"a", 0}, {"", 1, 0}, {"b", 1}}, false, "ab"},
  };
  for (const TJoinCase& c : cases)
    EXPECT_EQ(JoinLine(Layout(c.pieces, c.vertical), c.vertical), c.expected) << c.name;
}

TEST(OcrText, TellsJapaneseCharactersApart) {
  for (const char32_t c : {U'あ', U'ア', U'ｱ', U'漢', U'、', U'。', U'「', U'ー', U'・', U'Ａ',
                           U'０', U'！', U'㐂', U'𠮷', U'　'})
    EXPECT_TRUE(IsJapaneseCharacter(c)) << uint32_t(c);
  for (const char32_t c : {U'a', U'Z', U'0', U'!', U' ', U'é', U'—', U'€', U'Ω'})
    EXPECT_FALSE(IsJapaneseCharacter(c)) << uint32_t(c);
  EXPECT_EQ(FirstCharacter("語a"), U'語');
  EXPECT_EQ(LastCharacter("a語"), U'語');
  EXPECT_EQ(LastCharacter("語a"), U'a');
  EXPECT_EQ(LastCharacter("𠮷"), U'𠮷');
  EXPECT_EQ(FirstCharacter(""), 0u);
  EXPECT_EQ(LastCharacter("\xE8"), 0xE8u);  // a cut sequence counts as its byte
}

// A line of pieces placed in the page at (left, top).
TOcrLine LineAt(std::initializer_list<TPiece> pieces, int left, int top, bool vertical = false) {
  TOcrLine line = Layout(pieces, vertical);
  const TOcrSymbol& last = line.symbols.back();
  line.box = vertical ? TRect{left, top, left + 20, top + last.box.bottom}
                      : TRect{left, top, left + last.box.right, top + 20};
  return line;
}

TEST(OcrText, OneLineOfTextPerLineOfThePicture) {
  // A menu as the layout splits it: captions in one block, shortcuts in another.
  TOcrBlock captions;
  captions.lines = {LineAt({{"開", 0}, {"く", 1}}, 10, 10), TOcrLine{},
                    LineAt({{"終", 0}, {"了", 1}}, 10, 40)};
  TOcrBlock shortcuts;
  shortcuts.lines = {LineAt({{"C", 0}, {"+", 1}, {"O", 1}}, 200, 12),
                     LineAt({{"保", 0}, {"存", 1}}, 200, 38)};
  TOcrBlock title;
  title.lines = {LineAt({{"x", 0}}, 10, 0)};
  // A column beside them, its top lower than the first row's.
  TOcrBlock column;
  column.vertical = true;
  column.lines = {LineAt({{"縦", 0}, {"に", 3}}, 400, 20, true),
                  LineAt({{"読", 0}, {"む", 3}}, 370, 20, true)};
  EXPECT_EQ(JoinBlocks({captions, shortcuts, title, column}), "x\n開く C+O\n縦に\n読む\n終了保存");
  // Lines of one block that overlap each other are not one row.
  TOcrBlock overlapping;
  overlapping.lines = {LineAt({{"a", 0}}, 0, 0), LineAt({{"b", 0}}, 5, 2)};
  EXPECT_EQ(JoinBlocks({overlapping}), "a\nb");
  EXPECT_EQ(JoinBlocks({TOcrBlock{}}), "");
}

}  // namespace
}  // namespace quorv
