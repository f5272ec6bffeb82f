/*
 * Gathers ranking rows in a map keyed by place, counted from 0 across all pages, and works out
 * which places a screen shows. `take` files a server page and `wanted` names the pages still
 * lacking for a screen, remembering them so that they are asked for once. Both rely on `start` to
 * empty the gathering when the ranking changes.
 */
#include "game/features/RankingScreens.h"

#include <algorithm>

namespace orvek {

void RankingScreens::start(const std::string& mode, long long pages, long long perPage) {
  mode_ = mode;
  pages_ = pages;
  perPage_ = perPage;
  podium_ = kPodium;
  alone_ = false;
  lastRows_ = -1;
  rows_.clear();
  received_.clear();
  asked_.clear();
}

bool RankingScreens::take(const std::string& mode, long long page, long long pages,
                          long long perPage, const std::vector<droid::JSONObject>& rows) {
  perPage = std::clamp<long long>(perPage, 1, kMostPerPage);
  const long long count = std::min<long long>(static_cast<long long>(rows.size()), perPage);
  // A page taken in again replaces its rows; a new one past the bound
  // starts anew.
  const bool full =
      !received_.contains(page) && rows_.size() + static_cast<size_t>(count) > kMostRows;
  const bool fresh = alone_ || received_.empty() || mode != mode_ || pages != pages_ ||
                     perPage != perPage_ || full;
  if (fresh) start(mode, pages, perPage);
  const long long first = (page - 1) * perPage;
  for (long long i = 0; i < perPage; ++i) {
    if (i < count) {
      rows_[first + i] = rows[static_cast<size_t>(i)];
    } else {
      // A page that comes again with fewer rows must also drop the places it no longer fills, or
      // old rows would stay on show.
      rows_.erase(first + i);
    }
  }
  received_.insert(page);
  asked_.erase(page);
  if (page == pages) lastRows_ = count;
  return fresh;
}

void RankingScreens::takeAlone(const std::string& mode, const std::vector<droid::JSONObject>& rows,
                               long long podium) {
  const long long count = std::min<long long>(static_cast<long long>(rows.size()), kMostPerPage);
  start(mode, 1, std::max<long long>(count, 1));
  // Set after `start`, which clears it. With one page whose last rows are `count`, `total` gives
  // exactly `count`, even for 0.
  alone_ = true;
  podium_ = podium;
  lastRows_ = count;
  for (long long i = 0; i < count; ++i) rows_[i] = rows[static_cast<size_t>(i)];
}

void RankingScreens::forget() { start(std::string(), 0, 0); }

long long RankingScreens::total() const {
  if (pages_ < 1) return 0;
  return (pages_ - 1) * perPage_ + (lastRows_ >= 0 ? lastRows_ : perPage_);
}

long long RankingScreens::podium() const { return std::min(podium_, total()); }

long long RankingScreens::screens() const {
  const long long table = total() - podium() - kTable;
  // Rounds up to whole screens: 25 rows leave 25 - 3 - 7 = 15 after the first screen, and (15 + 6)
  // / 7 = 3 more make 4.
  return table <= 0 ? 1 : 1 + (table + kTable - 1) / kTable;
}

long long RankingScreens::screenOf(long long place) const {
  const long long later = place - podium() - kTable;
  return later < 0 ? 0 : 1 + later / kTable;
}

long long RankingScreens::tableStart(long long screen) const { return podium() + kTable * screen; }

long long RankingScreens::tableEnd(long long screen) const {
  return std::min(total(), tableStart(screen) + kTable);
}

droid::JSONObject RankingScreens::row(long long place) const {
  const auto found = rows_.find(place);
  return found == rows_.end() ? droid::JSONObject(nullptr) : found->second;
}

std::vector<long long> RankingScreens::wanted(long long screen) {
  std::vector<long long> out;
  if (alone_ || pages_ < 1) return out;
  const auto want = [&](long long page) {
    if (received_.contains(page) || asked_.contains(page)) return;
    asked_.insert(page);
    out.push_back(page);
  };
  // Screen 0 starts at place 0 rather than at its table, so that the podium's rows are asked for
  // too.
  for (long long place = screen == 0 ? 0 : tableStart(screen); place < tableEnd(screen); ++place) {
    if (!rows_.contains(place)) want(place / perPage_ + 1);
  }
  if (lastRows_ < 0) want(pages_);
  return out;
}

}  // namespace orvek
