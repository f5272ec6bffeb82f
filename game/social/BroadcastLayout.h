#pragma once
// The layout rules of the broadcast banner, without state: how long a
// broadcast stays, how its text splits into a sender and a message, the
// message's text size, what on the HUD the banner keeps clear of, and the
// free band it goes in. Lengths are HUD units of the geometry (the text
// width handed to fit() is in pixels), durations milliseconds. The band
// search is the banner's own.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/session/NativeHudGeometry.h"

namespace orvek {

class BroadcastLayout {
 public:
  using Bounds = NativeHudGeometry::Bounds;

  BroadcastLayout() = delete;

  // 4000 + 55 per UTF-16 unit of the whole broadcast, within [6000, 12000].
  static int64_t duration(int length);
  // Sender and message around the first ": " when it is not at the start;
  // else no sender and the text whole. Neither part is trimmed.
  static std::pair<std::string, std::string> split(const std::string& text);
  // The message's text size: the first of 18 down to 14 at which
  // lines(size, width) is below 4, else 13 (without a further count).
  static float fit(const std::function<int(float, float)>& lines, float width);
  // The HUD controls to keep clear of, the target card only while it shows,
  // the status icon row, the boss bar where it stands while it shows (below
  // the card while another target is selected), and last the party list
  // while it shows.
  static std::vector<Bounds> blocked(const NativeHudGeometry& geometry, bool targetShown,
                                     const std::optional<Bounds>& bossBar = std::nullopt,
                                     const std::optional<Bounds>& partyList = std::nullopt);
  // The band, centred on the viewport, as high up as the blocked rectangles
  // (with an 8-unit margin) let it be; the widest band of the smallest top.
  // heightOf gives the banner's height for a band width. No band at least
  // 200 wide fits: IllegalStateException "HUD has no free band for the
  // broadcast".
  static Bounds region(float width, float height, const std::vector<Bounds>& blocked,
                       const std::function<float(float)>& heightOf);
  static Bounds region(const NativeHudGeometry& geometry, bool targetShown,
                       const std::function<float(float)>& heightOf,
                       const std::optional<Bounds>& bossBar = std::nullopt,
                       const std::optional<Bounds>& partyList = std::nullopt);
};

}  // namespace orvek
