#!/usr/bin/env python3
"""Keeps the documents true: the tools answer --help, and the commands the pages give still name
files, options, presets and tests that exist.

  check_docs.py tools ROOT
      every tool answers --help (also when started with bash) with its usage, quickly and
      without building anything
  check_docs.py commands ROOT BUILD_DIR [SIM] [DESKTOP]
      every command in a `code span` of the pages: the file it runs exists, each --option it
      passes is in that tool's --help, a ctest -R pattern finds tests in BUILD_DIR (and from the
      repository root names --test-dir), a preset exists, a benchmark filter matches a benchmark;
      every fuzz target (tests/fuzz/fuzz_NAME.cpp) is in tools/fuzz's list and TESTING.md, and
      every option of the sim's page is in its usage; ARCHITECTURE.md lists every public and
      hosts' engine header
  check_docs.py sim-example ROOT SIM
      the example script of host/sim/README.md runs and its dump shows what the page says

Each prints what it checked and one line per fault; exit status 1 on any fault.
"""
import json
import os
import re
import shlex
import subprocess
import sys

# The tools a reader is told to run, with how: run directly (executable) and through bash.
TOOLS = [
    "tools/check-format", "tools/check-layering", "tools/fuzz", "tools/packcheck", "tools/setup",
    "tools/test", "tools/web/build", "tools/web/serve", "tools/web/test", "tools/assets/build",
    "tools/assets/atlas/build", "bench/run", "bench/compare",
]
# Scripts run with python3 only.
PY_SCRIPTS = ["tests/sim/kill_loop.py", "tests/sim/bad_assets.py", "tools/web/filelist.py"]
# Options a tool hands on to another program rather than reading itself.
PASSED_ON = {"tools/play": "DESKTOP", "bench/run": None}
HELP_SECONDS = 20
SKIP_DIRS = {".git", "node_modules", "assets"}


def run(cmd, cwd, timeout=HELP_SECONDS, env=None):
    try:
        done = subprocess.run(cmd, cwd=cwd, capture_output=True, text=True, timeout=timeout,
                              env=env)
        return done.returncode, done.stdout + done.stderr
    except subprocess.TimeoutExpired:
        return None, ""


def help_text(root, tool, cache={}):
    if tool not in cache:
        runner = ["python3"] if tool.endswith(".py") else []
        cache[tool] = run(runner + [os.path.join(root, tool), "--help"], root)
    return cache[tool]


def check_tools(root):
    faults = []
    for tool in TOOLS + PY_SCRIPTS:
        name = os.path.basename(tool)
        starts = [["python3", tool]] if tool.endswith(".py") else [[tool], ["bash", tool]]
        for start in starts:
            code, out = run(start + ["--help"], root)
            how = " ".join(start)
            if code is None:
                faults.append(f"{how} --help: still running after {HELP_SECONDS} s")
            elif code != 0:
                faults.append(f"{how} --help: exit status {code}: {out.strip()[:200]}")
            elif tool not in out and f"usage: {name}" not in out:
                faults.append(f"{how} --help: no usage line ({tool} ...): {out.strip()[:200]}")
    print(f"docs: {len(TOOLS)} tools and {len(PY_SCRIPTS)} scripts asked for --help")
    return faults


def pages(root):
    for top, dirs, names in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS and not d.startswith("build"))
        for name in sorted(names):
            if name.endswith(".md"):
                yield os.path.join(top, name)


def code_spans(text):
    text = re.sub(r"^```.*?^```", "", text, flags=re.S | re.M)
    for span in re.findall(r"`([^`]+)`", text):
        yield " ".join(span.split())


def words_of(span):
    try:
        words = shlex.split(span)
    except ValueError:
        return None, {}
    env = {}
    while words and re.match(r"^[A-Z_]+=", words[0]):
        key, _, value = words.pop(0).partition("=")
        env[key] = value
    while words and words[0] in ("time", "taskset", "emcmake"):
        words = words[3:] if words[0] == "taskset" else words[1:]
    return words, env


def presets(root):
    data = json.load(open(os.path.join(root, "CMakePresets.json"), encoding="utf-8"))
    return {kind: {p["name"] for p in data.get(kind, [])}
            for kind in ("configurePresets", "buildPresets", "testPresets")}


