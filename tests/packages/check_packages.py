#!/usr/bin/env python3
"""Checks of the packages in build/packages/ (made by scripts/package.sh)."""
import datetime
import email.utils
import gzip
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PACKAGES = os.path.join(ROOT, "build", "packages")
PACKAGE = "hello-note"
DOC = "usr/share/doc/" + PACKAGE


def project_version():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"project\(hello VERSION ([0-9.]+)", f.read()).group(1)


VERSION = project_version()


def release_moment():
    """SOURCE_DATE_EPOCH when it is set, else the date of the changelog's newest entry: every date in the packages."""
    if os.environ.get("SOURCE_DATE_EPOCH"):
        return int(os.environ["SOURCE_DATE_EPOCH"])
    with open(os.path.join(ROOT, "packaging", "changelog.in"), encoding="utf-8") as f:
        trailer = next(line for line in f if line.startswith(" -- "))
    return int(email.utils.parsedate_to_datetime(trailer.rsplit("  ", 1)[1]).timestamp())


RELEASE = datetime.datetime.fromtimestamp(release_moment(), datetime.timezone.utc)
# The architectures of the Debian package: amd64, and those cross-built.
DEB_ARCHITECTURES = ("amd64", "arm64", "armhf", "i386")


def deb_path(architecture):
    return os.path.join(PACKAGES, f"{PACKAGE}_{VERSION}_{architecture}.deb")

# Every file of the Debian package and its mode: hello in /usr/games with its
# page in section 6, nothing at the paths of Debian's own package `hello`
# (usr/bin/hello, man1/hello.1.gz); the tool in /usr/bin with its page in
# section 1; the systemd user units of a daily run.
UNITS = "usr/lib/systemd/user"
DEB_FILES = {
    "usr/games/hello": "-rwxr-xr-x",
    "usr/bin/hello-message": "-rwxr-xr-x",
    "usr/share/man/man6/hello.6.gz": "-rw-r--r--",
    "usr/share/man/man1/hello-message.1.gz": "-rw-r--r--",
    f"{UNITS}/hello-note.service": "-rw-r--r--",
    f"{UNITS}/hello-note.timer": "-rw-r--r--",
    f"usr/share/lintian/overrides/{PACKAGE}": "-rw-r--r--",
    f"{DOC}/README": "-rw-r--r--",
    f"{DOC}/copyright": "-rw-r--r--",
    f"{DOC}/changelog.gz": "-rw-r--r--",
    f"{DOC}/examples/message": "-rw-r--r--",
    f"{DOC}/examples/greetings.txt": "-rw-r--r--",
}
# Each manual page of the package: where it lies, its section, and the
# sections of the pages it names.
DEB_PAGES = {
    "usr/share/man/man6/hello.6.gz": ("6", {"hello-message": "1"}),
    "usr/share/man/man1/hello-message.1.gz": ("1", {"hello": "6"}),
}
DOS_FILES = ["APPINFO/HELLO.LSM", "BIN/HELLO.COM", "DOC/HELLO/README.TXT", "DOC/HELLO/LICENSE.TXT",
             "DOC/HELLO/MESSAGE", "SOURCE/HELLO/SOURCES.ZIP"]
LSM_FIELDS = ["Title", "Version", "Entered-date", "Description", "Keywords", "Author", "Maintained-by",
              "Primary-site", "Platforms", "Copying-policy"]

results = {"passed": 0, "failed": 0}


def check(name, condition, detail=""):
    results["passed" if condition else "failed"] += 1
    print(("ok   " if condition else "FAIL ") + name + ("" if condition or not detail else f": {detail}"))


def run(*command, **options):
    return subprocess.run(command, capture_output=True, text=True, **options)


def read(path, mode="rb"):
    with open(path, mode) as f:
        return f.read()


def crlf_only(data):
    return b"\n" in data and data.count(b"\n") == data.count(b"\r\n")


