// Shortcut values (virtual-key code + Shift/Ctrl/Alt flags) and Qt's keys.
#pragma once

#include <QKeySequence>

#include "core/desktop/DesktopServices.h"

// The key sequence a menu shows for the shortcut; empty for 0 or a key Qt cannot name.
QKeySequence ShortCutToKeySequence(quorv::TShortCut shortCut);
// The shortcut of a Qt key with modifiers; 0 for a key without a virtual-key code
// (also a lone modifier key).
quorv::TShortCut KeyToShortCut(int qtKey, Qt::KeyboardModifiers modifiers);
