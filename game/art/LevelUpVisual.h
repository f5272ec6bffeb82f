#pragma once
// The short banners shown above a character that gains a level or a skill
// level, queued per entity so that banners of one character play one after
// another. A banner sheet is one row of 8 frames, `frameWidth` x 32 pixels;
// a banner lasts 800 ms at 100 ms a frame. UI thread only.

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvek {

class LevelUpVisual {
 public:
  struct Banner {
    std::string url;
    int frameWidth = 0;
    friend bool operator==(const Banner&, const Banner&) = default;
  };
  struct Skill {
    std::string skill;
    Banner banner;
  };
  struct Entry {
    long long start;
    const Banner* banner;
  };

  static inline const std::string URL = "/game-assets/overhead/level-up.webp";
  static inline const Banner LEVEL{URL, 128};
  // The skill-up banners in the order melee, magic, distance, shield.
  static inline const std::vector<Skill> SKILLS = [] {
    std::vector<Skill> list;
    for (const char* skill : {"melee", "magic", "distance", "shield"}) {
      list.push_back(
          {skill, {std::string("/game-assets/overhead/skill-up-") + skill + ".webp", 166}});
    }
    return list;
  }();

  void add(const std::string& key, long long now, const Banner* banner);
  void add(const std::string& key, long long now) { add(key, now, &LEVEL); }
  // False, with nothing queued, for a skill without a banner.
  bool addSkill(const std::string& key, long long now, const std::string& skill);
  // The entry showing now; none while the next one waits for its turn.
  const Entry* current(const std::string& key, long long now);
  int frame(const std::string& key, long long now);
  const Banner* banner(const std::string& key, long long now);
  void expire(long long now);
  void clear() { queues_.clear(); }
  bool empty() const { return queues_.empty(); }

  // Screen y of a banner's top edge above an overhead label.
  static float top(float labelTop, float titleTop, bool hasTitle, float scale) {
    return (hasTitle ? titleTop : labelTop) - 34 * scale;
  }

 private:
  std::unordered_map<std::string, std::deque<Entry>> queues_;
};

}  // namespace orvek
