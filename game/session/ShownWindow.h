#pragma once
// Closing on a late reply: a reply closes the window it was asked from, and
// never a window the player opened after it. UI thread only.

#include <memory>
#include <string>

#include "droid/app/dialog.h"
#include "game/session/WindowShell.h"

namespace orvek {

// Closes the open window only while it is still `shown` under `key`.
inline void closeIfShown(WindowShell& windows, const std::weak_ptr<droid::Dialog>& shown,
                         const std::string& key) {
  const std::shared_ptr<droid::Dialog> still = shown.lock();
  if (still && windows.openDialog == still && windows.windowKey == key) windows.closeDialog();
}

}  // namespace orvek
