#pragma once
// The size rule every text the game draws keeps, at every window size and
// scale: in pixels on the screen, never smaller (a text of capitals alone
// reads at 8, which the text-fit checks allow it).

namespace orvek {

inline constexpr float kSmallestText = 11.0f;

}  // namespace orvek
