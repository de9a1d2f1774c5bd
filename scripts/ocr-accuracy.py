#!/usr/bin/python3
"""Measures text recognition on the picture set tests/data/ocr-set.

Runs a command on every picture of the set, compares what it prints with the picture's
reference text (the .txt of the same name) and prints the character error rate per font,
size, scale, theme and kind of picture, each split by writing direction, and the totals per
direction.

The command (one of):
  default             build/src/cli/quorvmini-cli ocr IMG --direction auto  (--cli PATH)
  --engine tesseract  tesseract IMG - -l jpn+eng   (plain Tesseract, the baseline)
  --cmd 'CMD ... {}'  any command line; {} is replaced by the picture's path. It is split
                      like a shell would split it but run without a shell.

Normalisation, the same for the reference and the output:
  - Unicode NFC; CR LF and lone CR become LF; form feeds are dropped;
  - every line loses its leading and trailing whitespace, and empty lines are dropped
    (an engine's blank line between blocks is layout, not text);
  - nothing else: each line break counts as one character, spaces inside a line are kept as
    they are (three spaces are three characters), full-width and half-width forms differ.
    With --collapse-spaces a run of spaces inside a line counts as one space (as a reader
    who ignores how far apart the words stand, e.g. a menu entry and its shortcut).
Character error rate (CER) = Levenshtein distance / reference length, in characters (code
points) of the normalised texts; a group's CER is its summed distance over its summed
reference length.
Inserted spaces ("JP sp"): spaces (U+0020 or U+3000) in the output that the edit-distance
alignment counts as insertions and whose nearest non-space neighbours on the same line are
both Japanese (kana, kanji, Japanese punctuation, full-width forms).

The totals also give the median time the command took on a picture (wall clock, as a rough
guide; with -j2 the runs share the machine).

Exit status: 0 when every picture was read (the command may still read it badly), 1 when
the command failed or timed out on some picture, 2 on a usage error or a broken set.
--self-test checks the metric on a table of known strings and needs nothing but python3;
--check-set checks the set itself: its pictures, manifest and references."""
import argparse
import concurrent.futures
import os
import re
import shlex
import statistics
import subprocess
import sys
import tempfile
import time
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(HERE)
GROUPS = ("font", "pt", "scale", "theme", "kind")
DIRECTIONS = ("horizontal", "vertical")
SPACES = (" ", "\u3000")


# --- the metric ---------------------------------------------------------------------------


def normalise(text, collapse=False):
    text = unicodedata.normalize("NFC", text)
    text = text.replace("\r\n", "\n").replace("\r", "\n").replace("\f", "")
    lines = (line.strip() for line in text.split("\n"))
    text = "\n".join(line for line in lines if line)
    return re.sub("[ \u3000]+", lambda run: run.group()[0], text) if collapse else text


def is_japanese(c):
    o = ord(c)
    return (
        0x3001 <= o <= 0x30FF  # Japanese punctuation, hiragana, katakana
        or 0x31F0 <= o <= 0x31FF  # small katakana extension
        or 0x3400 <= o <= 0x4DBF  # kanji, extension A
        or 0x4E00 <= o <= 0x9FFF  # kanji
        or 0xF900 <= o <= 0xFAFF  # compatibility kanji
        or 0xFF01 <= o <= 0xFF9F  # full-width forms, half-width katakana
    )


