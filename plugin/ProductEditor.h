#pragma once
// The product's editor, made by a layer above the plug-in (editor/ProductEditor.cpp).

#include "vst/AEffEditor.h"

class OrbexPlugin;

AEffEditor* createProductEditor(OrbexPlugin& plugin);
