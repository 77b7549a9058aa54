#!/usr/bin/env python3
"""The source stands in layers: each folder of src/ may include only its own
folder and the folders below it, and no components (a header with its
source file) reach each other in a circle. Usage: layers_check.py <src dir>"""
import os
import re
import sys

# Bottom first; each folder's README.md says what it is for. The build
# links them in the same order (CMakeLists.txt, mapshift_layer).
LAYERS = ["platform", "text", "io", "map", "texture", "rewrite", "place", "merge", "bake", "cut", "run"]

src = sys.argv[1]
problems = []
depends = {}  # component -> components it includes
for folder in sorted(os.listdir(src)):
    if folder not in LAYERS:
        problems.append(f"src/{folder} is not a layer; add it to the list in {os.path.basename(__file__)}")
        continue
    for name in sorted(os.listdir(os.path.join(src, folder))):
        if not name.endswith((".h", ".cpp", ".in")):
            continue
        component = folder + "/" + name.split(".")[0]
        depends.setdefault(component, set())
        with open(os.path.join(src, folder, name), encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                m = re.match(r'\s*#\s*include\s*([<"])([^">]+)[">]', line)
                if not m:
                    continue
                bracket, included = m.groups()
                where = f"src/{folder}/{name}:{number}"
                parts = re.split(r"[\\/]", included)
                if ".." in parts or "." in parts:
                    problems.append(f"{where} includes \"{included}\": a path with . or .. steps around the layers")
                    continue
                if bracket == "<":
                    if len(parts) > 1 and parts[0] in LAYERS:
                        problems.append(f"{where} includes <{included}>: the project's headers are included with quotes")
                    continue
                if "/" not in included:
                    problems.append(f"{where} includes \"{included}\" without its folder")
                    continue
                other_folder = included.split("/")[0]
                if other_folder not in LAYERS:
                    problems.append(f"{where} includes \"{included}\", which is in no layer")
                elif LAYERS.index(other_folder) > LAYERS.index(folder):
                    problems.append(f"{where} includes \"{included}\": {other_folder} stands above {folder}")
                other = included.split(".")[0]
                if other != component:
                    depends[component].add(other)

# Circles: components that reach each other (Tarjan's strongly connected components).
index, low, stack, on_stack, counter = {}, {}, [], set(), [0]


def visit(v):
    index[v] = low[v] = counter[0]
    counter[0] += 1
    stack.append(v)
    on_stack.add(v)
    for w in sorted(depends.get(v, ())):
        if w not in index:
            visit(w)
            low[v] = min(low[v], low[w])
        elif w in on_stack:
            low[v] = min(low[v], index[w])
    if low[v] == index[v]:
        circle = []
        while True:
            w = stack.pop()
            on_stack.discard(w)
            circle.append(w)
            if w == v:
                break
        if len(circle) > 1:
            problems.append("these components include each other in a circle: " + ", ".join(sorted(circle)))


sys.setrecursionlimit(10000)
for component in sorted(depends):
    if component not in index:
        visit(component)

for problem in problems:
    print(problem)
if not problems:
    print(f"{len(depends)} components in {len(LAYERS)} layers, each including only its own layer and those below")
sys.exit(1 if problems else 0)
