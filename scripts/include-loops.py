#!/usr/bin/env python3
# Usage: python3 scripts/include-loops.py [src]
# The include graph of src/ at two levels, from its #include "..." lines:
#   units:   a unit is a .h/.cpp pair (path without extension); A -> B when A.h or
#            A.cpp includes "B.h";
#   folders: A -> B when a file in folder A includes a file in folder B.
# Prints the include circles (strongly connected components of more than one node) at
# each level and who includes shell/MainUnit.h; fails when there is a circle at either
# level or a file outside the frame includes the frame.
import os, re, sys

root = sys.argv[1] if len(sys.argv) > 1 else 'src'
units, folders, includers = {}, {}, []
for d, _, files in os.walk(root):
    for f in files:
        if not f.endswith(('.h', '.cpp')):
            continue
        path = os.path.join(d, f)
        rel = os.path.relpath(path, root)
        unit, folder = os.path.splitext(rel)[0], os.path.dirname(rel)
        for line in open(path, encoding='utf-8', errors='replace'):
            m = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
            if not m or not os.path.exists(os.path.join(root, m.group(1))):
                continue
            inc = m.group(1)
            if inc == 'shell/MainUnit.h' and rel != 'shell/MainUnit.cpp':
                includers.append(rel)
            target = os.path.splitext(inc)[0]
            if target != unit:
                units.setdefault(unit, set()).add(target)
            if inc.endswith('.h') and os.path.dirname(inc) != folder:
                folders.setdefault(folder, set()).add(os.path.dirname(inc))


def circles(edges):
    """Tarjan's strongly connected components with more than one node."""
    index, low, stack, on, found, n = {}, {}, [], set(), [], [0]

    def visit(v):
        index[v] = low[v] = n[0]
        n[0] += 1
        stack.append(v)
        on.add(v)
        for w in edges.get(v, ()):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                found.append(sorted(comp))

    sys.setrecursionlimit(10000)
    for v in list(edges):
        if v not in index:
            visit(v)
    return found


unit_circles, folder_circles = circles(units), circles(folders)
print("files including shell/MainUnit.h:", len(includers))
for f in sorted(includers):
    print("  ", f)
print("include circles (units):", len(unit_circles))
for c in unit_circles:
    print("  ", len(c), c)
print("include circles (folders):", len(folder_circles))
for c in folder_circles:
    print("  ", len(c), c)
bad = [f for f in includers if not f.startswith(('shell/', 'programs/'))]
if bad:
    print("files outside the frame including it:", bad)
sys.exit(1 if unit_circles or folder_circles or bad else 0)