def check_debian(architecture):
    """The package of one architecture; the programs are run from the amd64 one."""
    deb = deb_path(architecture)
    check(f"the Debian package for {architecture} is built", os.path.isfile(deb), deb)
    if not os.path.isfile(deb):
        return
    fields = {name: run("dpkg-deb", "-f", deb, name).stdout.strip() for name in
              ("Package", "Version", "Architecture", "Section", "Depends")}
    check("package name, version and architecture",
          (fields["Package"], fields["Version"], fields["Architecture"]) == (PACKAGE, VERSION, architecture), fields)
    check("it depends on the C and C++ libraries", "libc6" in fields["Depends"] and "libstdc++6" in fields["Depends"],
          fields["Depends"])

    lintian = run("lintian", "--fail-on", "error,warning", "-EvIL", "+pedantic", deb)
    tags = [line for line in lintian.stdout.splitlines() if re.match(r"^[EWP]: ", line)]
    check("lintian reports no errors, warnings or pedantic tags", lintian.returncode == 0 and not tags,
          lintian.stdout + lintian.stderr)

    listing = run("dpkg-deb", "-c", deb).stdout.splitlines()
    files = {}
    for line in listing:
        parts = line.split()
        path = parts[-1][2:] if parts[-1].startswith("./") else parts[-1]
        if not parts[0].startswith("d"):
            files[path] = parts[0]
    check("dpkg-deb -c lists exactly the package's files", files == DEB_FILES, files)
    owners = [line for line in listing if " root/root " not in line]
    check("every file belongs to root", not owners, owners)
    dated = run("dpkg-deb", "-c", deb, env=dict(os.environ, TZ="UTC")).stdout.splitlines()
    stamp = RELEASE.strftime(" %Y-%m-%d %H:%M ")
    others = [line for line in dated if stamp not in line]
    check(f"every member is dated{stamp}(the changelog's date)", not others, others)

    if architecture != "amd64":
        return
    with tempfile.TemporaryDirectory() as unpacked:
        subprocess.run(["dpkg-deb", "-x", deb, unpacked], check=True)
        check_unpacked(unpacked)


def check_unpacked(unpacked):
    doc = os.path.join(unpacked, DOC)
    check("copyright is the licence", read(os.path.join(doc, "copyright")) == read(os.path.join(ROOT, "LICENSE")))
    changelog = gzip.decompress(read(os.path.join(doc, "changelog.gz"))).decode()
    check("changelog names the package and version", changelog.startswith(f"{PACKAGE} ({VERSION}) "), changelog)
    check("the sample message file", read(os.path.join(doc, "examples", "message")) ==
          read(os.path.join(ROOT, "sample", "message")))
    for page, (section, named) in DEB_PAGES.items():
        raw = read(os.path.join(unpacked, page))
        # gzip -9n: no file name (flag 08h) and no time stamp (bytes 4 to 7).
        check(f"{page} is gzipped without name or time", raw[3] & 0x08 == 0 and raw[4:8] == b"\0\0\0\0")
        text = gzip.decompress(raw).decode()
        found = re.search(r"^\.TH (.*)$", text, re.M)
        title = found.group(1) if found else ""
        check(f"{page} is in section {section} and shows version {VERSION}",
              re.match(r'[A-Z-]+ ' + section + r' "[^"]+" "hello ' + re.escape(VERSION) + '"', title) is not None,
              title)
        references = dict(re.findall(r"^\.BR (hello(?:\\-message)?) \(([0-9])\)", text, re.M))
        references = {name.replace("\\-", "-"): number for name, number in references.items()}
        check(f"{page} names the other page in its section", references == named, references)

    check_units(unpacked)
    hello = os.path.join(unpacked, "usr", "games", "hello")
    tool = os.path.join(unpacked, "usr", "bin", "hello-message")
    version = run(tool, "--version")
    check("the unpacked hello-message runs", version.stdout.startswith(f"hello-message {VERSION}\nCopyright "), version)
    work = tempfile.mkdtemp()
    try:
        shutil.copy(os.path.join(doc, "examples", "message"), os.path.join(work, "message"))
        env = dict(os.environ, TZ="UTC")
        ran = subprocess.run([hello], cwd=work, env=env, capture_output=True,
                             stdin=subprocess.DEVNULL)
        note = read(os.path.join(work, "hello.bb")) if os.path.exists(os.path.join(work, "hello.bb")) else b""
        lines = note.split(b"\r\n")
        records = read(os.path.join(work, "message"))
        record_ok = len(lines) == 4 and lines[1] in [records[i:i + 80] for i in range(0, len(records), 80)]
        check("the unpacked hello writes a note with a record of the sample",
              ran.returncode == 0 and ran.stdout == b"" and record_ok and lines[3] == b"" and lines[2] == b" ",
              (ran.returncode, ran.stderr, note))
        checked = run(tool, "check", "message", cwd=work)
        check("the unpacked hello-message finds the sample sound", checked.returncode == 0 and checked.stdout == "",
              checked)
    finally:
        shutil.rmtree(work)


