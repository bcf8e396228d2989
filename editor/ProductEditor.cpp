/*
 * Allocates the editor for one plug-in instance and hands the pointer over.
 */
#include "plugin/ProductEditor.h"

#include "editor/OrbexEditor.h"
#include "plugin/OrbexPlugin.h"

AEffEditor* createProductEditor(OrbexPlugin& plugin) {
  return new OrbexEditor(&plugin);
}
