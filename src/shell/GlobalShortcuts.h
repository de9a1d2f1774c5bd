// Where the two capture hotkeys are registered on this desktop.
#pragma once

#include <QDBusConnection>
#include <memory>

#include "platform/portal/PortalShortcuts.h"

// The portal's global shortcuts on a Wayland session whose bus offers them, named for
// the two captures (index 0 the active window, 1 the desktop); null elsewhere, where
// the desktop's own key grabs serve.
std::unique_ptr<quorv::portal::PortalShortcuts> OpenGlobalShortcuts(const QDBusConnection& bus);
