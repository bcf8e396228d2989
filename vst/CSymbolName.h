#pragma once
// The assembler name of a C function, for entry points whose C++ name cannot be declared (a
// library's "main"): the target's prefix of C names (the underscore of 32-bit Windows, nothing
// elsewhere) before the name.
//   extern "C" AEffect* entry(audioMasterCallback) __asm__(VST_C_SYMBOL_NAME("main"));

#define VST_QUOTED_PREFIX(prefix) #prefix
#define VST_EXPANDED_PREFIX(prefix) VST_QUOTED_PREFIX(prefix)
#define VST_C_SYMBOL_NAME(name) VST_EXPANDED_PREFIX(__USER_LABEL_PREFIX__) name
