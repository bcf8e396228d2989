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

# Wine shows the Unix root as drive Z:. The test programs get their paths (the plug-in, the
# sources, the scratch folder) in that Windows form, as a Windows host hands paths to the
# plug-in: a path beginning with '/' would be a foreign, Unix path to it.
set(ORBEX_TEST_DRIVE "Z:")

# Files of cases that test a Linux service or reach it directly: the settings file and its
# locks, the desktop's dialog programs (zenity, kdialog), /proc and TMPDIR, fork, symbolic links
# and FIFOs. Their Windows counterparts (the registry, the common dialogs, MessageBoxA) are
# platform/win32/; every other case runs on both systems.
set(ORBEX_LINUX_ONLY_TESTS
  platform/FileChooserTest.cpp     # zenity and kdialog through a fake dialog program
  platform/MessageDialogTest.cpp   # the same, for message boxes
  platform/SettingsStoreTest.cpp   # the settings file: flock, atomic replacement, damage
  platform/SystemPathsTest.cpp     # /proc/self/exe, TMPDIR
  settings/FileAccessTest.cpp      # symbolic links, FIFOs, POSIX permissions
  settings/RegistryStoreTest.cpp   # a forked child process, the settings file's bytes
  host/WavDifferenceTest.cpp       # the comparer of the Linux build (libsndfile)
  # Cases that read the WAV files they make through libsndfile, which has no Windows build here,
  # or load the Linux plug-ins of other makers; orbex-render.exe itself is held to the Linux
  # build's output by scripts/windows/cross-check.sh.
  host/ForeignPluginTest.cpp
  host/RenderCliTest.cpp           # also POSIX signals and resource limits
  host/RenderParametersTest.cpp
  host/RenderProgressTest.cpp      # a pseudo-terminal
  host/VstPluginTest.cpp           # also dlopen
  host/WavWriterTest.cpp           # also resource limits; the writer's bytes: WavEncodingTest
  integration/PluginBinaryTest.cpp   # dlopen and dlclose of the library itself
  integration/PluginExportsTest.cpp  # the ELF symbol table
  integration/FactoryLibraryCompilerTest.cpp  # the preset compiler, a tool of the Linux build
)