def unit_keys(path):
    """The keys of a unit file, by section: {"Service": {"ExecStart": [...]}}."""
    sections = {}
    section = None
    for line in read(path, "r").splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        if line.startswith("["):
            section = sections.setdefault(line.strip("[]"), {})
        else:
            key, value = line.split("=", 1)
            section.setdefault(key, []).append(value)
    return sections


def check_units(unpacked):
    """The systemd user units: systemd's own check, and the keys a daily run needs."""
    units = os.path.join(unpacked, UNITS)
    service = unit_keys(os.path.join(units, "hello-note.service"))
    timer = unit_keys(os.path.join(units, "hello-note.timer"))
    run_keys = service.get("Service", {})
    check("the service runs /usr/games/hello once in ~/notes, only when that folder is there",
          run_keys.get("ExecStart") == ["/usr/games/hello"] and run_keys.get("Type") == ["oneshot"] and
          run_keys.get("WorkingDirectory") == ["%h/notes"] and
          service.get("Unit", {}).get("ConditionPathIsDirectory") == ["%h/notes"], service)
    check("the service is started by the timer only, not enabled of its own", "Install" not in service, service)
    schedule = timer.get("Timer", {})
    delay = schedule.get("RandomizedDelaySec", ["0"])[0]
    check("the timer runs daily at a moment that varies by up to an hour",
          len(schedule.get("OnCalendar", [])) == 1 and delay == "1h" and
          timer.get("Install", {}).get("WantedBy") == ["timers.target"], timer)
    with tempfile.TemporaryDirectory() as control:
        subprocess.run(["dpkg-deb", "-e", deb_path("amd64"), control], check=True)
        check("the package runs no maintainer script, so it enables no unit",
              sorted(os.listdir(control)) == ["control", "md5sums"], os.listdir(control))
    # systemd's own check, with the service's program taken from the unpacked package.
    with tempfile.TemporaryDirectory() as work:
        for name in ("hello-note.service", "hello-note.timer"):
            text = read(os.path.join(units, name), "r").replace("/usr/games/hello",
                                                                 os.path.join(unpacked, "usr/games/hello"))
            with open(os.path.join(work, name), "w") as f:
                f.write(text)
        verified = run("systemd-analyze", "verify", "--man=no", os.path.join(work, "hello-note.service"),
                       os.path.join(work, "hello-note.timer"))
        check("systemd-analyze verify finds nothing to say of the units",
              verified.returncode == 0 and verified.stdout == "" and verified.stderr == "", verified)


def is_8_3(name):
    return re.fullmatch(r"[A-Z0-9_\-]{1,8}(\.[A-Z0-9_\-]{1,3})?", name) is not None


