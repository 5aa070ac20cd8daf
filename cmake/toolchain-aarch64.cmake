# Cross build for 64-bit ARM (the phones' processor) with Debian's cross compiler
# (g++-aarch64-linux-gnu). The arm64 libraries come either from a sysroot folder of unpacked
# Debian packages (PRALVIO_ARM64_SYSROOT, as scripts/arm64 makes it) or, without one, from
# arm64 packages installed beside the machine's own through multiarch.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# try_compile projects read the toolchain again; hand them the sysroot.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PRALVIO_ARM64_SYSROOT)
if(NOT PRALVIO_ARM64_SYSROOT AND DEFINED ENV{PRALVIO_ARM64_SYSROOT})
  set(PRALVIO_ARM64_SYSROOT "$ENV{PRALVIO_ARM64_SYSROOT}")
endif()

if(PRALVIO_ARM64_SYSROOT)
  set(CMAKE_SYSROOT "${PRALVIO_ARM64_SYSROOT}")
  set(CMAKE_FIND_ROOT_PATH "${PRALVIO_ARM64_SYSROOT}")
  set(_pralvio_root "${PRALVIO_ARM64_SYSROOT}")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "${PRALVIO_ARM64_SYSROOT}")
else()
  set(_pralvio_root "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
# Only the arm64 .pc files, never the machine's own.
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_LIBDIR}
    "${_pralvio_root}/usr/lib/aarch64-linux-gnu/pkgconfig:${_pralvio_root}/usr/share/pkgconfig")

# Programs are the build machine's; libraries, headers and CMake packages the target's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs built here run on this machine through qemu-user.
if(PRALVIO_ARM64_SYSROOT)
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L "${PRALVIO_ARM64_SYSROOT}")
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
endif()
