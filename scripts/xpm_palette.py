#!/usr/bin/env python3
"""Checks the hand-drawn XPM pictures in src/ui/seams/pictures and rewrites each
file's header and colour table from the one shared palette below, listing only
the colours the picture uses. The pixel rows are the source and are kept as
drawn. Usage: scripts/xpm_palette.py [--check] [files...]"""

import pathlib
import re
import sys

# One small palette for every picture, in the spirit of the classic 16-colour
# toolbar sets. "." is transparent.
PALETTE = {
    ".": "None",
    "#": "#000000",  # outline
    "w": "#FFFFFF",
    "s": "#C0C0C0",  # silver
    "g": "#808080",  # grey
    "r": "#E00000",  # red
    "m": "#800000",  # dark red
    "y": "#FFE060",  # yellow
    "o": "#C09000",  # gold / wood
    "l": "#40C040",  # green
    "e": "#007000",  # dark green
    "b": "#3070E0",  # blue
    "n": "#002080",  # navy
    "c": "#A0D8FF",  # light blue
    "t": "#008080",  # teal
    "p": "#E060E0",  # magenta
}

ARRAY = re.compile(r"static const char\* const (\w+)\[\] = \{")
STRING = re.compile(r'^\s*"(.*)",?\s*$')
COLOUR = re.compile(r"^(.) c ")


def parse(path):
    text = path.read_text()
    name = ARRAY.search(text)
    if not name:
        raise ValueError(f"{path}: no 'static const char* const NAME[]' array")
    strings = [m.group(1) for line in text.splitlines() if (m := STRING.match(line))]
    if not strings:
        raise ValueError(f"{path}: no strings")
    width, height = (int(v) for v in strings[0].split()[:2])
    rows = [s for s in strings[1:] if not COLOUR.match(s)]
    if len(rows) != height:
        raise ValueError(f"{path}: {len(rows)} rows, header says {height}")
    for i, row in enumerate(rows):
        if len(row) != width:
            raise ValueError(f"{path}: row {i} is {len(row)} wide, not {width}")
        for ch in row:
            if ch not in PALETTE:
                raise ValueError(f"{path}: row {i} uses '{ch}', not in the palette")
    return name.group(1), width, height, rows


def render(name, width, height, rows):
    used = [k for k in PALETTE if any(k in row for row in rows)]
    lines = ["/* XPM */", f"static const char* const {name}[] = {{",
             f'"{width} {height} {len(used)} 1",']
    lines += [f'"{k} c {PALETTE[k]}",' for k in used]
    lines += [f'"{row}",' for row in rows]
    lines.append("};")
    return "\n".join(lines) + "\n"


def main(args):
    check = "--check" in args
    files = [pathlib.Path(a) for a in args if a != "--check"]
    if not files:
        root = pathlib.Path(__file__).resolve().parent.parent
        files = sorted((root / "src/ui/seams/pictures").glob("*.xpm"))
    stale = []
    for path in files:
        wanted = render(*parse(path))
        if path.read_text() != wanted:
            stale.append(path)
            if not check:
                path.write_text(wanted)
    if check and stale:
        print("colour tables out of date:", *map(str, stale), sep="\n  ")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
