// The reports of orbex-render about a loaded plug-in: --info and --list-programs, printed to
// the given stream.
#pragma once

#include <cstdio>
#include <string>

#include "host/lib/VstPlugin.h"

// Names, vendor, versions, category, flags, counts, unique id, outputs and every parameter's
// index, name, label and display.
void printPluginInfo(VstPlugin& plugin, const std::string& path, FILE* out);

// One line per program: number and name (effGetProgramNameIndexed, category -1).
void printProgramList(VstPlugin& plugin, FILE* out);

// A four-character code as text, '.' for unprintable bytes.
std::string fourCharText(VstInt32 code);
