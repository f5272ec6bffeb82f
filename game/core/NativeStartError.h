#pragma once
// The start-error board: the game failed to start. It shows the failure's
// text and offers a retry and the way back to the character list. A
// fixed-design board, rebuilt for every size of the content frame with the
// same text and actions. UI thread only.

#include <memory>
#include <string>

#include "droid/content/looper.h"

namespace orvek {

class CartoonBoard;
class MainActivity;

class NativeStartError {
 public:
  // Makes the start-error board the activity's content.
  static void show(MainActivity* activity, const std::string& failure, droid::Runnable retry);
  // The board for a content frame of width × height pixels.
  static std::shared_ptr<CartoonBoard> board(MainActivity* activity, int width, int height,
                                             const std::string& failure,
                                             const droid::Runnable& retry);
};

}  // namespace orvek