def edit_operations(ref, hyp):
    """Levenshtein distance of ref and hyp and the indices into hyp of the characters that
    one cheapest alignment inserts. Where a space in hyp can be an insertion or a
    substitution at the same cost, it is counted as an insertion."""
    n, m = len(ref), len(hyp)
    rows = [list(range(m + 1))]
    for i in range(1, n + 1):
        prev, row = rows[-1], [i] + [0] * m
        r = ref[i - 1]
        for j in range(1, m + 1):
            row[j] = min(prev[j] + 1, row[j - 1] + 1, prev[j - 1] + (r != hyp[j - 1]))
        rows.append(row)
    inserted = []
    i, j = n, m
    while i > 0 or j > 0:
        here = rows[i][j]
        if i > 0 and j > 0 and ref[i - 1] == hyp[j - 1] and rows[i - 1][j - 1] == here:
            i, j = i - 1, j - 1
        elif j > 0 and hyp[j - 1] in SPACES and rows[i][j - 1] + 1 == here:
            inserted.append(j - 1)
            j -= 1
        elif i > 0 and j > 0 and rows[i - 1][j - 1] + 1 == here:
            i, j = i - 1, j - 1
        elif j > 0 and rows[i][j - 1] + 1 == here:
            inserted.append(j - 1)
            j -= 1
        else:
            i -= 1
    return rows[n][m], inserted


def neighbour(text, k, step):
    """The nearest character from text[k] in direction step that is not a space, on the
    same line; None at the line's end."""
    k += step
    while 0 <= k < len(text) and text[k] in SPACES:
        k += step
    if 0 <= k < len(text) and text[k] != "\n":
        return text[k]
    return None


def score(reference, output, collapse=False):
    """(reference length, edit distance, inserted spaces between Japanese characters) of
    two texts, after normalisation."""
    ref, hyp = normalise(reference, collapse), normalise(output, collapse)
    distance, inserted = edit_operations(ref, hyp)
    spaces = 0
    for k in inserted:
        if hyp[k] in SPACES:
            left, right = neighbour(hyp, k, -1), neighbour(hyp, k, 1)
            spaces += bool(left and right and is_japanese(left) and is_japanese(right))
    return len(ref), distance, spaces


# --- the set ---------------------------------------------------------------------------


def broken_set(message):
    print(f"ocr-accuracy: {message}", file=sys.stderr)
    sys.exit(2)


def read_set(folder, where):
    """The manifest's rows (dicts) with their reference texts, filtered by where."""
    path = os.path.join(folder, "manifest.tsv")
    try:
        with open(path, encoding="utf-8") as f:
            lines = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    except OSError as e:
        broken_set(f"cannot read the set's manifest: {e}")
    if not lines or "file" not in lines[0] or "direction" not in lines[0]:
        broken_set(f"{path} has no header line naming file and direction")
    header, rows = lines[0], []
    for fields in lines[1:]:
        row = dict(zip(header, fields))
        if any(row.get(k) != v for k, v in where):
            continue
        row["picture"] = os.path.join(folder, row["file"])
        try:
            with open(os.path.splitext(row["picture"])[0] + ".txt", encoding="utf-8") as f:
                row["reference"] = f.read()
        except (OSError, UnicodeDecodeError) as e:
            broken_set(f"cannot read the reference of {row['file']}: {e}")
        rows.append(row)
    if not rows:
        broken_set("no picture in the set matches")
    return rows


def command_for(args):
    if args.cmd:
        return shlex.split(args.cmd)
    if args.engine == "tesseract":
        return ["tesseract", "{}", "-", "-l", "jpn+eng"]
    return [args.cli, "ocr", "{}", "--direction", "auto"]


def run_one(command, row, timeout, env):
    """The command's output on the row's picture, its failure (None if it succeeded) and
    the seconds it took."""
    argv = [a.replace("{}", row["picture"]) for a in command]
    start = time.monotonic()
    try:
        done = subprocess.run(argv, capture_output=True, timeout=timeout, env=env)
    except subprocess.TimeoutExpired:
        return "", "timed out", timeout
    except OSError as e:
        return "", str(e), 0.0
    seconds = time.monotonic() - start
    output = done.stdout.decode("utf-8", errors="replace")
    if done.returncode != 0:
        message = done.stderr.decode("utf-8", errors="replace").strip().splitlines()
        return output, f"exit {done.returncode}: {message[-1] if message else ''}", seconds
    return output, None, seconds


