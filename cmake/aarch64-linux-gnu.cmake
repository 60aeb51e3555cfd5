# Cross build for aarch64 Linux with Debian's g++-aarch64-linux-gnu, the
# target's libraries from Debian's arm64 packages (multiarch). Tests run under
# qemu-aarch64, since no binfmt handler is registered for them on the build
# machine. The programs load Debian's arm64 C library (libc6:arm64) from the
# multiarch folders, the same copy that the arm64 libfmt and its neighbours
# were built for: taking the cross compiler's own copy instead
# (qemu-aarch64 -L /usr/aarch64-linux-gnu) mixes two releases of the C library
# in one process, and its threads then never start.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
