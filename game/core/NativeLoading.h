#pragma once
// The loading board: the whole screen while the world of a chosen character
// is being fetched. A fixed-design board, rebuilt for every size of the
// content frame. UI thread only.

#include <memory>

namespace orvek {

class CartoonBoard;
class MainActivity;

class NativeLoading {
 public:
  // Makes the loading board the activity's content.
  static void show(MainActivity* activity);
  // The board for a content frame of width × height pixels.
  static std::shared_ptr<CartoonBoard> board(MainActivity* activity, int width, int height);
};

}  // namespace orvek
