// Placeholder until the plug-in object lands.
extern "C" __attribute__((visibility("default"))) void* VSTPluginMain(void*) { return nullptr; }
extern "C" __attribute__((visibility("default"))) void* main_entry(void*) __asm__("main");
extern "C" void* main_entry(void* host) { return VSTPluginMain(host); }
