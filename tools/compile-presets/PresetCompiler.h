#pragma once
// Compiles one program text into an FXP file with the plug-in's own code: a fresh, headless
// OrbexPlugin (its default sound), every line of the text applied to its modules as the plug-in
// applies a parameter change, the program name set, and the program chunk written in the
// plug-in's FXP layout. The file is then loaded into a second fresh instance, which must end
// with the very same program chunk.

#include <string>

struct ProgramSource {
  std::string textPath;     // the program text
  std::string programName;  // its file name without ".txt"; at most 27 characters
  std::string outputPath;   // the FXP file to write
};

// False with `error` as "<text path>:<line>: <reason>" (or "<text path>: <reason>").
bool compileProgram(const ProgramSource& source, std::string& error);
