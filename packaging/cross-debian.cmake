# A cross build with Debian's cross toolchain for LORVO_CROSS_TRIPLET, against
# the libraries' multiarch forms of that architecture (libncurses-dev:arm64 and
# the like, which make deps installs). The programs it builds run here under
# qemu-user: the build's own steps that run them (the shipped questions, the
# tests' listing) and the tests through CMake's emulator. qemu runs them with
# the multiarch C library, the one a board's machine has, not the cross
# toolchain's copy (their versions differ).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${LORVO_CROSS_PROCESSOR})
set(CMAKE_LIBRARY_ARCHITECTURE ${LORVO_CROSS_TRIPLET})
set(CMAKE_CXX_COMPILER ${LORVO_CROSS_TRIPLET}-g++)
set(PKG_CONFIG_EXECUTABLE ${LORVO_CROSS_TRIPLET}-pkg-config CACHE FILEPATH "pkg-config for the target")
set(CMAKE_CROSSCOMPILING_EMULATOR ${LORVO_CROSS_QEMU})
