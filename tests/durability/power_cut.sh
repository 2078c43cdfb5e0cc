#!/usr/bin/env bash
# Checks that a power cut soon after a run leaves the earlier file or the new
# one, never an empty file or a part: hello's note hello.bb, and the message
# file that `hello-message make -o message lines.txt` replaces.
#
# For each file system (ext4, ext4 mounted noauto_da_alloc, xfs, btrfs) and
# each situation (an earlier note on the disk, or a first note), it makes a
# sparse image, mounts it on a loop device, runs the program there, and copies
# the image file at a few moments after the run (what the file system had
# written to its disk by then, as a power cut would leave it). It flushes
# nothing between the run and the copies. Each copy is then mounted as at the
# next boot (its journal replayed, on a loop device of its own) and the file
# read: earlier, new, missing, empty or part. It prints one table and exits 0
# only when no copy holds an empty file or a part, and none lacks a file that
# was on the disk before the run.
#
# Needs: root, loop devices (/dev/loop-control, `losetup -f`), mount, and the
# Debian packages e2fsprogs, xfsprogs and btrfs-progs (installed when missing).
# Where it may not use loop devices or mount, it says why and exits 77
# (skipped). While it runs, the kernel's writeback timing is set to the usual
# defaults (dirty data written after 30 s, looked at every 5 s) and given back
# at the end; --keep-writeback leaves the machine's own.
#
# Takes about 18 minutes (12 series of 90 s), --quick under 2 minutes; a few
# hundred MB of free disk under the work folder (TMPDIR, else /var/tmp).
#
# Usage: tests/durability/power_cut.sh [--quick] [--moments 3,6,12,33,60,90]
#          [--fs ext4,ext4-noauto_da_alloc,xfs,btrfs] [--size MB]
#          [--keep-writeback]
# HELLO=path and HELLO_MESSAGE=path take those programs instead of building
# them (build/hello and build/hello-message of the default preset).
set -uo pipefail
# Programs named by a relative path are found from the folder it was run in.
[ -n "${HELLO:-}" ] && HELLO=$(realpath -- "$HELLO")
[ -n "${HELLO_MESSAGE:-}" ] && HELLO_MESSAGE=$(realpath -- "$HELLO_MESSAGE")
cd "$(dirname "$0")/../.."
source_dir=$PWD

moments=3,6,12,33,60,90
file_systems=ext4,ext4-noauto_da_alloc,xfs,btrfs
size_mb=300
keep_writeback=0

usage() {
  sed -n '/^# Usage:/,/^# them/s/^# \{0,1\}//p' "$0" >&2
  exit 2
}
while [ $# -gt 0 ]; do
  case $1 in
    --quick) moments=1,3,6 ;;
    --moments) [ $# -ge 2 ] || usage; moments=$2; shift ;;
    --moments=*) moments=${1#*=} ;;
    --fs) [ $# -ge 2 ] || usage; file_systems=$2; shift ;;
    --fs=*) file_systems=${1#*=} ;;
    --size) [ $# -ge 2 ] || usage; size_mb=$2; shift ;;
    --size=*) size_mb=${1#*=} ;;
    --keep-writeback) keep_writeback=1 ;;
    -h|--help) usage ;;
    *) echo "unknown argument: $1" >&2; usage ;;
  esac
  shift
done

IFS=, read -r -a moment_list <<<"$moments"
for m in "${moment_list[@]}"; do
  [[ $m =~ ^[0-9]+$ ]] || { echo "--moments takes whole seconds, such as 3,6,12: $moments" >&2; exit 2; }
done
mapfile -t moment_list < <(printf '%s\n' "${moment_list[@]}" | sort -n -u)
IFS=, read -r -a fs_list <<<"$file_systems"
for fs in "${fs_list[@]}"; do
  case $fs in
    ext4|ext4-noauto_da_alloc|xfs|btrfs) ;;
    *) echo "unknown file system: $fs (ext4, ext4-noauto_da_alloc, xfs, btrfs)" >&2; exit 2 ;;
  esac
done
[[ $size_mb =~ ^[0-9]+$ ]] && [ "$size_mb" -ge 300 ] || { echo "--size takes at least 300 (MB; xfs needs 300)" >&2; exit 2; }

skip() {
  echo "power_cut.sh: skipped: $*" >&2
  exit 77
}

# --- Everything made on the way is undone on every way out --------------------

work=
mounts=()        # mount points, undone last first
loops=()         # loop devices
saved_expire=
saved_interval=

