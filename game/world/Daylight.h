#pragma once
// The day cycle and the lights of the scene: the ambient tint and darkness of
// a lighting zone at a time of day, and, once per frame, a layer of tinted
// quads over tiles and actors lit back by the frame's lights (players,
// light-giving tiles, combat effects). Light values live on a grid of two
// points per cell; each lit grid cell becomes one quad with per-corner alpha,
// each run of unlit cells of a row one quad.
//
// The static functions are pure and run on any thread; the members run on
// the thread that renders frames. The lists only grow, so a steady scene
// allocates nothing per frame.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "droid/data/json.h"

namespace orvek {

class Daylight {
 public:
  struct Ambient {
    int red = 0, green = 0, blue = 0;
    double alpha = 0;
  };

  struct Light {
    double radius;
    double intensity;
  };

  // Light kinds by number, their radius (cells) and intensity.
  static constexpr std::array<const char*, 7> LIGHT_KINDS{"player", "torch", "flame", "candle",
                                                          "ladder", "small", "lava"};
  static constexpr std::array<Light, 7> LIGHTS{
      {{4.5, 0.9}, {4.0, 0.85}, {3.5, 0.8}, {2.5, 0.7}, {2.5, 0.6}, {2.0, 0.6}, {1.5, 0.5}}};

  static double smooth(double x) { return (3 - 2 * x) * x * x; }

  // Rebuilds the tile lights of one floor; kindOf maps a gid to a kind number
  // or -1.
  void terrain(const std::string& key, const std::vector<droid::JSONObject>& tiles, int floor,
               const std::function<int(long long)>& kindOf);
  bool holdsTerrain(const std::string& key, int floor) const {
    return terrainKey && *terrainKey == key && terrainFloor == floor;
  }
  void beginLights();
  void addPlayer(double x, double y);
  void addLight(double x, double y, double radius, double intensity);

  int put(int index, int x0, int y0, int resolution, int column0, int column1, int row, double a0,
          double a1, double a2, double a3);
  int overlay(double darkness, const std::vector<double>& lights, int count, double left,
              double top, double right, double bottom, int resolution);
  // Writes the first `count` overlay records as quads after `used`; records
  // that do not fit are dropped (logged once). Returns the new quad count.
  int emit(std::vector<float>& quads, int used, int texture, float originX, float originY,
           float tile, int count);
  int draw(const droid::JSONObject& daylight, std::vector<float>& quads, int used, int texture,
           float originX, float originY, float tile, int width, int height);

  static Ambient& surfaceAmbient(double dayTime, Ambient& out);
  static Ambient& ambient(const std::string& zone, double dayTime, Ambient& out);
  static Ambient& ambient(const droid::JSONObject& daylight, Ambient& out);
  static std::string clock(double dayTime);
  // The light kind named by a tile's properties; an "orvek_light" value that
  // no row lists gives none (logged once).
  static std::optional<std::string> tileLightKind(const droid::JSONArray& properties);
  static int kindIndex(const std::string& kind);

  Ambient frameAmbient;
  std::optional<std::string> terrainKey;
  int terrainFloor = 0;
  std::vector<double> terrainLights;
  int terrainCount = 0;
  std::vector<double> lights;
  int lightCount = 0;
  std::vector<double> grid;
  std::vector<std::array<double, 8>> strips;

 private:
  void append(double x, double y, double radius, double intensity);

  bool overflowLogged = false;
  bool zoneLogged = false;
};

}  // namespace orvek
