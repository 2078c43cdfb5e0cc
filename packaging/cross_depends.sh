#!/usr/bin/env bash
# Prints the Depends field of a cross-built Debian package's programs, as
# dpkg-shlibdeps gives it for a native build: each shared library the programs
# need, as its package, at the least version that has every symbol version they
# ask of it. dpkg-shlibdeps itself needs the target's libraries installed
# through multiarch. A version GLIBC_x.y of the C library asks for libc6 x.y
# (Debian's symbols file of libc6 says the same); the others come from the
# symbols files of the cross compiler's copies of the libraries
# (<package>-<architecture>-cross), or else of this machine's own package (a
# symbol version means the same on every architecture), and a symbol version
# found in neither stops it.
#   packaging/cross_depends.sh <Debian architecture> <readelf> <program>...
set -euo pipefail
architecture=$1
readelf=$2
shift 2

declare -A package_of=([libc.so.6]=libc6 [libm.so.6]=libc6 [libstdc++.so.6]=libstdc++6 [libgcc_s.so.1]=libgcc-s1)
declare -A least=()
for program in "$@"; do
  [ -f "$program" ] || { echo "no program $program" >&2; exit 1; }
  library=""
  while read -r line; do
    case "$line" in
      *"File: "*)
        library=$(sed -E 's/.*File: ([^ ]+).*/\1/' <<<"$line")
        package=${package_of[$library]:-}
        [ -n "$package" ] || { echo "$program needs $library, of no known package" >&2; exit 1; }
        least[$package]=${least[$package]:-0}
        ;;
      *"Name: "*)
        node=$(sed -E 's/.*Name: ([^ ]+).*/\1/' <<<"$line")
        if [[ $package = libc6 && $node =~ ^GLIBC_([0-9.]+)$ ]]; then
          # The C library's versions are named by the release that brought them.
          version=${BASH_REMATCH[1]}
          if dpkg --compare-versions "$version" gt "${least[$package]}"; then least[$package]=$version; fi
          continue
        fi
        symbols=""
        for file in /var/lib/dpkg/info/"$package-$architecture-cross.symbols" /var/lib/dpkg/info/"$package":*.symbols; do
          if [ -f "$file" ]; then symbols=$file; break; fi
        done
        [ -n "$symbols" ] || { echo "no symbols file of $package here" >&2; exit 1; }
        version=$(awk -v node="$node@$node" '$1 == node { print $2; exit }' "$symbols")
        [ -n "$version" ] || { echo "$program asks for $node of $library, not in $symbols" >&2; exit 1; }
        if dpkg --compare-versions "$version" gt "${least[$package]}"; then least[$package]=$version; fi
        ;;
    esac
  done < <("$readelf" --version-info --wide "$program" | sed -n '/Version needs section/,$p')
done

fields=()
for package in $(printf '%s\n' "${!least[@]}" | sort); do
  if [ "${least[$package]}" = 0 ]; then fields+=("$package"); else fields+=("$package (>= ${least[$package]})"); fi
done
(IFS=','; echo "${fields[*]}" | sed 's/,/, /g')
