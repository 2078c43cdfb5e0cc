#!/usr/bin/env python3
"""How many changes to the message tool its tests notice: a mutation score.

Usage: tests/mutation/mutation_score.py [--mutants N] [--seed S] [--jobs J] [--keep DIR] [--only FILE...]

Breaks one line of message_tool/ (and of the shared code the tool brought in:
the UTF-8 and UTF-16 conversion of the Windows backend, the time of day at a
tick count) at a time: a fresh random sample of lines, each changed by one
operator (a comparison, an arithmetic or logical operator, a constant, a
boolean, a string, or the statement left out). Each mutant is rebuilt in a
copy of the tree, in a build like the default preset's (warnings not errors,
so a change that only warns still counts), and run against the tool's tests
(CTest labels message_tool and wide_text). A mutant the tests fail is killed;
one they pass survives; one that does not build is left out of the score.
Prints each survivor and the score: killed / (killed + survived). With
--only, the sample is drawn from the lines of the files named alone (the
code that a change adds, say).

Nothing here is part of the test command; a run of 120 mutants takes some
minutes on four jobs.
"""
import argparse
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
# The files that are built for Linux, and the lines of each that are mutated
# (None: all of them).
FILES = {
    **{os.path.join("message_tool", name): None for name in sorted(os.listdir(os.path.join(ROOT, "message_tool")))
       if name.endswith((".cpp", ".h")) and "_windows" not in name and name != "windows_text.cpp"
       and name != "windows_text.h"},
    "platform/windows/wide_text.cpp": None,
    "platform/common/utf8_character.h": None,
    "platform/common/tick_count.h": ("HundredthsAtTicks", 3),  # that function: its line and the two after it
}
TARGETS = ["hello-message", "hello_message_tests", "hello_message_unit_tests", "hello_wide_text_tests", "hello", "hello_faults"]
LABELS = "message_tool|wide_text"

# Lines that are no code to run: blank lines, comments, the preprocessor,
# braces, and what only the compiler reads (= delete, = default, static_assert).
SKIPPED_LINE = re.compile(r"^\s*($|//|#|}|namespace\b|public:|private:|struct\s+\w+\s*{$|class\s+\w+|enum\b|template\b"
                          r"|static_assert\b)"
                          r"|.*= (delete|default);")


def candidate_lines(path, selection):
    lines = open(os.path.join(ROOT, path), encoding="utf-8").read().split("\n")
    chosen = range(len(lines))
    if selection is not None:
        name, count = selection
        first = next(index for index, line in enumerate(lines) if name in line and "(" in line)
        chosen = range(first, first + count)
    return [(path, index, lines[index]) for index in chosen if not SKIPPED_LINE.match(lines[index])]


def code_part(line):
    """The line without a trailing comment (strings may hold //)."""
    in_string = False
    for index, char in enumerate(line):
        if char == '"' and (index == 0 or line[index - 1] != "\\"):
            in_string = not in_string
        if not in_string and line.startswith("//", index):
            return line[:index], line[index:]
    return line, ""


OPERATORS = [
    ("<= to <", r"<=", "<"), ("< to <=", r"(?<![<\w])<(?![<=])(?=\s)", "<="), (">= to >", r">=", ">"),
    ("> to >=", r"(?<=\s)>(?![>=])", ">="), ("== to !=", r"==", "!="), ("!= to ==", r"!=", "=="),
    ("&& to ||", r"&&", "||"), ("|| to &&", r"\|\|", "&&"), ("+ to -", r"(?<=\s)\+(?=\s)", "-"),
    ("- to +", r"(?<=\s)-(?=\s)", "+"), ("* to /", r"(?<=\s)\*(?=\s)", "/"), ("++ to --", r"\+\+", "--"),
    ("-- to ++", r"(?<!-)--(?!-)", "++"), ("! dropped", r"!(?=[\w(])", ""), ("true to false", r"\btrue\b", "false"),
    ("false to true", r"\bfalse\b", "true"),
    ("constant plus one", r"(?<![\w.])(\d+)(?![\w.])", lambda match: str(int(match.group(1)) + 1)),
    # A string after sizeof only sizes a buffer: not a text of the tool's.
    ("string changed", r'(?<!sizeof )"((?:[^"\\]|\\.)*)"', lambda match: '"#' + match.group(1) + '"'),
]


def mutations(line):
    code, comment = code_part(line)
    found = []
    for name, pattern, replacement in OPERATORS:
        for match in re.finditer(pattern, code):
            new = replacement(match) if callable(replacement) else replacement
            found.append((name, code[:match.start()] + new + code[match.end():] + comment))
    stripped = code.strip()
    declaration = re.match(r"(\[\[\w+\]\]\s*)?[\w:<>,*& ]+[\s*&]\w+\(.*\)( const)?;$", stripped)
    if stripped.endswith(";") and not declaration and not re.match(r"(return|const|constexpr|using|static|struct|class|[\w:<>]+\s+\w+\s*[=;({])",
                                               stripped):
        found.append(("statement left out", re.match(r"\s*", line).group(0) + ";"))
    return found


