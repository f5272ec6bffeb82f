#pragma once
// The ranking board (window key "ranking"): a server ranking on a
// fixed-design board, with the category tabs, the podium of the three best
// over the next seven, the following entries in screens of seven (a later
// screen has a pale panel where the podium stands), the player's own
// line with a jump to its place, and the arrows. The screen shown is the
// activity's ranking section, counted over the whole ranking: the rows of
// the server's pages are gathered as they come, so that a screen may hold
// the end of one page and the start of the next; a page a screen needs is
// asked of the server ("socialView") and the screen fills when its feature
// message arrives. UI thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "droid/data/json.h"

namespace orvek {

class CartoonBoard;
class CommandContext;

class NativeRankingBoard {
 public:
  NativeRankingBoard() = delete;

  // The categories of the tabs, in order.
  static const std::vector<std::string> MODES;

  // Takes in one page and builds and opens the board; `section` is the
  // activity's ranking section, read and clamped here and written by the
  // board's actions (it outlives every board).
  static void show(CommandContext* activity, int32_t& section, const droid::JSONObject& data);
  // A ranking opened afresh forgets the rows gathered for the last one.
  static void forget();
  // Sets the section and asks the server for the page.
  static void page(CommandContext* activity, int32_t& section, const std::string& mode,
                   long long page, int32_t target);
  // The name of the score column's key for the mode.
  static std::string scoreKey(const std::string& mode);
  // The cell of a class id in the class strip, or -1.
  static int classCell(const std::string& id);

  static void line(CartoonBoard& board, const std::string& rank, const std::string& name,
                   const std::string& third, const std::string& score, int x, int y, int w, int h,
                   int colour);
  static void identity(CartoonBoard& board, CommandContext* activity, const droid::JSONObject& row,
                       int x, int y, int w, int h, bool raised, bool guild, bool own);
};

}  // namespace orvek