def run_all(rows, command, jobs, timeout, collapse=False, save=None):
    env = dict(os.environ)
    if jobs > 1:
        env.setdefault("OMP_THREAD_LIMIT", "1")
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        results = pool.map(lambda row: run_one(command, row, timeout, env), rows)
        for row, (output, failure, seconds) in zip(rows, results):
            row["output"], row["failure"], row["seconds"] = output, failure, seconds
            row["chars"], row["edits"], row["spaces"] = score(row["reference"], output, collapse)
            if save:
                name = os.path.splitext(row["file"])[0] + ".txt"
                with open(os.path.join(save, name), "w", encoding="utf-8") as f:
                    f.write(output)


# --- the tables ------------------------------------------------------------------------


def sort_key(value):
    try:
        return (0, float(value), value)
    except ValueError:
        return (1, 0.0, value)


def totals(rows):
    chars = sum(r["chars"] for r in rows)
    edits = sum(r["edits"] for r in rows)
    return len(rows), chars, edits, sum(r["spaces"] for r in rows), chars and 100.0 * edits / chars


def cells(rows):
    if not rows:
        return f"{'':>4} {'':>6} {'':>6} {'':>6} {'':>5}"
    pics, chars, edits, spaces, cer = totals(rows)
    return f"{pics:>4} {chars:>6} {edits:>6} {cer:>6.2f} {spaces:>5}"


def print_table(keys, rows):
    """One line per value of the manifest fields keys (a tuple), both directions side by
    side."""
    title = " ".join(keys)
    value_of = {id(r): " ".join(r[k] for k in keys) for r in rows}
    values = sorted(set(value_of.values()),
                    key=lambda v: [sort_key(part) for part in v.split(" ")])
    width = max([len(title)] + [len(v) for v in values])
    head = f"{'pics':>4} {'chars':>6} {'edits':>6} {'CER %':>6} {'JP sp':>5}"
    print(f"{'':{width}}   {'horizontal':^31}   {'vertical':^31}")
    print(f"{title:{width}}   {head}   {head}")
    for value in values:
        group = [r for r in rows if value_of[id(r)] == value]
        line = "   ".join(cells([r for r in group if r["direction"] == d]) for d in DIRECTIONS)
        print(f"{value:{width}}   {line}")
    print()


def print_report(rows, worst, collapse, tables):
    for keys in tables:
        print_table(keys, rows)
    print("totals per direction")
    for d in DIRECTIONS:
        group = [r for r in rows if r["direction"] == d]
        if group:
            pics, chars, edits, spaces, cer = totals(group)
            seconds = statistics.median(r["seconds"] for r in group)
            print(f"  {d:<10}  {pics:>4} pictures  {chars:>6} characters  {edits:>6} edits"
                  f"  CER {cer:.2f} %  {spaces} spaces inserted between Japanese characters"
                  f"  (median {seconds:.2f} s a picture)")
    failed = [r for r in rows if r["failure"]]
    for failure in sorted({r["failure"] for r in failed}):
        files = [r["file"] for r in failed if r["failure"] == failure]
        more = f" and {len(files) - 3} more" if len(files) > 3 else ""
        print(f"failed on {len(files)} pictures ({', '.join(files[:3])}{more}): {failure}")
    by_rate = sorted(rows, key=lambda r: r["edits"] / max(r["chars"], 1), reverse=True)
    for r in by_rate[:worst]:
        print(f"\n--- {r['file']}: {r['edits']} edits / {r['chars']} characters,"
              f" {r['spaces']} JP spaces")
        print("reference:\n" + normalise(r["reference"], collapse))
        print("output:\n" + normalise(r["output"], collapse))
    return 1 if failed else 0


