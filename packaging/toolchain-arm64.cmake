# 64-bit ARM (Debian's arm64: a Raspberry Pi 3, 4 or 5 on a 64-bit system).
set(LORVO_CROSS_PROCESSOR aarch64)
set(LORVO_CROSS_TRIPLET aarch64-linux-gnu)
set(LORVO_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-debian.cmake)
