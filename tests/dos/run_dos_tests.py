#!/usr/bin/env python3
"""The DOS suite: HELLO.COM under dosbox, one headless dosbox run per case.

Usage: run_dos_tests.py HELLO.COM RUNNER.COM HOST-PROGRAM [PROBE.COM]
(or the environment variables HELLO_COM, RUNNER_COM, HELLO_HOST and PROBE_COM);
PROBE.COM is looked for next to RUNNER.COM when not given.

Each case runs RUNNER.COM in a dosbox of its own. RUNNER sets the BIOS tick
count, runs HELLO.COM (or PROBE.COM, which drives the program's interrupt
handlers) and writes REPORT.TXT and SCREEN.BIN (see runner.cpp).
For a note, the greeting file is compared byte for byte with what the host
program writes, under libfaketime, for the same message file at the same time
of day: the host's tick count for a whole second S after midnight is
floor(S x 1,193,180 / 65,536), and dosbox derives its time of day from the tick
count, so every time lies well inside its minute. Where the suite runs as
root, the cases with a read-only file run as the unprivileged user `nobody`,
as dosbox ignores permissions for root; run by anyone else they need no other
user, as the modes apply to it. Nothing is built here.
"""
import concurrent.futures
import dataclasses
import os
import pwd
import shutil
import subprocess
import sys
import tempfile

DATE = "2026-12-22"
TICKS_PER_SECOND_NUMERATOR = 1193180
TICKS_PER_SECOND_DENOMINATOR = 65536
RUN_SECONDS = 30
START_ROW, START_COLUMN = 5, 10  # where RUNNER puts the cursor
SCREEN_COLUMNS, SCREEN_ROWS = 80, 25
BLANK_CELL = b" \x07"
RECORD_BYTES = 80

DOSBOX_CONF = """\
[sdl]
fullscreen=false
output=surface
[dosbox]
machine=svga_s3
memsize=16
[cpu]
core=normal
cputype=386
cycles=fixed 100000
[mixer]
nosound=true
[sblaster]
sbtype=none
[gus]
gus=false
[speaker]
pcspeaker=false
tandy=off
disney=false
[midi]
mpu401=none
mididevice=none
[serial]
serial1=disabled
serial2=disabled
serial3=disabled
serial4=disabled
[dos]
xms=false
ems=false
umb=false
[ipx]
ipx=false
"""


def record(text: bytes) -> bytes:
    return text.ljust(RECORD_BYTES, b".")[:RECORD_BYTES]


ONE_RECORD = record(b"THE ONLY RECORD OF THIS FILE")
HUNDRED_BYTES = record(b"A WHOLE FIRST RECORD") + b"AND TWENTY BYTES MOR"
MANY_RECORDS = b"".join(record(b"RECORD %02d OF SIXTY, EACH ONE DIFFERENT" % number) for number in range(1, 61))
CONTROL_RECORDS = b"".join(
    record(b"RECORD %d " % number + control + b" AFTER THE BYTE " + control)
    for number, control in enumerate([b"\r", b"\n", b"\x1a", b"\x00", b"\r\n", b"\x00\x1a"], start=1)
)


@dataclasses.dataclass
class Case:
    name: str
    clock: str  # HH:MM:SS, local time of day
    message: bytes | None  # the message file; None: there is none
    settings: tuple = ()  # SET lines of the batch file
    # None: a note like the host's. Otherwise (error number, place): the message
    # on the screen and the exit code.
    error: tuple | None = None
    read_only: str | None = None  # "message" or "greeting": that file read-only
    greeting_before: bytes | None = None  # a greeting file that exists already
    probe: str | None = None  # PROBE.COM's letter (handler_probe.cpp) instead of HELLO.COM
    exit_code: int = 0  # a probe's exit code, or that of a failed start-up check
    # A failed start-up check: its message, at the cursor.
    startup_message: bytes | None = None
    dos_version: str | None = None  # "major minor" for dosbox's VER SET
    # Free memory left for the program: "image" holds HELLO.COM but not its
    # zeroed data and stack; "small" holds those but not string memory.
    memory: str | None = None
    command_tail: str = ""  # HELLO.COM's command line
    # The start and end of what the program writes on standard output (taken
    # into a file); None for a run that writes nothing there and makes its note.
    standard_output: tuple | None = None
    # A tick count to run at instead of the clock's; the note's greeting is then
    # the one of the time of day DOS's clock shows at it (dos_greeting).
    ticks: int | None = None


