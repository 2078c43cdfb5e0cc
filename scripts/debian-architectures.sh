# Sourced by the build scripts: the Debian architectures the project is built
# for besides amd64, and the GNU triplet of Debian's cross compiler for each
# (package g++-<triplet>; cmake/debian-cross.cmake holds the same table).
HELLO_CROSS_ARCHITECTURES=(arm64 armhf i386 ppc64el s390x riscv64)
declare -A HELLO_CROSS_TRIPLET=([arm64]=aarch64-linux-gnu [armhf]=arm-linux-gnueabihf [i386]=i686-linux-gnu
                                [ppc64el]=powerpc64le-linux-gnu [s390x]=s390x-linux-gnu [riscv64]=riscv64-linux-gnu)
