// annotate: markup objects drawn onto a file by the program's own renderer.
#include <QGuiApplication>
#include <charconv>
#include <string_view>
#include <vector>

#include "core/imagefiles/ImageFiles.h"
#include "programs/cli/Commands.h"
#include "ui/markup/MarkupRenderer.h"

namespace quorv::cli {

namespace {

// Coordinates and sizes stay well inside int, whatever the bounds add to them.
constexpr int kMaxCoordinate = 1'000'000;
// Upper bounds that Objects passes to Size for --width and --font-size; the lower bound is 1 for
// both.
constexpr int kMaxWidth = 1000;
constexpr int kMaxFontSize = 1000;

// The whole of text must be one integer: from_chars stops at the first character it can't use, so
// "12px" fails the end test, as do a leading blank or plus sign. text is the piece to parse, value
// the option's full argument, quoted in the error.
int Number(std::string_view text, const std::string& option, const std::string& value) {
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
      v < -kMaxCoordinate || v > kMaxCoordinate)
    throw TUsageError(option + " takes integers, not '" + value + "'");
  return v;
}

// The first `count` comma-separated integers of value; with keepRest, what follows the
// last of them is returned in rest (the text of --text, which may hold commas).
std::vector<int> Numbers(const std::string& option, const std::string& value, size_t count,
                         std::string* rest = nullptr) {
  std::vector<int> numbers;
  size_t at = 0;
  while (numbers.size() < count) {
    const size_t comma = value.find(',', at);
    const bool last = numbers.size() + 1 == count && !rest;
    // A comma must follow each number except the last one when no rest is wanted. For a count of
    // 4, "1,2,3" fails at the third number and "1,2,3,4,5" at the fourth.
    if (last != (comma == std::string::npos))
      throw TUsageError(option + " takes " + std::to_string(count) + " numbers" +
                        (rest ? " and a text" : "") + " separated by commas, not '" + value + "'");
    const size_t end = last ? value.size() : comma;
    numbers.push_back(Number(std::string_view(value).substr(at, end - at), option, value));
    at = end + 1;
  }
  // With rest, "10,20,a,b" and a count of 2 give 10 and 20 and leave "a,b". For "10,20," the
  // position equals the length, so rest becomes empty rather than substr throwing.
  if (rest) *rest = value.substr(at);
  return numbers;
}

int Size(const std::string& option, const std::string& value, int max) {
  const int v = Number(value, option, value);
  if (v < 1 || v > max)
    throw TUsageError(option + " takes a number from 1 to " + std::to_string(max) + ", not '" +
                      value + "'");
  return v;
}

// The six digits are read as one hexadecimal number, so "#FF8000" becomes 0xFF8000 with red in the
// highest of the three bytes. Short forms such as "#F80" are refused by the length test.
TMarkupColor Colour(const std::string& value) {
  unsigned v = 0;
  const char* first = value.data() + 1;
  const auto [end, ec] = std::from_chars(first, value.data() + value.size(), v, 16);
  if (value.size() != 7 || value[0] != '#' || ec != std::errc() || end != value.data() + 7)
    throw TUsageError("--color takes #RRGGBB, not '" + value + "'");
  return v;
}

struct TShape {
  const char* option;
  TMarkupKind kind;
  bool box;  // X,Y,W,H rather than two points
};
// The options that take exactly four numbers. A further shape of this sort needs only a row here,
// as Objects finds the kind and the meaning of the numbers by the option's name.
constexpr TShape kShapes[] = {
    {"--line", TMarkupKind::Line, false},      {"--arrow", TMarkupKind::Arrow, false},
    {"--marker", TMarkupKind::Marker, false},  {"--rect", TMarkupKind::Rect, true},
    {"--ellipse", TMarkupKind::Ellipse, true}, {"--fill", TMarkupKind::Fill, true},
};

// The objects of the command line, in order, with the style in force where each stands.
std::vector<TMarkupObject> Objects(std::span<const std::string> args) {
  std::vector<TMarkupObject> objects;
  TMarkupStyle style;
  int steps = 0;
  // Arguments go in pairs of option and value, hence the step of 2; an option left without its
  // value is a usage error.
  for (size_t i = 0; i < args.size(); i += 2) {
    const std::string& option = args[i];
    if (i + 1 >= args.size()) throw TUsageError("'" + option + "' needs a value");
    const std::string& value = args[i + 1];
    TMarkupObject o;
    // The style is copied before the option is looked at, so --color, --width and --font-size
    // affect only the objects after them, and stay in force until changed.
    o.style = style;
    if (option == "--color") {
      style.color = Colour(value);
      continue;
    }
    if (option == "--width") {
      style.width = Size(option, value, kMaxWidth);
      continue;
    }
    if (option == "--font-size") {
      style.fontSize = Size(option, value, kMaxFontSize);
      continue;
    }
    if (option == "--text") {
      o.kind = TMarkupKind::Text;
      const std::vector<int> at = Numbers(option, value, 2, &o.text);
      if (o.text.empty()) throw TUsageError("--text takes X,Y,TEXT with a text after the comma");
      o.points = {{double(at[0]), double(at[1])}};
    } else if (option == "--step") {
      o.kind = TMarkupKind::Step;
      const std::vector<int> at = Numbers(option, value, 2);
      o.points = {{double(at[0]), double(at[1])}};
      // Steps are numbered from 1 in command line order; other objects between them don't advance
      // the count.
      o.number = ++steps;
    } else {
      const TShape* shape = nullptr;
      for (const TShape& s : kShapes)
        if (option == s.option) shape = &s;
      if (!shape) throw TUsageError("unknown option '" + option + "'");
      o.kind = shape->kind;
      const std::vector<int> v = Numbers(option, value, 4);
      // For a box, 10,20,30,40 becomes the corners (10,20) and (39,59); a width and height of 1
      // put both corners on the same pixel.
      if (shape->box) {
        if (v[2] < 1 || v[3] < 1)
          throw TUsageError(option + " takes a width and height of at least 1, not '" + value +
                            "'");
        // The corners are the first and the last pixel the box covers.
        o.points = {{double(v[0]), double(v[1])},
                    {double(v[0] + v[2] - 1), double(v[1] + v[3] - 1)}};
      } else {
        o.points = {{double(v[0]), double(v[1])}, {double(v[2]), double(v[3])}};
      }
    }
    objects.push_back(std::move(o));
  }
  // Style options continue before the push, so a command line of nothing but these ends here too.
  if (objects.empty()) throw TUsageError("annotate takes at least one object after IN and OUT");
  return objects;
}

}  // namespace

int RunAnnotate(std::span<const std::string> args) {
  if (args.size() < 2) throw TUsageError("annotate takes IN, OUT and objects");
  // The objects and the extension of OUT are checked before IN is opened, so a mistyped command
  // fails before any image work.
  const std::vector<TMarkupObject> objects = Objects(args.subspan(2));
  const std::string out = args[1];
  if (!IsWritableExtension(UpperExtension(out)))
    throw std::runtime_error("cannot write \"" + out +
                             "\": unknown extension; images are saved as " + kSupportedExtensions);
  TBitmap picture = OpenImageArgument(args[0]);
  // Fonts and the painter need the application object; no display is used.
  int argc = 3;
  // Qt keeps references to argc and argv, so these locals must outlive the application; being
  // declared before it, they are destroyed after it.
  char name[] = "quorvmini-annotate", platform[] = "-platform", offscreen[] = "offscreen";
  char* argv[] = {name, platform, offscreen, nullptr};
  QGuiApplication application(argc, argv);
  DrawMarkupInto(picture, objects);
  SaveImageFile(picture, out);
  return 0;
}

}  // namespace quorv::cli