def sample(count, seed, only=None):
    generator = random.Random(seed)
    lines = [entry for path, selection in FILES.items() if not only or path in only
             for entry in candidate_lines(path, selection)]
    chosen, seen = [], set()
    while len(chosen) < count and len(seen) < len(lines):
        path, index, line = generator.choice(lines)
        if (path, index) in seen:
            continue
        seen.add((path, index))
        options = mutations(line)
        if options:
            name, mutated = generator.choice(options)
            chosen.append((path, index, name, line, mutated))
    return chosen


def run(command, cwd, timeout=900, environment=None):
    return subprocess.run(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=timeout,
                          env=environment).returncode == 0


def scratch_environment(slot):
    """The tests' temporary folder of a slot, emptied: what a test ended by its
    time limit leaves there goes before the next mutant."""
    source, build = slot
    scratch = os.path.join(os.path.dirname(build), "scratch-" + os.path.basename(build))
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(scratch)
    os.chmod(scratch, 0o755)
    return dict(os.environ, TMPDIR=scratch)


def prepare(work, number):
    source = os.path.join(work, f"source-{number}")
    build = os.path.join(work, f"build-{number}")
    files = subprocess.run(["git", "ls-files", "-co", "--exclude-standard"], cwd=ROOT, capture_output=True,
                           text=True, check=True).stdout.split("\n")
    for name in filter(None, files):
        if os.path.isfile(os.path.join(ROOT, name)):
            os.makedirs(os.path.dirname(os.path.join(source, name)), exist_ok=True)
            shutil.copy2(os.path.join(ROOT, name), os.path.join(source, name))
    if not (run(["cmake", "-S", source, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                 "-DHELLO_WERROR=OFF"], ROOT)
            and run(["cmake", "--build", build, "--target"] + TARGETS, ROOT)):
        raise RuntimeError(f"the unchanged tree does not build in {build}")
    if not run(["ctest", "--test-dir", build, "-L", LABELS, "-j", "4"], ROOT,
               environment=scratch_environment((source, build))):
        raise RuntimeError("the unchanged tree fails its tests")
    return source, build


def try_mutant(slot, mutant):
    source, build = slot
    path, index, _, _, mutated = mutant
    file = os.path.join(source, path)
    original = open(file, encoding="utf-8").read()
    lines = original.split("\n")
    lines[index] = mutated
    try:
        with open(file, "w", encoding="utf-8") as out:
            out.write("\n".join(lines))
        if not run(["cmake", "--build", build, "--target"] + TARGETS, ROOT):
            return "stillborn"
        try:
            passed = run(["ctest", "--test-dir", build, "-L", LABELS, "-j", "4", "--timeout", "120",
                          "--stop-on-failure"], ROOT, timeout=1200, environment=scratch_environment(slot))
        except subprocess.TimeoutExpired:
            passed = False
        scratch_environment(slot)
        return "survived" if passed else "killed"
    finally:
        with open(file, "w", encoding="utf-8") as out:
            out.write(original)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--mutants", type=int, default=120)
    parser.add_argument("--seed", type=int, default=None, help="the sample's seed (default: a fresh one)")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--keep", help="a folder for the copies and builds, kept afterwards")
    parser.add_argument("--only", nargs="+", metavar="FILE",
                        help="sample the lines of these files alone (paths from the top of the tree)")
    arguments = parser.parse_args()
    unknown = [path for path in arguments.only or [] if path not in FILES]
    if unknown:
        parser.error("not among the files that are mutated: " + ", ".join(unknown))
    seed = arguments.seed if arguments.seed is not None else random.SystemRandom().randrange(1 << 32)
    mutants = sample(arguments.mutants, seed, arguments.only)
    print(f"seed {seed}: {len(mutants)} mutants, {arguments.jobs} jobs", flush=True)
    work = arguments.keep or tempfile.mkdtemp(prefix="hello-mutants-")
    os.makedirs(work, exist_ok=True)
    os.chmod(work, 0o755)  # the tests that run as the unprivileged user make their folders below it
    try:
        with concurrent.futures.ThreadPoolExecutor(arguments.jobs) as pool:
            slots = list(pool.map(lambda number: prepare(work, number), range(arguments.jobs)))
        free = list(range(arguments.jobs))
        outcomes = [None] * len(mutants)

        def one(position):
            slot = free.pop()
            try:
                outcomes[position] = try_mutant(slots[slot], mutants[position])
            finally:
                free.append(slot)
            path, index, name, line, mutated = mutants[position]
            print(f"{outcomes[position]:9} {path}:{index + 1} ({name}): {line.strip()}  ->  {mutated.strip()}",
                  flush=True)

        with concurrent.futures.ThreadPoolExecutor(arguments.jobs) as pool:
            list(pool.map(one, range(len(mutants))))
    finally:
        if not arguments.keep:
            shutil.rmtree(work, ignore_errors=True)
    killed = outcomes.count("killed")
    survived = outcomes.count("survived")
    print(f"\nsurvivors ({survived}):")
    for outcome, (path, index, name, line, mutated) in zip(outcomes, mutants):
        if outcome == "survived":
            print(f"  {path}:{index + 1} ({name}): {line.strip()}  ->  {mutated.strip()}")
    total = killed + survived
    print(f"\n{killed} killed, {survived} survived, {outcomes.count('stillborn')} did not build; "
          f"score {100.0 * killed / total if total else 0:.1f} % of {total} (seed {seed})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
