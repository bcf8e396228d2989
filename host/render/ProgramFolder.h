// The folder of the running orbex-render, where the plug-in built beside it is looked for.
#pragma once

#include <string>

// Without a trailing separator; empty when the system cannot tell.
std::string programFolder();
