# Sourced by the build scripts: the Debian architectures the project is built
# for besides amd64, read from cmake/debian-architectures.txt (the one list,
# which the cross toolchain reads too). HELLO_CROSS_ARCHITECTURES names them all,
# HELLO_PACKAGED_ARCHITECTURES those that get a Debian package, and
# HELLO_CROSS_TRIPLET the GNU triplet of Debian's cross compiler for each
# (package g++-<triplet>).
HELLO_CROSS_ARCHITECTURES=()
HELLO_PACKAGED_ARCHITECTURES=()
declare -gA HELLO_CROSS_TRIPLET=()
while read -r architecture triplet _ _ packaged; do
  case $architecture in '' | '#'*) continue ;; esac
  HELLO_CROSS_ARCHITECTURES+=("$architecture")
  HELLO_CROSS_TRIPLET[$architecture]=$triplet
  [ "$packaged" != package ] || HELLO_PACKAGED_ARCHITECTURES+=("$architecture")
done <"$(dirname "${BASH_SOURCE[0]}")/../cmake/debian-architectures.txt"
unset architecture triplet packaged