HELP_OUTPUT = (b"Usage: HELLO [/?]\r\nWrites hello.bb: ", b"\r\nManual: DOC\\HELLO\\README.TXT\r\n")

CASES = [
    Case("missing message file, night", "02:10:15", None),
    Case("empty message file, morning", "05:20:40", b""),
    Case("one record, day", "10:00:30", ONE_RECORD),
    Case("100 bytes, evening", "19:45:30", HUNDRED_BYTES),
    Case("many records, last minute of the morning", "07:59:20", MANY_RECORDS),
    Case("many records, last minute of the day", "14:59:40", MANY_RECORDS),
    Case("many records, last minute of the evening", "20:59:25", MANY_RECORDS),
    Case("many records, first minute of the night", "21:00:35", MANY_RECORDS),
    Case("records holding CR, LF, 1Ah and NUL", "12:34:20", CONTROL_RECORDS),
    Case("87=N and CGASNOWCHK=N", "23:59:30", MANY_RECORDS, (("87", "N"), ("CGASNOWCHK", "N"))),
    Case("87=Y and CGASNOWCHK=Y", "03:00:40", CONTROL_RECORDS, (("87", "Y"), ("CGASNOWCHK", "Y"))),
    # 3Dh with access code 2 on a read-only file: DOS code 5, error 75.
    Case("read-only message file", "11:11:11", ONE_RECORD, error=(75, 27), read_only="message"),
    Case("read-only message file, snow check", "11:11:11", ONE_RECORD, (("CGASNOWCHK", "Y"),),
         error=(75, 27), read_only="message"),
    # 3Ch on an existing read-only file: dosbox answers DOS code 2, which the
    # translation table makes error 53; MS-DOS answers 5, error 75.
    Case("read-only greeting file", "16:16:16", ONE_RECORD, error=(53, 145), read_only="greeting",
         greeting_before=b"AN OLDER NOTE\r\n"),
    # The handlers: a fault ends the program with its error; the others record
    # or pass the interrupt on, and every vector goes back.
    Case("divide fault, interrupt 0", "09:09:09", None, error=(11, 0), probe="D"),
    Case("overflow trap, interrupt 4", "09:09:09", None, error=(6, 0), probe="O"),
    Case("critical error code 7, interrupt 24h", "09:09:09", None, probe="C", exit_code=7),
    Case("NMI without a coprocessor exception, interrupt 2", "09:09:09", None, probe="N"),
    Case("a key other than Ctrl+Break, interrupt 9", "09:09:09", None, probe="K"),
    # Failed start-up checks: the message where the cursor was, no file touched.
    # Under DOS 1.x the program ends through INT 20h, which gives exit code 0.
    Case("DOS 1.0", "08:08:08", ONE_RECORD, startup_message=b"Requires DOS #2.XX/3.XX", dos_version="1 0"),
    Case("a block too small for the zeroed data and the stack", "08:08:08", ONE_RECORD,
         startup_message=b"Program too big to fit in memory", exit_code=1, memory="image"),
    Case("a block too small for string memory", "08:08:08", ONE_RECORD,
         startup_message=b"Program too big to fit in memory", exit_code=1, memory="small"),
    # The settings as the lookup finds them in DOS's own environment block:
    # exit code 10 x "87" + "CGASNOWCHK", each 0 missing, 1 yes, 2 no.
    # The command line: "/?" alone gives the usage on standard output and
    # touches no file; anything else is ignored.
    Case("/? gives the usage", "09:09:09", None, command_tail="/?", standard_output=HELP_OUTPUT),
    Case("/? among blanks gives the usage", "09:09:09", ONE_RECORD, command_tail="  /?  ",
         standard_output=HELP_OUTPUT),
    Case("/? under DOS 1.x is ignored", "08:08:08", ONE_RECORD, command_tail="/?",
         startup_message=b"Requires DOS #2.XX/3.XX", dos_version="1 0"),
    Case("/X is ignored", "10:00:30", ONE_RECORD, command_tail="/X"),
    Case("/? with more is ignored", "10:00:30", ONE_RECORD, command_tail="/? X"),
    Case("/? between tabs gives the usage", "09:09:09", None, command_tail="\t/?\t", standard_output=HELP_OUTPUT),
    Case("/ alone is ignored", "10:00:30", ONE_RECORD, command_tail="/"),
    Case("/ ? is ignored", "10:00:30", ONE_RECORD, command_tail="/ ?"),
    Case("/? after more is ignored", "10:00:30", ONE_RECORD, command_tail="X/?"),
    Case("no settings in the environment", "09:09:09", None, probe="S", exit_code=0),
    Case("settings after a long entry", "09:09:09", None,
         (("LONGSETTING", "X" * 60), ("87", "F"), ("CGASNOWCHK", "y")), probe="S", exit_code=21),
    Case("settings that do not count, and one that does", "09:09:09", None,
         (("87", "NO"), ("CGASNOWCHK", "TRUE")), probe="S", exit_code=1),
] + [
    # The ticks on either side of each change of day period, where the time of
    # day DOS's clock shows decides the greeting (as hello-message pick --ticks
    # shows it).
    Case(f"greeting at tick {ticks}", "", ONE_RECORD, ticks=ticks)
    for ticks in (196630, 196631, 524346, 524347, 983150, 983151, 1376410, 1376411)
]


