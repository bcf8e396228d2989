// What LeakSanitizer ignores in every test program (read by the sanitizer runtime at start; an
// unsanitized build never calls it): fontconfig keeps its configuration and match caches for the
// process's life. Built into each test program, not a library, so the linker always keeps it, and
// exported, since the runtime finds it by its dynamic symbol. Sanitized builds of orbex-render,
// which the tests run as a child, take it too.
#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#endif

extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

#if defined(__SANITIZE_ADDRESS__)
// A program that loads Orbex.so and unloads it again would leave the drawing libraries' caches
// (cairo's fonts, fontconfig's configuration) in libraries that are gone by the time the leak
// check runs, unreachable and unnamed; kept loaded, they stay what they are: caches.
__attribute__((constructor)) static void keepDrawingLibrariesLoaded() {
  dlopen("libcairo.so.2", RTLD_NOW | RTLD_NODELETE);
  dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NODELETE);
}
#endif
