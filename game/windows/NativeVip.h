#pragma once
// The friends (VIP) window (window key "vip"): an art window on the
// reference layout's generic window with the list's counts, one page of
// friends (8 in portrait, 5 in landscape) with their online dot, name,
// level, class and state, a remove button per friend, and a pager. A tap on
// a friend closes the window and opens a private chat with them.
//
// The state hand-out calls sync() after every state; the window is built
// again only while it is the open, showing window and what it shows
// changed. The page and the last signature belong to the character in
// play: another account or character starts again from the first page.
// UI thread only.

#include <string>
#include <utility>

namespace orvek {

class CommandContext;

class NativeVip {
 public:
  NativeVip() = delete;

  // Opens the window on its first page (rebuilt in place when it shows).
  static void open(CommandContext* activity);
  // Builds the window again when it is the open, showing window and its
  // signature changed.
  static void sync(CommandContext* activity);
  // Builds and shows the window for the snapshot and the page. A failure
  // (a class the catalogue lacks, a layout without its boxes) leaves the
  // window as it was; it is recorded once per text.
  static void render(CommandContext* activity);
  // The entries' JSON texts in "[", ", ", "]", then "|" page "|" portrait.
  static std::string signature(CommandContext* activity);

  // The index of the page shown, and the signature of the last render.
  static int page;
  static std::string lastSignature;

 private:
  // Forgets the page and the signature when the account or the character
  // in play is not the one they were kept for.
  static void own(CommandContext* activity);
  static std::pair<std::string, std::string> owner_;
};

}  // namespace orvek