def seconds_after_midnight(clock: str) -> int:
    hours, minutes, seconds = (int(part) for part in clock.split(":"))
    return (hours * 60 + minutes) * 60 + seconds


def tick_count(clock: str) -> int:
    return seconds_after_midnight(clock) * TICKS_PER_SECOND_NUMERATOR // TICKS_PER_SECOND_DENOMINATOR


def dos_greeting(ticks: int) -> bytes:
    """The greeting of the time of day that DOS's clock shows at a tick count:
    the hundredths since midnight at which the tick begins, rounded down."""
    hundredths = ticks * TICKS_PER_SECOND_DENOMINATOR * 100 // TICKS_PER_SECOND_NUMERATOR
    clock_number = hundredths // 360000 * 100 + hundredths // 6000 % 60
    if clock_number < 300 or clock_number > 2059:
        return b"GOOD NIGHT ! :"
    if clock_number < 800:
        return b"GOOD MORNING ! :"
    return b"GOOD DAY ! :" if clock_number < 1500 else b"GOOD EVENING ! :"


def error_message(number: int, place: int) -> bytes:
    return b"Error %d  at pgm-ctr: %d " % (number, place)


def expected_screen(text: bytes, row: int = START_ROW + 1, column: int = 0) -> bytes:
    """A clear screen with `text` from the given place (the line below the cursor)."""
    screen = bytearray(BLANK_CELL * (SCREEN_COLUMNS * SCREEN_ROWS))
    at = (row * SCREEN_COLUMNS + column) * 2
    for index, byte in enumerate(text):
        screen[at + index * 2] = byte
        screen[at + index * 2 + 1] = 0x07
    return bytes(screen)