def options_of(words):
    return [w.split("=")[0] for w in words if w.startswith("--") and len(w) > 2]


def check_ctest(words, build, known, where):
    faults = []
    if "--preset" in words:
        name = words[words.index("--preset") + 1]
        if name not in known["testPresets"]:
            faults.append(f"{where}: no test preset '{name}'")
    if "-R" in words:
        if "--test-dir" not in words and "--preset" not in words:
            faults.append(f"{where}: ctest -R from the repository root needs --test-dir")
        pattern = words[words.index("-R") + 1]
        code, out = run(["ctest", "--test-dir", build, "-N", "-R", pattern], build)
        found = re.search(r"Total Tests: (\d+)", out or "")
        if code != 0 or not found or found.group(1) == "0":
            faults.append(f"{where}: ctest -R '{pattern}' finds no test")
    return faults


def check_cmake(words, known, where):
    if "--preset" not in words:
        return []
    name = words[words.index("--preset") + 1]
    kind = "buildPresets" if "--build" in words else "configurePresets"
    return [] if name in known[kind] else [f"{where}: no {kind[:-7]} preset '{name}'"]


def check_benchmark_filter(words, env, build, where):
    filters = [w.split("=", 1)[1] for w in words if w.startswith("--benchmark_filter=")]
    if not filters:
        return []
    programs = env.get("PICNAME_BENCH_ONLY", "frame_bench store_bench plist_bench").split()
    faults = []
    for program in programs:
        binary = os.path.join(build, "bench", program)
        if not os.path.exists(binary):
            continue  # a build without benchmarks
        for f in filters:
            code, out = run([binary, "--benchmark_list_tests", f"--benchmark_filter={f}"], build)
            if code != 0 or not out.strip() or "Failed to match" in out:
                faults.append(f"{where}: --benchmark_filter={f} matches nothing in {program}")
    return faults


def check_commands(root, build, programs):
    known = presets(root)
    faults, checked = [], 0
    for page in pages(root):
        rel = os.path.relpath(page, root)
        for span in code_spans(open(page, encoding="utf-8").read()):
            words, env = words_of(span)
            if not words:
                continue
            where = f"{rel}: `{span}`"
            first = words[0]
            if first == "ctest":
                checked += 1
                faults += check_ctest(words, build, known, where)
                continue
            if first == "cmake":
                checked += 1
                faults += check_cmake(words, known, where)
                continue
            if first in ("bash", "python3", "/usr/bin/python3") and len(words) > 1:
                tool, args = words[1], words[2:]
            elif re.match(r"^(tools|bench)/[\w/-]*\w$", first) and len(words) > 1:
                tool, args = first, words[1:]
            elif first in programs and len(words) > 1:
                tool, args = first, words[1:]
            else:
                continue
            if tool.startswith("-") or re.search(r"[A-Z]{2,}", tool):
                continue  # an option, or a placeholder such as tools/NAME
            checked += 1
            if tool in programs:
                if programs[tool] is None:
                    continue
                code, text = run([programs[tool], "--help"], root)
            elif not os.path.isfile(os.path.join(root, tool)):
                faults.append(f"{where}: no file {tool}")
                continue
            elif tool in PASSED_ON:
                if PASSED_ON[tool] is None:
                    faults += check_benchmark_filter(args, env, build, where)
                    continue
                if programs.get("picname") is None:
                    continue
                code, text = run([programs["picname"], "--help"], root)
            else:
                code, text = help_text(root, tool)
            for option in options_of(args):
                if option != "--help" and not re.search(re.escape(option) + r"(?![\w-])", text or ""):
                    faults.append(f"{where}: {option} is not in the --help of {tool}")
    print(f"docs: {checked} commands checked on the pages")
    return faults


def check_sim_options(root, sim):
    """Every option in the option table of host/sim/README.md is one the sim's usage names."""
    page = open(os.path.join(root, "host", "sim", "README.md"), encoding="utf-8").read()
    options = re.findall(r"^\| `(--[a-z-]+)[^`]*` \|", page, flags=re.M)
    code, usage = run([sim, "--help"], root)
    faults = [f"host/sim/README.md: option {o} is not in picname-sim --help" for o in options
              if not re.search(re.escape(o) + r"(?![\w-])", usage or "")]
    if not options:
        faults.append("host/sim/README.md: no option table")
    print(f"docs: {len(options)} options of the sim's page looked for in its usage")
    return faults


