#pragma once
// The bookkeeping of the feedback line shown during play: which message is
// on screen at a given uptime, how long it stays, which messages wait, which
// are too old to be worth showing and which are refused as repeats.
//
// It owns no view and reads no clock: the activity offers messages with the
// current uptime, asks for the message to show, draws it and asks again at
// the moment the queue names (shownUntil). UI thread only.
//
// Errors take priority: an error replaces information on screen at once and
// waits ahead of every information message, newest error first.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "droid/data/json.h"

namespace orvek {

class FeedbackQueue {
 public:
  // One message, shared between the queue and the activity, which keeps the
  // entry it displayed last.
  struct Entry {
    Entry(std::string key, std::string text, bool error, int64_t offeredAt,
          droid::JSONObject payload, bool news = false)
        : key(std::move(key)),
          text(std::move(text)),
          error(error),
          news(news),
          offeredAt(offeredAt),
          payload(std::move(payload)) {}

    // "error:" or "info:" followed by the text.
    std::string key;
    std::string text;
    bool error;
    // Neither a success nor a failure (a letter waiting, a speaker's last
    // words): shown without a mark.
    bool news;
    // Uptime in milliseconds of the offer.
    int64_t offeredAt;
    // Shown with the message (a loot receipt); an empty handle for none.
    droid::JSONObject payload;
  };

  // A key of the repeat memory with the uptime of its last accepted offer.
  struct RecentKey {
    std::string key;
    int64_t offeredAt = 0;
  };

  static constexpr int INFO_MS = 2400;
  static constexpr int ERROR_MS = 4200;
  static constexpr int64_t INFO_STALE_MS = 4000;
  static constexpr int64_t ERROR_STALE_MS = 12000;
  static constexpr int64_t REPEAT_MS = 3000;
  static constexpr size_t WAITING_LIMIT = 8;
  static constexpr size_t RECENT_LIMIT = 32;

  // The display time of a message: 4200 ms for an error, else 2400 ms.
  static int duration(bool error) { return error ? ERROR_MS : INFO_MS; }

  // True when the message was accepted (shown at once or queued), false when
  // it was refused as a repeat. `force`, or a payload that holds an object,
  // switches the repeat filter off for this message. A receipt that follows
  // a receipt with the same text and title, on screen or last in line, adds
  // itself to that one (one receipt for the bags collected together): the
  // merged entry takes its place, and when it is on screen its time starts
  // again.
  bool offer(const std::string& text, bool error, bool force, int64_t now,
             droid::JSONObject payload, bool news = false);
  // The entry to show at `now`, or none; may advance the queue. After an
  // entry, shownUntil tells when to ask again.
  std::shared_ptr<Entry> current(int64_t now);
  // Forgets everything.
  void clear();
  // One receipt of two: the items counted by base id (at most RECEIPT_ITEMS
  // listed, the rest in "more"), "more" added, and details such as
  // "+12 coins" and "+5 coins" that differ only in their one number added
  // up ("+17 coins"); other details are kept side by side.
  static droid::JSONObject mergeReceipts(const droid::JSONObject& first,
                                         const droid::JSONObject& second);

  static constexpr int RECEIPT_ITEMS = 8;

  // Uptime at which the shown entry's display ends; 0 after clear().
  int64_t shownUntil = 0;
  // Front first; at most WAITING_LIMIT entries.
  std::deque<std::shared_ptr<Entry>> waiting;
  // Insertion order; at most RECENT_LIMIT records.
  std::vector<RecentKey> recent;
  // The entry on screen, or none.
  std::shared_ptr<Entry> shown;

 private:
  // The repeat filter: false to refuse; records the key when it passes.
  bool admit(const std::string& key, int64_t now);
  // Adds the receipt to the latest receipt entry of the same text and title;
  // false when there is none.
  bool addToReceipt(const std::string& key, const droid::JSONObject& payload, int64_t now);
  void evictOne();
};

}  // namespace orvek