cleanup() {
  local i
  trap - INT TERM
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" 2>/dev/null
  done
  for ((i = ${#loops[@]} - 1; i >= 0; i--)); do
    losetup -d "${loops[i]}" 2>/dev/null
  done
  [ -n "$work" ] && rm -rf "$work"
  if [ -n "$saved_expire" ]; then
    sysctl -q -w vm.dirty_expire_centisecs="$saved_expire" vm.dirty_writeback_centisecs="$saved_interval" >/dev/null
  fi
}
trap cleanup EXIT
trap 'echo "power_cut.sh: interrupted" >&2; exit 130' INT
trap 'echo "power_cut.sh: terminated" >&2; exit 143' TERM

# run_step LOG COMMAND...: runs the command with its output in LOG; when it
# fails, shows the command and LOG and ends the script (status 1).
run_step() {
  local log=$1
  shift
  if ! "$@" >"$log" 2>&1; then
    echo "power_cut.sh: failed: $*" >&2
    sed 's/^/  | /' "$log" >&2
    exit 1
  fi
}

attached=
attach() {  # attach IMAGE: a buffered loop device for IMAGE, named in $attached
  attached=$(losetup --find --show --direct-io=off "$1") || return 1
  loops+=("$attached")
}
detach() {
  local device=$1 i
  losetup -d "$device" || return 1
  for i in "${!loops[@]}"; do [ "${loops[i]}" = "$device" ] && unset 'loops[i]'; done
  loops=("${loops[@]}")
}
mount_at() {  # mount_at DEVICE DIR [OPTIONS]
  mkdir -p "$2"
  mount ${3:+-o "$3"} "$1" "$2" || return 1
  mounts+=("$2")
}
unmount() {
  local dir=$1 i
  umount "$dir" || return 1
  for i in "${!mounts[@]}"; do [ "${mounts[i]}" = "$dir" ] && unset 'mounts[i]'; done
  mounts=("${mounts[@]}")
}

# --- May it use loop devices? ------------------------------------------------

[ "$(id -u)" -eq 0 ] || skip "needs root, for loop devices and mount (run it as root, or with sudo)"
work=$(mktemp -d "${TMPDIR:-/var/tmp}/power_cut.XXXXXXXX") || { echo "power_cut.sh: cannot make a work folder" >&2; exit 1; }
log=$work/step.log
[ -e /dev/loop-control ] || modprobe loop 2>/dev/null
[ -c /dev/loop-control ] || skip "/dev/loop-control is missing: this kernel or container gives no loop devices"
free_loop=$(losetup -f 2>&1) || skip "losetup -f finds no free loop device: $free_loop"

fs_packages=()
for fs in "${fs_list[@]}"; do
  case $fs in
    ext4*) fs_packages+=(e2fsprogs) ;;
    xfs) fs_packages+=(xfsprogs) ;;
    btrfs) fs_packages+=(btrfs-progs) ;;
  esac
done
missing=()
for package in $(printf '%s\n' "${fs_packages[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  if ! { apt-get update -q && apt-get install -y -q --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    sed 's/^/  | /' "$log" >&2
    skip "could not install ${missing[*]}: install them with apt-get install ${missing[*]}"
  fi
fi
for fs in "${fs_list[@]}"; do
  command -v "mkfs.${fs%%-*}" >/dev/null || skip "mkfs.${fs%%-*} is missing (Debian package for ${fs%%-*})"
done

# mkfs_image KIND IMAGE: an empty file system of KIND on IMAGE (a sparse file).
mkfs_image() {
  rm -f "$2"
  truncate -s "${size_mb}M" "$2" || return 1
  case $1 in
    ext4*) mkfs.ext4 -q -F "$2" ;;
    xfs) mkfs.xfs -q -f "$2" ;;
    btrfs) mkfs.btrfs -q -f "$2" ;;
  esac
}
mount_options() {  # the options a KIND is mounted with while the program runs
  case $1 in
    ext4-noauto_da_alloc) echo noauto_da_alloc ;;
    *) echo "" ;;
  esac
}
# A copy is mounted as at the next boot: read-only, on a read-write loop device,
# so that each file system replays its journal (log) into the copy. xfs refuses
# a second file system of the same identity unless told.
copy_mount_options() {
  case $1 in
    xfs) echo ro,nouuid ;;
    *) echo ro ;;
  esac
}