def check_engine_headers(root):
    """ARCHITECTURE.md lists every header of the engine's public API and of the hosts' surface."""
    page = open(os.path.join(root, "ARCHITECTURE.md"), encoding="utf-8").read()
    faults, count = [], 0
    for surface, by_path in (("include", False), ("host_include", True)):
        top = os.path.join(root, "engine", surface, "engine")
        for folder, _, names in os.walk(top):
            for name in sorted(n for n in names if n.endswith(".h")):
                count += 1
                path = os.path.relpath(os.path.join(folder, name), top).replace(os.sep, "/")
                # Public headers are listed by file name under their module, the hosts' by path.
                shown = path if by_path else name
                if f"`{shown}`" not in page:
                    faults.append(f"ARCHITECTURE.md: engine/{surface}/engine/{path} is not listed")
    print(f"docs: {count} public and hosts' engine headers looked for in ARCHITECTURE.md")
    return faults


def check_fuzz_targets(root):
    folder = os.path.join(root, "tests", "fuzz")
    names = sorted(f[len("fuzz_"):-len(".cpp")] for f in os.listdir(folder)
                   if f.startswith("fuzz_") and f.endswith(".cpp"))
    tool = open(os.path.join(root, "tools", "fuzz"), encoding="utf-8").read()
    listed = re.search(r"\|\| targets=\(([^)]*)\)", tool)  # the default list
    listed = listed.group(1).split() if listed else []
    testing = open(os.path.join(root, "TESTING.md"), encoding="utf-8").read()
    faults = []
    for name in names:
        if name not in listed:
            faults.append(f"tools/fuzz: the fuzz target {name} is not in its default list")
        if f"`{name}`" not in testing:
            faults.append(f"TESTING.md: the fuzz target `{name}` is not named")
    print(f"docs: {len(names)} fuzz targets looked for in tools/fuzz and TESTING.md")
    return faults


def check_sim_example(root, sim):
    page = open(os.path.join(root, "host", "sim", "README.md"), encoding="utf-8").read()
    found = re.search(r"```\n# picname-sim (.*?) --script \S+\n(.*?)```", page, flags=re.S)
    if not found:
        return ["host/sim/README.md: no example script (a block starting '# picname-sim ...')"]
    options, script = found.group(1).split(), found.group(2)
    done = subprocess.run([sim] + options, input=script, capture_output=True, text=True,
                          timeout=60)
    if done.returncode != 0:
        return [f"the sim's example script: exit status {done.returncode}: {done.stderr[-300:]}"]
    dumps = [json.loads(line) for line in done.stdout.splitlines() if line.startswith("{")]
    faults = []
    if len(dumps) != 1:
        faults.append(f"the sim's example script printed {len(dumps)} dumps, not 1")
    elif dumps[0].get("scene") != "Play_Scene_1":
        faults.append(f"the sim's example script ends on {dumps[0].get('scene')}, not a level")
    else:
        members = dumps[0].get("members") or {}
        for name in ("Name_Chars", "Pool_Letters"):
            if name not in members:
                faults.append(f"the sim's example dump has no members.{name}")
    print(f"docs: the sim's example script ran ({len(script.splitlines())} lines)")
    return faults


def main(argv):
    if len(argv) < 3 or argv[1] not in ("tools", "commands", "sim-example"):
        print(__doc__.strip())
        return 2
    root = os.path.abspath(argv[2])
    if argv[1] == "tools":
        faults = check_tools(root)
    elif argv[1] == "commands":
        build = os.path.abspath(argv[3])
        programs = {"picname-sim": argv[4] if len(argv) > 4 and argv[4] else None,
                    "picname": argv[5] if len(argv) > 5 and argv[5] else None}
        faults = (check_commands(root, build, programs) + check_fuzz_targets(root) +
                  check_engine_headers(root))
        if programs["picname-sim"]:
            faults += check_sim_options(root, programs["picname-sim"])
    else:
        faults = check_sim_example(root, argv[3])
    for fault in faults:
        print(f"FAULT: {fault}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
