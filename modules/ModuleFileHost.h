#pragma once
// What a module needs of the plug-in to save itself to, or load itself from, a module file and
// the module clipboard. The plug-in implements it; modules never see the plug-in itself.

#include <cstdint>

class ModuleBase;

enum class ModuleFileCommand : int32_t { Load = 0, Save = 1, Copy = 2, Paste = 3, Reset = 4 };

class ModuleFileHost {
 public:
  virtual ~ModuleFileHost() = default;
  // User-interface thread. `moduleName` names the dialog, its file type and its registry keys.
  virtual bool moduleFileCommand(ModuleBase* module, int32_t instrument, ModuleFileCommand command,
                                 const char* moduleName) = 0;
};
