#pragma once
// The rows of one ranking gathered across the server's pages, and the
// screens the ranking board turns over them: the first holds the podium's
// three and seven table rows, every later one seven more, so that every
// screen but the last is full wherever the server's pages end. The total comes
// from the page count and the last page's rows once that page has come; it
// is asked for as soon as the ranking opens, and until it comes every page
// counts full. UI thread only.
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "droid/data/json.h"

namespace orvek {

class RankingScreens {
 public:
  // The table's rows of a screen.
  static constexpr long long kTable = 7;
  static constexpr long long kPodium = 3;
  // The most rows a page is read with, and the most kept in all.
  static constexpr long long kMostPerPage = 10000;
  static constexpr size_t kMostRows = 20000;

  // Takes in one server page (`page` from 1 to `pages`) of `perPage` rows a
  // page. Another mode, page count or page size starts the gathering anew;
  // returns true when this page started it.
  bool take(const std::string& mode, long long page, long long pages, long long perPage,
            const std::vector<droid::JSONObject>& rows);
  // Takes in rows that are no page of a known paging: they alone are the
  // ranking, with `podium` places on a podium (0 or 3); nothing is asked.
  void takeAlone(const std::string& mode, const std::vector<droid::JSONObject>& rows,
                 long long podium);
  // A ranking opened afresh gathers anew.
  void forget();

  // The rows of the ranking, as far as it is known.
  long long total() const;
  long long screens() const;
  // The podium's places on the first screen (at most the total).
  long long podium() const;
  // The screen that shows a place (from 0).
  long long screenOf(long long place) const;
  // The table's places on a screen, [start, end).
  long long tableStart(long long screen) const;
  long long tableEnd(long long screen) const;
  // The row at a place, or an empty handle when it has not come.
  droid::JSONObject row(long long place) const;
  // The server pages to ask for now, each once: those with places of the
  // screen not gathered yet, and the last page while the total is unknown.
  std::vector<long long> wanted(long long screen);

 private:
  void start(const std::string& mode, long long pages, long long perPage);

  std::string mode_;
  long long pages_ = 0;
  long long perPage_ = 0;
  long long podium_ = kPodium;
  bool alone_ = false;
  // Rows of the last page, -1 until it has come.
  long long lastRows_ = -1;
  std::map<long long, droid::JSONObject> rows_;
  std::set<long long> received_;
  std::set<long long> asked_;
};

}  // namespace orvek