def check_set(folder):
    """Problems of the set: a picture that is missing or no PNG, a manifest field out of
    its range, a reference that is empty, that normalisation would change, or that has a
    space between two Japanese characters (which the engine is measured never to put)."""
    problems = []
    for row in read_set(folder, []):
        name, ref = row["file"], row["reference"].rstrip("\n")
        try:
            with open(row["picture"], "rb") as f:
                if f.read(8) != b"\x89PNG\r\n\x1a\n":
                    problems.append(f"{name}: not a PNG")
        except OSError as e:
            problems.append(f"{name}: {e}")
        if row.get("direction") not in DIRECTIONS or any(not row.get(k) for k in GROUPS):
            problems.append(f"{name}: a manifest field is missing or unknown")
        if not ref or normalise(ref) != ref:
            problems.append(f"{name}: the reference is empty or not normalised")
        for k, c in enumerate(ref):
            if c in SPACES and is_japanese(neighbour(ref, k, -1) or "a") \
                    and is_japanese(neighbour(ref, k, 1) or "a"):
                problems.append(f"{name}: a space between Japanese characters at {k}")
    for problem in problems:
        print(problem)
    print(f"{len(problems)} problems in the set {folder}")
    return 1 if problems else 0


# --- self-test -------------------------------------------------------------------------

# (reference, output, distance, inserted spaces between Japanese characters)
CASES = [
    ("", "", 0, 0),
    ("保存", "保存", 0, 0),
    ("保存", "", 2, 0),
    ("", "abc", 3, 0),
    ("kitten", "sitting", 3, 0),
    ("保存できません", "保 存 で き ま せ ん", 6, 6),
    ("保存できません", "保存\u3000できません", 1, 1),
    ("保存できません", "保  存できません", 2, 2),
    ("保存", "保 在", 2, 1),  # the space is inserted, 存 is replaced
    ("保存", "在 存", 2, 1),  # a tie of replacing 保 by the space: counted as inserted
    ("保存", "保 ", 1, 0),  # 存 read as a space: replaced, not inserted
    ("PNG で保存", "PNG で保存", 0, 0),  # a space the picture has
    ("PNG で保存", "PNGで保存", 1, 0),
    ("PNG で保存", "PNG で 保存", 1, 1),
    ("開く(O)... Ctrl+O", "開く (O)... Ctrl+O", 1, 0),  # next to Latin: not counted
    ("「保存」", "「 保存 」", 2, 2),  # Japanese brackets count as Japanese
    ("ＰＮＧ形式", "ＰＮＧ 形式", 1, 1),  # full-width Latin counts too
    ("保存\n終了", "保存 終了", 1, 0),  # line break read as a space: replaced
    ("保存\n終了", "保存\n 終了", 0, 0),  # leading space of a line is dropped
    ("保存\n終了", "保存\n\n\f終了\n", 0, 0),  # blank lines and form feeds are dropped
    ("保存\n終了", "保存終了", 1, 0),  # a lost line break is one character
    ("が", "か\u3099", 0, 0),  # NFC
    ("a  b", "a b", 1, 0),  # spaces inside a line are kept as they are
    ("保存(S) Ctrl+S", "保存(S)      Ctrl+S", 5, 0),
    ("縦書き\n右から", "右から\n縦書き", 6, 0),  # columns in the wrong order
]


def self_test():
    failures = 0
    for ref, hyp, distance, spaces in CASES:
        got = score(ref, hyp)[1:]
        if got != (distance, spaces):
            failures += 1
            print(f"FAIL {ref!r} vs {hyp!r}: got (distance, spaces) {got},"
                  f" expected {(distance, spaces)}")
    # Collapsed runs of spaces: one space is as good as many, but still needed.
    for ref, hyp, distance in [("保存(S) Ctrl+S", "保存(S)      Ctrl+S", 0),
                               ("保存(S) Ctrl+S", "保存(S)Ctrl+S", 1),
                               ("保存する", "保  存 \u3000する", 2)]:
        if score(ref, hyp, collapse=True)[1] != distance:
            failures += 1
            print(f"FAIL collapsed {ref!r} vs {hyp!r}: expected distance {distance}")
    failures += self_test_run()
    checks = len(CASES) + 3 + 1
    print(f"{checks - failures} of {checks} checks passed")
    return 1 if failures else 0