def first_difference(actual: bytes, expected: bytes) -> str:
    for index in range(0, min(len(actual), len(expected)), 2):
        if actual[index:index + 2] != expected[index:index + 2]:
            row, column = divmod(index // 2, SCREEN_COLUMNS)
            return f"cell {row},{column} is {actual[index:index + 2].hex()}, not {expected[index:index + 2].hex()}"
    return f"{len(actual)} bytes, not {len(expected)}"


# The `faketime` wrapper names its shared clock after its own process ID and
# will not start when files of that name exist; files of the ID of a process
# that is running can only be left over from one long gone, so they go first.
FAKETIME = ["sh", "-c", 'rm -f /dev/shm/faketime_shm_$$ /dev/shm/sem.faketime_sem_$$; exec faketime "$@"', "faketime"]


def host_note(host: str, case: Case, directory: str) -> tuple[int, bytes | None]:
    os.makedirs(directory)
    if case.message is not None:
        with open(os.path.join(directory, "message"), "wb") as file:
            file.write(case.message)
    environment = dict(os.environ, TZ="UTC")
    completed = subprocess.run(FAKETIME + ["-f", f"{DATE} {case.clock}", host], cwd=directory, env=environment,
                               stdin=subprocess.DEVNULL, capture_output=True, timeout=RUN_SECONDS)
    note_path = os.path.join(directory, "hello.bb")
    note = open(note_path, "rb").read() if os.path.exists(note_path) else None
    return completed.returncode, note


def dos_run(case: Case, programs: dict, directory: str) -> tuple[dict, bytes, str]:
    drive = os.path.join(directory, "c")
    home = os.path.join(directory, "home")
    os.makedirs(drive)
    os.makedirs(home)
    for name, path in programs.items():
        shutil.copyfile(path, os.path.join(drive, name))
    if case.message is not None:
        with open(os.path.join(drive, "message"), "wb") as file:
            file.write(case.message)
    if case.greeting_before is not None:
        with open(os.path.join(drive, "HELLO.BB"), "wb") as file:
            file.write(case.greeting_before)
    lines = ["@echo off"] + [f"SET {name}={value}" for name, value in case.settings]
    if case.dos_version is not None:
        lines.append(f"VER SET {case.dos_version}")
    program = "HELLO.COM" if case.probe is None else f"PROBE.COM {case.probe}"
    if case.memory == "image":  # the image and its PSP, and half the 68 paragraphs of zeroed data and stack
        program = f"/M{(os.path.getsize(programs['HELLO.COM']) + 256 + 15) // 16 + 34} {program}"
    elif case.memory == "small":
        program = f"/M2000 {program}"
    if case.command_tail:
        program += " " + case.command_tail
    if case.standard_output is not None:
        program += " > OUT.TXT"
    ticks = case.ticks if case.ticks is not None else tick_count(case.clock)
    lines += [f"RUNNER {ticks} {program}", "exit"]
    with open(os.path.join(drive, "RUN.BAT"), "wb") as file:
        file.write("".join(line + "\r\n" for line in lines).encode("ascii"))
    conf = os.path.join(directory, "dosbox.conf")
    with open(conf, "w") as file:
        file.write(DOSBOX_CONF)

    command = ["timeout", str(RUN_SECONDS), "dosbox", "-conf", conf,
               "-c", f"mount c {drive}", "-c", "c:", "-c", "RUN.BAT", "-c", "exit"]
    environment = dict(os.environ, HOME=home, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    if case.read_only is not None:
        read_only_name = "message" if case.read_only == "message" else "HELLO.BB"
        os.chmod(os.path.join(drive, read_only_name), 0o444)
    if case.read_only is not None and os.geteuid() == 0:
        nobody = pwd.getpwnam("nobody")
        for root, directories, files in os.walk(directory):
            for name in [root] + [os.path.join(root, entry) for entry in directories + files]:
                os.chown(name, nobody.pw_uid, nobody.pw_gid)
        command = ["runuser", "-u", "nobody", "--", "env", f"HOME={home}", "SDL_VIDEODRIVER=dummy",
                   "SDL_AUDIODRIVER=dummy"] + command
    completed = subprocess.run(command, env=environment, stdin=subprocess.DEVNULL, capture_output=True,
                               timeout=RUN_SECONDS + 5)
    if completed.returncode != 0:
        return {}, b"", f"dosbox ended with {completed.returncode}"

    report = {}
    report_path = os.path.join(drive, "REPORT.TXT")
    if not os.path.exists(report_path):
        return {}, b"", "no REPORT.TXT"
    for line in open(report_path, "rb").read().decode("ascii").splitlines():
        key, _, value = line.partition(" ")
        report.setdefault(key, []).append(value)
    screen = open(os.path.join(drive, "SCREEN.BIN"), "rb").read()
    return report, screen, ""


def folder_for_work() -> str:
    """The folder the cases are made in: the temporary folder, unless root
    runs the suite and some folder above it may not be searched by others (a
    temporary folder inside a home folder of mode 0700), since the read-only
    cases run as nobody; then /tmp."""
    folder = tempfile.gettempdir()
    if os.geteuid() != 0:
        return folder
    path = os.path.abspath(folder)
    while True:
        if not os.stat(path).st_mode & 0o001:
            return "/tmp"
        parent = os.path.dirname(path)
        if parent == path:
            return folder
        path = parent


def check(case: Case, programs: dict, host: str, work: str) -> list[str]:
    directory = os.path.join(work, "".join(c if c.isalnum() else "-" for c in case.name))
    os.makedirs(directory)
    os.chmod(directory, 0o755)
    problems = []
    report, screen, failure = dos_run(case, programs, os.path.join(directory, "dos"))
    if failure:
        return [failure]
    drive = os.path.join(directory, "dos", "c")

    text, row, column = b"", START_ROW + 1, 0
    if case.error is not None:
        text = error_message(*case.error)
    if case.startup_message is not None:
        text, row, column = case.startup_message, START_ROW, START_COLUMN
    expected_exit = case.exit_code if case.error is None else case.error[0]
    if report.get("exit") != [str(expected_exit)] or report.get("type") != ["0"]:
        problems.append(f"exit {report.get('exit')} type {report.get('type')}, not exit {expected_exit} type 0")
    if "vector" in report:
        problems.append("vectors left changed: " + "; ".join(report["vector"]))

    before = report.get("cursor-before", ["?"])[0].split()
    after = report.get("cursor-after", ["?"])[0].split()
    expected_after = before if not text else [str(row), str(column + len(text))] + before[2:]
    if after != expected_after:
        problems.append(f"cursor {after}, not {expected_after}")
    if screen != expected_screen(text, row, column):
        problems.append("screen: " + first_difference(screen, expected_screen(text, row, column)))
    if case.probe is not None:
        return problems

    greeting_path = os.path.join(drive, "HELLO.BB")
    greeting = open(greeting_path, "rb").read() if os.path.exists(greeting_path) else None
    if case.standard_output is not None:
        out_path = os.path.join(drive, "OUT.TXT")
        out = open(out_path, "rb").read() if os.path.exists(out_path) else b""
        start, end = case.standard_output
        if not out.startswith(start) or not out.endswith(end):
            problems.append(f"standard output {out!r}")
        if greeting is not None:
            problems.append(f"HELLO.BB {greeting!r} made")
        names = sorted(name for name in os.listdir(drive) if name.upper() in ("MESSAGE", "HELLO.BB"))
        if names != ([] if case.message is None else ["message"]):
            problems.append(f"files {names} afterwards")
        return problems
    if case.ticks is not None:
        expected_note = dos_greeting(case.ticks) + b"\r\n" + ONE_RECORD + b"\r\n \r\n"
        if greeting != expected_note:
            problems.append(f"HELLO.BB {greeting!r}, not {expected_note!r}")
    elif case.error is None and case.startup_message is None:
        status, expected_note = host_note(host, case, os.path.join(directory, "host"))
        if status != 0 or expected_note is None:
            problems.append(f"the host program ended with {status} and wrote {expected_note!r}")
        elif greeting != expected_note:
            problems.append(f"HELLO.BB {greeting!r}, the host wrote {expected_note!r}")
    elif greeting != case.greeting_before:
        problems.append(f"HELLO.BB {greeting!r}, not {case.greeting_before!r}")

    message_path = os.path.join(drive, "MESSAGE" if case.message is None else "message")
    message = open(message_path, "rb").read() if os.path.exists(message_path) else None
    if message != (b"" if case.message is None else case.message):
        problems.append(f"message file {message!r} afterwards")
    return problems


def check_or_report(case: Case, programs: dict, host: str, work: str) -> list[str]:
    try:
        return check(case, programs, host, work)
    except (OSError, subprocess.SubprocessError) as failure:
        return [f"{type(failure).__name__}: {failure}"]


def main() -> int:
    arguments = sys.argv[1:]
    if len(arguments) not in (3, 4):
        arguments = [os.environ.get(name, "") for name in ("HELLO_COM", "RUNNER_COM", "HELLO_HOST", "PROBE_COM")]
    if len(arguments) < 4 or not arguments[3]:
        arguments = arguments[:3] + [os.path.join(os.path.dirname(arguments[1]), "PROBE.COM")]
    hello, runner, host, probe = (os.path.abspath(path) if path else "" for path in arguments)
    for path in (hello, runner, host, probe):
        if not path or not os.path.isfile(path):
            print(f"usage: {sys.argv[0]} HELLO.COM RUNNER.COM HOST-PROGRAM [PROBE.COM] ({path or 'a path'} not found)")
            return 2
    programs = {"HELLO.COM": hello, "RUNNER.COM": runner, "PROBE.COM": probe}
    # runuser (which an ordinary user's PATH may lack) only changes user for root.
    for program in ("dosbox", "faketime", "timeout") + (("runuser",) if os.geteuid() == 0 else ()):
        if shutil.which(program) is None:
            print(f"{program} is missing")
            return 2

    work = tempfile.mkdtemp(prefix="hello-dos-", dir=folder_for_work())
    os.chmod(work, 0o755)
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
            outcomes = list(pool.map(lambda case: check_or_report(case, programs, host, work), CASES))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    failed = 0
    for case, problems in zip(CASES, outcomes):
        if problems:
            failed += 1
            print(f"FAIL {case.name}: " + "; ".join(problems))
        else:
            print(f"PASS {case.name}")
    print(f"{len(CASES) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
