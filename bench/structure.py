#!/usr/bin/env python3
"""Structure figures of a source tree: longest functions (C++ through Universal Ctags, JavaScript
through acorn), file sizes, positional field reads, the spellings of the page calls and the level
plan, and the include graph's circles and layers.

    python3 bench/structure.py [TREE]     (a git checkout; needs universal-ctags and node-acorn)
"""
import collections, json, os, re, subprocess, sys

tree = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
os.chdir(tree)
files = subprocess.run(["git", "ls-files"], capture_output=True, text=True, check=True).stdout.split()
files = [f for f in files if os.path.isfile(f)]
cpp = [f for f in files if f.endswith((".cpp", ".h"))]
js = [f for f in files if re.search(r"\.(m?js)$", f) and "node_modules" not in f]

def lines(f):
    with open(f, encoding="utf-8", errors="replace") as h:
        return h.read().count("\n")

def section(title):
    print(f"\n## {title}")

# C++ functions
out = subprocess.run(["ctags", "--output-format=json", "--fields=+neK", "--kinds-C++=f", "--language-force=C++",
                      "-f", "-", *cpp], capture_output=True, text=True, check=True).stdout
funcs = []
for line in out.splitlines():
    t = json.loads(line)
    if t.get("_type") == "tag" and "end" in t:
        funcs.append((t["end"] - t["line"] + 1, f'{t["path"]}:{t["line"]} {t["name"]}'))
funcs.sort(reverse=True)
section("C++ functions")
print(f"{len(funcs)} functions, {sum(1 for n, _ in funcs if n > 60)} over 60 lines; longest:")
for n, where in funcs[:6]:
    print(f"  {n:4d}  {where}")

# JavaScript functions and try blocks
walker = r"""
const acorn = require("/usr/share/nodejs/acorn");
const walk = require("/usr/share/nodejs/acorn-walk");
const fs = require("fs");
const out = [];
for (const f of process.argv.slice(1)) {
  const src = fs.readFileSync(f, "utf8");
  let ast;
  try { ast = acorn.parse(src, {ecmaVersion: "latest", sourceType: f.endsWith(".mjs") || /^\s*(import|export)\s/m.test(src) ? "module" : "script", locations: true, allowHashBang: true}); }
  catch (e) { console.error(f + ": " + e.message); continue; }
  walk.full(ast, (node) => {
    if (/Function/.test(node.type) || node.type === "TryStatement") {
      const n = node.loc.end.line - node.loc.start.line + 1;
      const name = node.id ? node.id.name : node.type === "TryStatement" ? "(try)" : "(anonymous)";
      out.push([n, `${f}:${node.loc.start.line} ${name}`]);
    }
  });
}
console.log(JSON.stringify(out));
"""
res = subprocess.run(["node", "-e", walker, *js], capture_output=True, text=True)
sys.stderr.write(res.stderr)
jsf = sorted(json.loads(res.stdout or "[]"), reverse=True)
section("JavaScript functions and try blocks (page and tests)")
print(f"{len(jsf)} functions/try blocks, {sum(1 for n, _ in jsf if n > 60)} over 60 lines; longest:")
for n, where in jsf[:8]:
    print(f"  {n:4d}  {where}")

section("Lines of the report's and the page's files")
report = [f for f in cpp if re.search(r"(^dual_task/report/|progress_|record_file|record_store|report_)", f)]
page = [f for f in js if f.startswith("page/")]
for group, names in (("report", report), ("page", page)):
    total = 0
    for f in sorted(names):
        n = lines(f)
        total += n
        print(f"  {n:5d}  {f}")
    print(f"  {total:5d}  {group}, {len(names)} files")

section("Fields read by position")
pos = sum(len(re.findall(r"\bf\[[0-9]+\]", open(f, encoding="utf-8").read())) for f in cpp)
sqlf = [f for f in files if f.endswith(".sql")]
sqlpos = sum(len(re.findall(r"\bf[0-9]+\b", open(f, encoding="utf-8").read())) for f in sqlf)
print(f"  f[N] in C++: {pos}; fN in SQL: {sqlpos}")

section("Where each page call is spelled (files)")
names = sorted(set(re.findall(r"\bdual_task_[a-z_]+(?=\()", "".join(
    open(f, encoding="utf-8").read() for f in cpp if f.endswith("web_entry.cpp")))))
text = {f: open(f, encoding="utf-8", errors="replace").read() for f in files if not f.endswith(".md")}
for name in names:
    where = sorted(f for f, t in text.items() if re.search(r"\b_?" + name + r"\b", t))
    print(f"  {name}: {len(where)} ({', '.join(where)})")

section("Where the level plan is written")
plan = re.compile(r"(LAST_LEVEL\s*=\s*\d+|level\s*<=\s*(7|14)\b|\b(1|8)[–-](7|14)\b|\blevels?\s+(1|8|15)\s*(to|–|-)\s*(7|14|20))", re.I)
for f, t in sorted(text.items()):
    hits = [i + 1 for i, l in enumerate(t.splitlines()) if plan.search(l)]
    if hits:
        print(f"  {f}: lines {', '.join(map(str, hits[:12]))}{' …' if len(hits) > 12 else ''}")

section("Includes (the program's own files, tests left out)")
prod = [f for f in cpp if not f.startswith(("tests/", "bench/"))]
by_name = {f: f for f in prod}
graph = collections.defaultdict(set)
for f in prod:
    for inc in re.findall(r'^#include "([^"]+)"', open(f, encoding="utf-8").read(), re.M):
        # as the build's include path finds them: beside the file, then the root and the game
        for base in (os.path.dirname(f), "", "dual_task"):
            target = os.path.normpath(os.path.join(base, inc))
            if target in by_name:
                graph[f].add(target)
                break
# circles: strongly connected components of size > 1
index, low, stack, on, sccs, counter = {}, {}, [], set(), [], [0]
def strong(v):
    index[v] = low[v] = counter[0]; counter[0] += 1; stack.append(v); on.add(v)
    for w in graph[v]:
        if w not in index:
            strong(w); low[v] = min(low[v], low[w])
        elif w in on:
            low[v] = min(low[v], index[w])
    if low[v] == index[v]:
        comp = []
        while True:
            w = stack.pop(); on.discard(w); comp.append(w)
            if w == v: break
        if len(comp) > 1: sccs.append(comp)
sys.setrecursionlimit(10000)
for v in prod:
    if v not in index: strong(v)
depth = {}
def layer(v, seen=()):
    if v in depth: return depth[v]
    if v in seen: return 0
    d = 1 + max((layer(w, seen + (v,)) for w in graph[v]), default=0)
    depth[v] = d
    return d
for v in prod: layer(v)
print(f"  {len(prod)} files, {sum(len(s) for s in graph.values())} includes, {len(sccs)} circles, {max(depth.values())} layers")
by_dir = collections.Counter(os.path.dirname(f) or "." for f in prod)
print("  files by folder: " + ", ".join(f"{d} {n}" for d, n in sorted(by_dir.items())))
across = collections.Counter()
for f, targets in graph.items():
    for t in targets:
        a, b = os.path.dirname(f) or ".", os.path.dirname(t) or "."
        if a != b:
            across[(a, b)] += 1
print("  includes between folders: " + ", ".join(f"{a} -> {b} {n}" for (a, b), n in sorted(across.items())))
for (a, b) in sorted(across):
    if a.startswith("dual_task/report") and b == "dual_task":
        names = sorted({os.path.basename(t) for f, ts in graph.items() if os.path.dirname(f) == a
                        for t in ts if os.path.dirname(t) == b})
        print(f"  the report's includes from the game's folder: {', '.join(names)}")
