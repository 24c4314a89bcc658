# 32-bit ARM with hardware floating point (Debian's armhf: ARMv7, a Raspberry
# Pi 2 or later on a 32-bit system).
set(LORVO_CROSS_PROCESSOR armv7l)
set(LORVO_CROSS_TRIPLET arm-linux-gnueabihf)
set(LORVO_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/cross-debian.cmake)