# A trial of each file system on a loop device: where mounting is refused (a
# container without the right, a kernel without the file system), say so.
for fs in "${fs_list[@]}"; do
  kind=${fs%%-*}
  trial=$work/trial-$kind.img
  mkfs_image "$fs" "$trial" >"$log" 2>&1 || { sed 's/^/  | /' "$log" >&2; echo "power_cut.sh: mkfs.$kind failed on a file image" >&2; exit 1; }
  attach "$trial" 2>"$log" || skip "losetup cannot attach a file: $(cat "$log")"
  device=$attached
  dio=$(cat "/sys/block/${device#/dev/}/loop/dio" 2>/dev/null || echo 0)
  [ "$dio" = 0 ] || skip "the loop device $device uses direct I/O even when asked not to"
  mount_at "$device" "$work/trial" "$(mount_options "$fs")" 2>"$log" ||
    skip "mount of $kind on a loop device is refused here: $(cat "$log")"
  unmount "$work/trial" && detach "$device" && rm -f "$trial" || { echo "power_cut.sh: could not undo the trial mount" >&2; exit 1; }
done

# --- The programs --------------------------------------------------------------

if [ -z "${HELLO:-}" ] || [ -z "${HELLO_MESSAGE:-}" ]; then
  . scripts/require-packages.sh
  require_packages cmake ninja-build g++ libgtest-dev
  run_step "$work/build.log" cmake --preset default
  run_step "$work/build.log" cmake --build --preset default --target hello hello-message
fi
hello=$(realpath "${HELLO:-build/hello}")
hello_message=$(realpath "${HELLO_MESSAGE:-build/hello-message}")
[ -x "$hello" ] || { echo "power_cut.sh: no program at $hello" >&2; exit 1; }
[ -x "$hello_message" ] || { echo "power_cut.sh: no program at $hello_message" >&2; exit 1; }

# --- The series ------------------------------------------------------------

if [ $keep_writeback = 0 ]; then
  expire=$(sysctl -n vm.dirty_expire_centisecs)
  interval=$(sysctl -n vm.dirty_writeback_centisecs)
  if sysctl -q -w vm.dirty_expire_centisecs=3000 vm.dirty_writeback_centisecs=500 >"$log" 2>&1; then
    saved_expire=$expire saved_interval=$interval
  else
    echo "power_cut.sh: the writeback timing cannot be set here; the machine's own is kept: $(cat "$log")" >&2
  fi
fi

echo "hello: $hello"
echo "hello-message: $hello_message"
echo "kernel $(uname -r); dirty data written after $(($(sysctl -n vm.dirty_expire_centisecs) / 100)) s," \
  "looked at every $(($(sysctl -n vm.dirty_writeback_centisecs) / 100)) s; images of $size_mb MB under $work"
echo "copies taken ${moment_list[*]} s after the run"
echo

rows=()          # one line of the table a series
failures=0
leftovers=0      # copies that hold a temporary file of the run beside the file
late=()          # copies taken more than a second after their moment

# now: seconds since the epoch, with microseconds
now() { echo "${EPOCHREALTIME/,/.}"; }
# seconds_since T0: whole tenths of a second since T0 (for the report of a late copy)
since() { awk -v a="$(now)" -v b="$1" 'BEGIN { printf "%.1f", a - b }'; }