def check_dos():
    path = os.path.join(PACKAGES, "HELLO.ZIP")
    check("HELLO.ZIP is built", os.path.isfile(path), path)
    if not os.path.isfile(path):
        return
    with zipfile.ZipFile(path) as archive:
        entries = archive.infolist()
        files = sorted(e.filename for e in entries if not e.is_dir())
        check("HELLO.ZIP holds exactly the FreeDOS layout", files == sorted(DOS_FILES), files)
        bad = [e.filename for e in entries if not all(is_8_3(part) for part in e.filename.rstrip("/").split("/"))]
        check("every name is an 8.3 name", not bad, bad)
        stored = [e.filename for e in entries if not e.is_dir() and e.compress_type != zipfile.ZIP_DEFLATED]
        check("every file is deflated", not stored, stored)
        names = set(files)
        if not names.issuperset(DOS_FILES):
            return
        lsm = archive.read("APPINFO/HELLO.LSM")
        check("HELLO.LSM has CR LF line ends", crlf_only(lsm))
        lines = lsm.decode("ascii").split("\r\n")
        keys = [line.split(":", 1)[0] for line in lines[1:-2]]
        check("HELLO.LSM is Begin3, its fields in order, End",
              lines[0] == "Begin3" and keys == LSM_FIELDS and lines[-2:] == ["End", ""], lines)
        values = {line.split(":", 1)[0]: line.split(":", 1)[1].strip() for line in lines[1:-2] if ":" in line}
        check(f"HELLO.LSM gives version {VERSION} and the MIT licence",
              values.get("Version") == VERSION and values.get("Copying-policy") == "MIT", values)
        empty = [key for key in LSM_FIELDS if not values.get(key)]
        check("every field of HELLO.LSM has a value", not empty, empty)
        holder = re.search(r"^Copyright \(c\) [0-9]+ (.*)$", read(os.path.join(ROOT, "LICENSE"), "r"), re.M).group(1)
        check("HELLO.LSM names the licence's holder as author and maintainer",
              values.get("Author", "").lower() == holder.lower() == values.get("Maintained-by", "").lower(), values)
        check("HELLO.LSM's primary site names the sources in the package, not a made-up address",
              "SOURCE\\HELLO\\SOURCES.ZIP" in values.get("Primary-site", "") and "://" not in values["Primary-site"],
              values.get("Primary-site"))
        check("HELLO.LSM is entered on the changelog's day", values.get("Entered-date") == RELEASE.strftime("%Y-%m-%d"),
              values.get("Entered-date"))
        check_sources(zipfile.ZipFile(io.BytesIO(archive.read("SOURCE/HELLO/SOURCES.ZIP"))))
        for text in ("DOC/HELLO/README.TXT", "DOC/HELLO/LICENSE.TXT"):
            check(f"{text} has CR LF line ends", crlf_only(archive.read(text)))
        readme = archive.read("DOC/HELLO/README.TXT")
        check("DOC/HELLO/README.TXT is the users' README, within 80 columns",
              readme.replace(b"\r\n", b"\n") == read(os.path.join(ROOT, "packaging", "README-dos.txt")) and
              all(len(line) <= 80 for line in readme.split(b"\r\n")))
        check("the licence is the project's", archive.read("DOC/HELLO/LICENSE.TXT").replace(b"\r\n", b"\n") ==
              read(os.path.join(ROOT, "LICENSE")))
        check("BIN/HELLO.COM is the DOS build", archive.read("BIN/HELLO.COM") ==
              read(os.path.join(ROOT, "build", "dos", "HELLO.COM")))
        check("MESSAGE is the sample", archive.read("DOC/HELLO/MESSAGE") == read(os.path.join(ROOT, "sample", "message")))


def source_files():
    """The files of the source tree that git keeps or would keep, or None outside a git checkout."""
    top = run("git", "-C", ROOT, "rev-parse", "--show-toplevel")
    if top.returncode != 0 or os.path.realpath(top.stdout.strip()) != os.path.realpath(ROOT):
        return None
    listed = run("git", "-C", ROOT, "-c", "core.quotePath=off", "ls-files", "--cached", "--others",
                 "--exclude-standard").stdout.splitlines()
    return sorted(name for name in listed if os.path.isfile(os.path.join(ROOT, name)))


def check_sources(sources):
    """SOURCE/HELLO/SOURCES.ZIP: the tree's own files, to the byte, with fixed modes."""
    entries = sources.infolist()
    names = [e.filename for e in entries]
    expected = source_files()
    if expected is not None:
        check("SOURCES.ZIP holds the files of the source tree, in name order, and nothing of a build",
              names == expected, sorted(set(names) ^ set(expected)))
    changed = [n for n in names if not os.path.isfile(os.path.join(ROOT, n)) or
               sources.read(n) != read(os.path.join(ROOT, n))]
    check("every file in SOURCES.ZIP is the tree's, byte for byte", not changed and "CMakeLists.txt" in names, changed)
    modes = {e.filename: e.external_attr >> 16 for e in entries}
    wrong = {n: oct(m) for n, m in modes.items() if m != (0o100755 if os.access(os.path.join(ROOT, n), os.X_OK)
                                                       else 0o100644)}
    check("SOURCES.ZIP gives each file mode 0644, or 0755 where it may be run", not wrong, wrong)


