// What LeakSanitizer ignores in every test program (read by the sanitizer runtime at start; an
// unsanitized build never calls it): fontconfig keeps its configuration and match caches for the
// process's life. Built into each test program, not a library, so the linker always keeps it, and
// exported, since the runtime finds it by its dynamic symbol.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
