#!/usr/bin/env python3
# Usage: python3 scripts/include-loops.py [src]
# Unit-level include graph of src/: a unit is a .h/.cpp pair (path without extension);
# A -> B when A.h or A.cpp includes "B.h". Prints the strongly connected components
# with more than one unit (include loops) and who includes shell/MainUnit.h; fails
# when there is a loop or a feature folder includes the frame.
import os, re, sys
root = sys.argv[1] if len(sys.argv) > 1 else 'src'
edges, includers = {}, []
for d, _, files in os.walk(root):
    for f in files:
        if not f.endswith(('.h', '.cpp')): continue
        path = os.path.join(d, f); rel = os.path.relpath(path, root)
        unit = os.path.splitext(rel)[0]
        for line in open(path, encoding='utf-8', errors='replace'):
            m = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
            if not m: continue
            inc = m.group(1)
            if inc == 'shell/MainUnit.h' and rel != 'shell/MainUnit.cpp': includers.append(rel)
            target = os.path.splitext(inc)[0]
            if target != unit and os.path.exists(os.path.join(root, inc)):
                edges.setdefault(unit, set()).add(target)
# Tarjan
index, low, stack, on, sccs, n = {}, {}, [], set(), [], [0]
def visit(v):
    index[v] = low[v] = n[0]; n[0] += 1; stack.append(v); on.add(v)
    for w in edges.get(v, ()):
        if w not in index: visit(w); low[v] = min(low[v], low[w])
        elif w in on: low[v] = min(low[v], index[w])
    if low[v] == index[v]:
        comp = []
        while True:
            w = stack.pop(); on.discard(w); comp.append(w)
            if w == v: break
        if len(comp) > 1: sccs.append(sorted(comp))
sys.setrecursionlimit(10000)
for v in list(edges):
    if v not in index: visit(v)
print("files including shell/MainUnit.h:", len(includers)); [print("  ", f) for f in sorted(includers)]
print("include loops (units):", len(sccs)); [print("  ", len(c), c) for c in sccs]
features = ('capture/', 'documents/', 'imageops/', 'files/', 'settings/')
bad = [f for f in includers if f.startswith(features)]
if bad: print("feature files including the frame:", bad)
sys.exit(1 if sccs or bad else 0)
