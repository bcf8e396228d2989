# What both mingw-w64 toolchain files share; ORBEX_MINGW_PREFIX names the target triple.
# The posix flavour of the compilers brings std::thread and std::mutex.
set(CMAKE_C_COMPILER ${ORBEX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORBEX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ORBEX_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ORBEX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs built for Windows run through Wine when the build or the tests start them.
find_program(ORBEX_WINE wine)
if(ORBEX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORBEX_WINE})
endif()