def self_test_run():
    """The whole path on a two-picture set whose 'pictures' are the outputs to score,
    read back by cat: {} substitution, failures, grouping and the totals."""
    with tempfile.TemporaryDirectory() as folder:
        files = {
            "a.png": "保 存する", "a.txt": "保存する\n",
            "b.png": "縦書き", "b.txt": "縦書きの\n文章\n",
        }
        for name, text in files.items():
            with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                f.write(text)
        with open(os.path.join(folder, "manifest.tsv"), "w", encoding="utf-8") as f:
            f.write("file\tkind\tfont\tpt\tscale\ttheme\tdirection\n"
                    "a.png\tmenu\tF\t10\t1\tlight\thorizontal\n"
                    "b.png\tvertical\tF\t10\t1\tdark\tvertical\n")
        rows = read_set(folder, [])
        run_all(rows, ["cat", "{}"], 2, 10)
        got = [totals([r for r in rows if r["direction"] == d]) for d in DIRECTIONS]
        expected = [(1, 4, 1, 1, 25.0), (1, 7, 4, 0, 100.0 * 4 / 7)]
        rows = read_set(folder, [("theme", "dark")])
        run_all(rows, ["false", "{}"], 1, 10)
        failed = [r["failure"] for r in rows]
    if got != expected or failed != ["exit 1: "]:
        print(f"FAIL run over a set: got {got} {failed}, expected {expected} ['exit 1: ']")
        return 1
    return 0


def main():
    parser = argparse.ArgumentParser(
        description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--set", default=os.path.join(REPO, "tests", "data", "ocr-set"),
                        help="the picture set's folder (default: %(default)s)")
    parser.add_argument("--engine", choices=("quorvmini", "tesseract"), default="quorvmini")
    parser.add_argument("--cli", default=os.path.join(REPO, "build", "src", "cli",
                                                      "quorvmini-cli"),
                        help="quorvmini-cli for the default engine (default: %(default)s)")
    parser.add_argument("--cmd", help="the command to run, {} for the picture")
    parser.add_argument("--where", action="append", default=[], metavar="KEY=VALUE",
                        help="only pictures whose manifest field KEY is VALUE, e.g."
                             " direction=vertical (repeatable)")
    parser.add_argument("-j", "--jobs", type=int, default=1, help="commands run at once")
    parser.add_argument("--timeout", type=float, default=120, help="seconds per picture")
    parser.add_argument("--by", action="append", default=[], metavar="KEY,KEY...",
                        help="also a table by these manifest fields together, e.g. font,pt"
                             " (repeatable)")
    parser.add_argument("--collapse-spaces", action="store_true",
                        help="count a run of spaces inside a line as one space")
    parser.add_argument("--save", metavar="DIR", help="keep each output as DIR/NAME.txt")
    parser.add_argument("--worst", type=int, default=0, metavar="N",
                        help="also show the N worst-read pictures with both texts")
    parser.add_argument("--self-test", action="store_true",
                        help="check the metric on known strings and exit")
    parser.add_argument("--check-set", action="store_true",
                        help="check the set's files and references and exit")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    if args.check_set:
        return check_set(args.set)
    where = [tuple(w.split("=", 1)) for w in args.where]
    if any(len(w) != 2 for w in where):
        parser.error("--where takes KEY=VALUE")
    if args.jobs < 1:
        parser.error("--jobs takes a positive number")
    rows = read_set(args.set, where)
    if any(k not in rows[0] for b in args.by for k in b.split(",")):
        parser.error("--by names a field the manifest does not have")
    command = command_for(args)
    if "{}" not in " ".join(command):
        parser.error("the command has no {} for the picture")
    print("command: " + shlex.join(command))
    print("runs of spaces: " + ("collapsed to one" if args.collapse_spaces else "kept as they are"))
    if args.save:
        os.makedirs(args.save, exist_ok=True)
    run_all(rows, command, args.jobs, args.timeout, args.collapse_spaces, args.save)
    tables = [(key,) for key in GROUPS] + [tuple(b.split(",")) for b in args.by]
    return print_report(rows, args.worst, args.collapse_spaces, tables)


if __name__ == "__main__":
    sys.exit(main())
