# Compile and link settings of the Windows build (mingw-w64).

# Without the min and max macros of the Windows headers, which break std::min and std::max.
# M_PI and friends, which glibc offers by default and the strict C++ mode of mingw hides.
add_compile_definitions(NOMINMAX _WIN32_WINNT=0x0601 _USE_MATH_DEFINES)
# 32-bit: SSE2 arithmetic as on x86_64, so both builds compute the sound the same way.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  add_compile_options(-msse2 -mfpmath=sse)
endif()
# No runtime DLL beside Orbex.dll or orbex-render.exe: libgcc, libstdc++ and winpthread go in.
add_link_options(-static -static-libgcc -static-libstdc++)
# A release build ships without the symbol table (half the size of the DLL, which carries the
# C++ runtime).
add_link_options($<$<CONFIG:Release>:-s>)