def check_windows_zip(path, program, tool):
    name = f"hello-{VERSION}-windows-x64"
    with zipfile.ZipFile(path) as archive:
        files = sorted(e.filename for e in archive.infolist() if not e.is_dir())
        expected = sorted(f"{name}/{f}" for f in ("hello.exe", "hello-message.exe", "hello-note.bat", "README.txt",
                                                  "LICENSE.txt", "message"))
        check(f"{os.path.basename(path)} holds the program, the tool, the batch file, README, licence and sample",
              files == expected, files)
        if files != expected:
            return
        check("every file of the Windows zip is deflated",
              all(e.compress_type == zipfile.ZIP_DEFLATED for e in archive.infolist() if not e.is_dir()))
        check("README.txt has CR LF line ends", crlf_only(archive.read(f"{name}/README.txt")))
        check("README.txt is the users' README", archive.read(f"{name}/README.txt").replace(b"\r\n", b"\n") ==
              read(os.path.join(ROOT, "packaging", "README-windows.txt")))
        check("LICENSE.txt has CR LF line ends", crlf_only(archive.read(f"{name}/LICENSE.txt")))
        batch = archive.read(f"{name}/hello-note.bat")
        check("hello-note.bat is the project's, with the CR LF line ends cmd wants",
              crlf_only(batch) and batch.replace(b"\r\n", b"\n") == read(os.path.join(ROOT, "packaging", "hello-note.bat")))
        check("hello.exe is the Windows build", archive.read(f"{name}/hello.exe") == read(program))
        check("hello-message.exe is the Windows build of the tool", archive.read(f"{name}/hello-message.exe") ==
              read(tool))
        check("message is the sample", archive.read(f"{name}/message") == read(os.path.join(ROOT, "sample", "message")))


def check_windows():
    script = os.path.join(ROOT, "build", "deb", "packaging", "windows_zip.cmake")
    real = os.path.join(PACKAGES, f"hello-{VERSION}-windows-x64.zip")
    if os.path.isfile(real):
        check_windows_zip(real, os.path.join(ROOT, "build", "windows", "hello.exe"),
                          os.path.join(ROOT, "build", "windows", "hello-message.exe"))
    # The packing step itself, on stand-ins for hello.exe and hello-message.exe.
    with tempfile.TemporaryDirectory() as work:
        program = os.path.join(work, "hello.exe")
        tool = os.path.join(work, "hello-message.exe")
        for path in (program, tool):
            with open(path, "wb") as f:
                f.write(b"MZ stand-in for the Windows build of " + os.path.basename(path).encode() + b"\n")
        made = run("cmake", f"-DHELLO_EXE={program}", f"-DHELLO_MESSAGE_EXE={tool}", f"-DOUTPUT_DIR={work}", "-P",
                   script)
        zipped = os.path.join(work, f"hello-{VERSION}-windows-x64.zip")
        check("the Windows zip step packs stand-in programs", made.returncode == 0 and os.path.isfile(zipped),
              made.stderr)
        if os.path.isfile(zipped):
            check_windows_zip(zipped, program, tool)
        for given, absent in ((f"-DHELLO_EXE={work}/none.exe", f"-DHELLO_MESSAGE_EXE={tool}"),
                              (f"-DHELLO_EXE={program}", f"-DHELLO_MESSAGE_EXE={work}/none.exe")):
            missing = run("cmake", given, absent, f"-DOUTPUT_DIR={work}", "-P", script)
            check("the Windows zip step refuses a missing program", missing.returncode != 0 and
                  "no Windows build" in missing.stderr, (given, absent, missing.stderr))


def check_install():
    """`cmake --install` of the usual build: both programs into bin, both pages into section 1."""
    with tempfile.TemporaryDirectory() as prefix:
        done = run("cmake", "--install", os.path.join(ROOT, "build"), "--prefix", prefix)
        installed = sorted(os.path.relpath(os.path.join(d, f), prefix) for d, _, fs in os.walk(prefix) for f in fs)
        expected = ["bin/hello", "bin/hello-message", "share/man/man1/hello-message.1", "share/man/man1/hello.1"]
        check("cmake --install puts the programs into bin and the pages into section 1",
              done.returncode == 0 and installed == expected, (done.stderr, installed))
        for page in ("hello", "hello-message"):
            path = os.path.join(prefix, "share/man/man1", page + ".1")
            title = re.search(r"^\.TH (.*)$", read(path, "r"), re.M) if os.path.exists(path) else None
            check(f"the installed {page}.1 shows version {VERSION}", title is not None and
                  re.match(r'[A-Z-]+ 1 "[^"]+" "hello ' + re.escape(VERSION) + '"', title.group(1)) is not None)


check_install()
for deb_architecture in DEB_ARCHITECTURES:
    check_debian(deb_architecture)
check_dos()
check_windows()
print(f"packages: {results['passed']} passed, {results['failed']} failed")
sys.exit(1 if results["failed"] else 0)
