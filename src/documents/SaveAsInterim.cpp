// Interim: the frame's Save As command is written with the file commands. Until it
// is in, a save asked for by the close query saves nothing, so the window stays
// open with its changes. Remove this file when the real MenuSaveAsClick arrives.
#include "shell/MainUnit.h"

void TMainForm::MenuSaveAsClick(TChildForm*) {}
