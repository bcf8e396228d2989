# The test suite's Windows build (cross-built with cmake/toolchain-mingw-*.cmake, run under Wine).
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-x86_64.cmake \
#         -DORBEX_TESTS=ON -DORBEX_FACTORY_PROGRAMS=<linux build>/OrbexFx
#   cd build-win64 && ctest

# Every test program, and each case list the build asks for, runs under Wine through the
# watchdog: a prefix of the build's own, no Wine diagnostics, no dialog ever waiting (a program
# that hangs is killed with everything it started). ctest runs several at once in the one
# prefix, so a timeout ends only its own program, not the shared wineserver.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/windows/wine-run.sh --timeout 600
    --keep-server --prefix ${CMAKE_BINARY_DIR}/wine-prefix)

# The factory programs beside the plug-in, which the golden and integration suites list, come
# from the Linux build through the top level's ORBEX_FACTORY_PROGRAMS (its OrbexFx folder).

# Cases that test the Linux services or run through them (POSIX processes and signals, file
# locks, the desktop's dialog programs, dlopen, the settings file) have Windows counterparts in
# platform/win32/, tested by the cases that stay.
set(ORBEX_LINUX_ONLY_TESTS
)
