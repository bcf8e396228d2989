// The WAV output of a render must be none of the run's other files: writing it over the song,
// the plug-in, a program, the bank chunk or the --save-chunk file would destroy that file (or
// mix two outputs into one). Files are compared as the system sees them (links and different
// spellings of one path, hard links included).
#pragma once

#include <string>

#include "host/lib/RenderOptions.h"

// False with a one-line error naming the clash when options.positional[1], the output, is the
// song (options.positional[0]), the plug-in at pluginPath, a program, the bank chunk or the
// chunk to save.
bool checkOutputPath(const RenderOptions& options, const std::string& pluginPath,
                     std::string& error);
