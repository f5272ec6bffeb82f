#pragma once
// The level-up and skill-up banners above the player: the art of each, its
// frames side by side in one image of frames `frameWidth` pixels wide.

#include <string>
#include <utility>
#include <vector>

namespace orvek {

class LevelUpVisual {
 public:
  struct Banner {
    std::string path;
    int frameWidth = 0;
    friend bool operator==(const Banner&, const Banner&) = default;
  };

  static inline const std::string URL = "/game-assets/overhead/level-up.webp";
  static inline const Banner LEVEL{URL, 128};
  // The skill-up banners by skill, in the order melee, magic, distance, shield.
  static inline const std::vector<std::pair<std::string, Banner>> SKILLS = [] {
    std::vector<std::pair<std::string, Banner>> list;
    for (const char* skill : {"melee", "magic", "distance", "shield"}) {
      Banner banner{std::string("/game-assets/overhead/skill-up-") + skill + ".webp", 166};
      bool replaced = false;
      for (auto& entry : list) {
        if (entry.first == skill) {
          entry.second = banner;
          replaced = true;
        }
      }
      if (!replaced) list.emplace_back(skill, std::move(banner));
    }
    return list;
  }();
};

}  // namespace orvek