# series FS SITUATION PROGRAM: one image, one run, the copies and their classes.
# SITUATION is "earlier" (the file was on the disk before the run) or "first".
series() {
  local fs=$1 situation=$2 program=$3
  local kind=${fs%%-*} image=$work/disk.img dir=$work/disk name
  local device t0 m wait_for copy classes=() class
  [ "$program" = hello ] && name=hello.bb || name=message

  run_step "$log" mkfs_image "$fs" "$image"
  run_step "$log" attach "$image"
  device=$attached
  run_step "$log" mount_at "$device" "$dir" "$(mount_options "$fs")"

  # What is on the disk before the run.
  if [ "$program" = hello ]; then
    if [ "$situation" = earlier ]; then
      printf '%-80s' "The earlier note, on the disk before the run." >"$dir/message"
      run_step "$log" bash -c 'cd "$1" && "$2"' - "$dir" "$hello"
      cp "$dir/hello.bb" "$work/earlier"
    fi
    cp "$source_dir/sample/message" "$dir/message"
  else
    echo "The earlier message file, on the disk before the run." >"$work/earlier.txt"
    run_step "$log" "$hello_message" make -o "$dir/message" "$work/earlier.txt"
    cp "$dir/message" "$work/earlier"
    cp "$source_dir/sample/greetings.txt" "$dir/lines.txt"
  fi
  sync

  # The run, then the copies; nothing is flushed in between.
  if [ "$program" = hello ]; then
    run_step "$log" bash -c 'cd "$1" && "$2"' - "$dir" "$hello"
  else
    run_step "$log" bash -c 'cd "$1" && "$2" make -o message lines.txt' - "$dir" "$hello_message"
  fi
  t0=$(now)
  for m in "${moment_list[@]}"; do
    wait_for=$(awk -v t0="$t0" -v m="$m" -v n="$(now)" 'BEGIN { w = t0 + m - n; printf "%.3f", (w > 0 ? w : 0) }')
    sleep "$wait_for"
    copy=$work/copy-$m.img
    cp --sparse=always "$image" "$copy" || { echo "power_cut.sh: cannot copy $image" >&2; exit 1; }
    awk -v t="$(since "$t0")" -v m="$m" 'BEGIN { exit !(t > m + 1) }' && late+=("$fs $situation $program: the copy of $m s ended at $(since "$t0") s")
  done

  # The new file as the run left it (read only now, after the last copy).
  cp "$dir/$name" "$work/new"
  if [ "$program" = hello ]; then
    case $(stat -c %s "$work/new") in 99|101|103) ;; *) echo "power_cut.sh: the run wrote no whole note" >&2; exit 1 ;; esac
  else
    cmp -s "$work/new" "$source_dir/sample/message" || { echo "power_cut.sh: hello-message made another file than sample/message" >&2; exit 1; }
  fi
  if [ -e "$work/earlier" ] && cmp -s "$work/new" "$work/earlier"; then
    echo "power_cut.sh: the new file is the same as the earlier one" >&2
    exit 1
  fi
  run_step "$log" unmount "$dir"
  run_step "$log" detach "$device"
  rm -f "$image"

  # Each copy at the next boot.
  for m in "${moment_list[@]}"; do
    copy=$work/copy-$m.img
    run_step "$log" attach "$copy"
    device=$attached
    if ! mount_at "$device" "$dir" "$(copy_mount_options "$kind")" >"$log" 2>&1; then
      class=unmountable
      echo "power_cut.sh: the copy of $m s of $fs $situation $program does not mount:" >&2
      sed 's/^/  | /' "$log" >&2
    else
      if [ ! -e "$dir/$name" ]; then
        class=missing
      elif [ ! -s "$dir/$name" ]; then
        class=empty
      elif [ -e "$work/earlier" ] && cmp -s "$dir/$name" "$work/earlier"; then
        class=earlier
      elif cmp -s "$dir/$name" "$work/new"; then
        class=new
      else
        class=part
      fi
      if compgen -G "$dir/.$name.*" >/dev/null; then
        class+="+"
        leftovers=$((leftovers + 1))
      fi
      run_step "$log" unmount "$dir"
    fi
    run_step "$log" detach "$device"
    [ "$kind" = btrfs ] && btrfs device scan --forget >/dev/null 2>&1
    rm -f "$copy"
    case $class in
      empty*|part*|unmountable) failures=$((failures + 1)) ;;
      missing*) [ "$situation" = earlier ] && failures=$((failures + 1)) ;;
    esac
    classes+=("$class")
  done
  rm -f "$work/earlier" "$work/new"

  local what="first note"
  if [ "$situation" = earlier ]; then
    [ "$program" = hello ] && what="earlier note" || what="earlier file"
  fi
  rows+=("$(printf '%-22s %-14s %-14s' "$fs" "$what" "$program")$(printf ' %-9s' "${classes[@]}")")
  echo "${rows[-1]}" | sed 's/  */ /g'
}

for fs in "${fs_list[@]}"; do
  series "$fs" earlier hello
  series "$fs" first hello
done
for fs in "${fs_list[@]}"; do
  series "$fs" earlier hello-message
done

echo
header=$(printf '%-22s %-14s %-14s' "file system" situation program)
for m in "${moment_list[@]}"; do header+=$(printf ' %-9s' "$m s"); done
echo "$header" | sed 's/ *$//'
for row in "${rows[@]}"; do echo "$row" | sed 's/ *$//'; done
echo
echo "earlier: the file before the run; new: the run's file; missing: no file (a first note only);"
echo "empty, part: a fault. +: a temporary file of the run lies beside it ($leftovers copies)."
for line in "${late[@]}"; do echo "late: $line"; done
if [ $failures -gt 0 ]; then
  echo "FAILED: $failures copies hold an empty file, a part, or no file where one was before"
  exit 1
fi
echo "passed: every copy holds the earlier file or the new one"
