#pragma once
// The game world on screen. One view of the game activity's tree (the area
// the HUD leaves for the world) and, at the same time, the host's frame
// source: once per presented frame the host asks for its rectangle and its
// quads, and the world view renders the latest authoritative state as one
// list of textured quads, in a fixed order of passes.
//
// It takes every state the activity hands it (`accept`), keeps smooth tracks
// of the actors, predicts the player's own steps (NativeStepMotion), keeps
// the navigation for that prediction, and owns the texture cache whose
// images are decoded on the executor "texturas".
//
// Threads: the UI thread, except the decoder. Locks: `renderLock_` for a
// whole render, `sceneLock_` (recursive) for the state, the tracks, the
// navigation and the predictor, always in that order.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "droid/content/concurrent.h"
#include "droid/data/json.h"
#include "droid/view/view.h"
#include "game/art/CharacterArt.h"
#include "game/art/OverheadSpeech.h"
#include "game/pvp/GuildScene.h"
#include "game/world/CombatVisuals.h"
#include "game/world/CoverGrid.h"
#include "game/world/Daylight.h"
#include "game/world/GateMotion.h"
#include "game/world/NativeNameRendererNames.h"
#include "game/world/NativeStepMotion.h"
#include "game/world/TileRegion.h"
#include "platform/platform.h"

namespace droid {
class Bitmap;
class Context;
class MotionEvent;
}  // namespace droid

namespace render {
class Backend;
}

namespace orvek {

class NativeNameRenderer;
class Updater;

class WorldView : public droid::View, public platform::FrameSource {
 public:
  // The game activity, as the world view reaches it.
  class Host {
   public:
    virtual ~Host() = default;
    // A touch ended on cell (x, y); `speaker` is the key of the speaker whose
    // name or bubble was touched, empty when none.
    virtual void tap(int x, int y, const std::string& speaker) = 0;
    // A frame failed (already logged); at most once per surface generation.
    virtual void failure(const std::exception& e) = 0;
    // Sends a predicted step; its sequence, 0 without a connection.
    virtual int walkStep(droid::JSONObject step) = 0;
    // The selected target's id, empty when none.
    virtual std::string selectedTarget() = 0;
  };

  WorldView(droid::Context* context, std::shared_ptr<Updater> updater, droid::JSONObject catalog,
            droid::JSONObject world, Host* host);
  ~WorldView() override;

  // --- State intake (UI thread, sceneLock_) -------------------------------------

  void accept(const droid::JSONObject& state);
  void accept(const droid::JSONObject& state, bool welcome);
  void accept(const droid::JSONObject& state, bool welcome, long long time);
  void setIntent(int dx, int dy);
  void resetMotion();

  // --- Frame source ----------------------------------------------------------------

  void frame(render::Backend& backend, std::vector<float>& quads, int width, int height,
             long long uptime) override;
  droid::Rect area() const override;

  // --- View ---------------------------------------------------------------------------

  bool onTouchEvent(droid::MotionEvent& event) override;
  void onAttachedToWindow() override;
  void onDetachedFromWindow() override;
  void onSizeChanged(int w, int h, int oldW, int oldH) override;

  // --- Settings, camera and read-outs (other areas) ------------------------------------

  // Rebuilds and publishes the display names and the guild master's name.
  // A monster or NPC entry without "name" is named by its "id" and one
  // without "id" left out, each section told once.
  void setDisplayCatalog(const droid::JSONObject& catalogue);
  // Adds the screen areas that windows over the world hold (the open chat,
  // the battle list); overhead labels are not drawn under them, so that the
  // windows cover the world's words. Asked once per frame on the UI thread.
  std::function<void(std::vector<droid::Rect>&)> labelCover;
  // The catalogue definition of a monster or NPC.
  droid::JSONObject actorDefinition(const droid::JSONObject& actor) const;
  static std::pair<float, float> playerCamera(int width, int height, float tile, float x, float y,
                                              const droid::JSONObject& world,
                                              const droid::JSONObject& player);
  bool canWalk(int x, int y, int floor);
  static std::vector<int> rates(droid::Context* context);
  void frameRate(int fps);
  unsigned long long animationDefinitions() const;
  unsigned long long visibleAnimatedTiles() const;
  unsigned long long animatedUvTransitions() const;
  unsigned long long animationClockSteps() const;
  // The updater whose files and texts the view reads.
  const std::shared_ptr<Updater>& updater() const { return updater_; }

  // The guild-war scene, the settings the windows change and the figures
  // the HUD and the support report read.
  GuildScene guildScene;
  std::atomic<bool> paused{false};
  std::atomic<bool> genesisIndicators{true};
  std::atomic<int> cameraStep{2};
  std::atomic<int> fps{60};
  std::atomic<float> cameraX{0};
  std::atomic<float> cameraY{0};
  std::atomic<float> tileSize{0};
  std::string deviceName;
  std::string apiName;
  std::atomic<unsigned long long> framesPublished{0};
  float measuredRate = 0;

 private:
  // A row of the latest state as the scene keeps it, and what the frames
  // read of it (below).
  struct SceneActor;
  struct ActorRead;

  // Records in the scene's quad list, and floats per record.
  static constexpr int kQuadRecords = 30000;
  static constexpr int kFloats = 12;
  // The record flag whose record is followed by a second one that belongs
  // to it.
  static constexpr int kPairFlag = 0x40;
  // The record is turned about its centre by its extra float, in radians.
  static constexpr int kRotateFlag = 8;
  // The record's extra float holds a colour 0xRRGGBB that tints the texture.
  static constexpr int kTintFlag = 16;

  static constexpr const char* kReadingMarker = "/game-assets/hud-cartoon/npc-hints.webp";

  // What the name renderer measured of a kept label's name (see KeptLabel),
  // kept with it so that the frames after the first neither look the name up
  // by its text nor shape it again: for the kept label of `version`, by the
  // renderer `by`, with the display names numbered `names` (0 for a name of
  // the label's own, which reads no table).
  struct LabelMeasure {
    unsigned long long version = 0;
    const void* by = nullptr;
    unsigned long long names = 0;
    // The name font's codes of the name shown, once `codesRead`.
    std::vector<int> codes;
    bool codesRead = false;
    // The name's width once `widthRead`: the outlined name's (a pet's) in
    // pixels, else in the name font's pixels.
    float width = 0;
    bool widthRead = false;
    // The actor pass that copied the kept label last (labelFrames_) and the
    // index of the copy among its labels, which the spares of the next
    // pass tell apart (see copyLabel).
    unsigned long long copiedIn = 0;
    size_t copiedAt = 0;
  };

  // The overhead record of one actor in one frame: what the name renderer
  // draws above it (name, titles, level, health, hints, speech). A field
  // added here that the renderer reads joins WorldView::saysTheSame.
  struct Label {
    Label(std::string id, std::string name, float x, float y, float hp, float maxHp, bool npc);
    Label(const Label&) = default;
    Label& operator=(const Label&) = default;
    Label(Label&&) noexcept = default;
    Label& operator=(Label&&) noexcept = default;
    ~Label() = default;

    std::string id;
    std::string name;
    // "player", "npc", "monster", "pet", "gvg", "warSelf", "warPlayer" or
    // another actor kind.
    std::string kind;
    std::string typeId;
    std::string speechKey;
    std::string skull;
    int level = 0;
    int staffGroup = 0;
    int warRank = 0;
    int warSide = -1;
    // A service (3..13) or a genesis indicator (0..2); -1 for none.
    int hint = -1;
    // The genesis indicator of a character that also shows a service.
    int secondHint = -1;
    // Screen anchor in pixels: the horizontal centre, just above the body.
    float x;
    float y;
    float hp;
    float maxHp;
    // The owner's drawn body in pixels (left, top, right, bottom), set with
    // the anchor each frame; all 0 for a label made without one, whose owner
    // stands in the cell under its anchor.
    std::array<float, 4> body{};
    bool npc;
    bool originTitle = false;
    // No room by its owner this frame (NativeNameRenderer::separate): its
    // name and bar are not drawn, its speech still is.
    bool hidden = false;
    // The kept label this one was copied from (see KeptLabel::version); 0
    // for one made anew.
    unsigned long long keptVersion = 0;
    // That kept label's measure (held with it); null for a label made anew.
    std::shared_ptr<LabelMeasure> measure;
    // The width of its name as the measure gives it, kept in the label
    // itself while `widthOf` is its kept label's version: a frame's label
    // taken from the spare it was the frame before reads it there (see
    // NativeNameRenderer::shownWidth).
    unsigned long long widthOf = 0;
    const void* widthBy = nullptr;
    unsigned long long widthNames = 0;
    float width = 0;
  };

  // The hint code of a non-player character's "service", -1 for none.
  static int serviceHint(const std::string& service);

  // A point of the map in tiles.
  struct PointF {
    float x = 0;
    float y = 0;
  };

  // An uploaded texture of the current presenter.
  struct Texture {
    unsigned id = 0;
    int width = 0;
    int height = 0;
  };

  using TextureMap = std::unordered_map<std::string, std::shared_ptr<Texture>>;
  // A finished decode: the image or its failure, and the texture cache's
  // entry made ready for it on the decoding thread, so that taking in a
  // texture on the UI thread allocates nothing there.
  struct Decoded {
    std::shared_ptr<droid::Bitmap> bitmap;
    std::exception_ptr failure;
    TextureMap::node_type entry;
  };
  // Pending and finished background decodes; shared with every decode task.
  struct TextureDecodes {
    std::mutex mutex;
    std::unordered_set<std::string> pending;
    std::unordered_map<std::string, Decoded> finished;
    std::condition_variable ready;
  };

  struct KeptLabel;
  // The interpolated track of one actor.
  struct Track {
    PointF from;
    PointF to;
    long long start = 0;
    long long stateSince = 0;
    long long walkSince = 0;
    int floor = 0;
    std::string state;
    float duration = 140;
    bool moving = false;
    bool dead = false;
    // The serial of the latest state that listed its id.
    unsigned long long seenIn = 0;
    // The label last kept for a row of its id: a changed row of the id
    // whose label reads the same takes it again, with its measure.
    std::shared_ptr<KeptLabel> label;

    PointF sample(long long t) const;
    void follow(float x, float y, int floor, bool dead, long long now,
                const std::function<double()>& duration);
  };

  // One running sprite of the state's "effects".
  struct Fx {
    droid::JSONObject sheet{nullptr};
    droid::JSONObject effect{nullptr};
    long long start = 0;
    // The sheet's "url", read once.
    std::string url;
  };

  struct AnimationCounters {
    unsigned long long definitions = 0;
    unsigned long long visible = 0;
    unsigned long long transitions = 0;
    unsigned long long clockSteps = 0;
  };

  // Appends one record to the scene's list (inside render); `extra` is the
  // rotation or tint of kRotateFlag and kTintFlag. A record with kPairFlag
  // makes the next call its partner: both are written, or, when the first is
  // out of view, without a texture or without room for two, neither.
  void quad(const std::shared_ptr<Texture>& texture, float x, float y, float w, float h, float srcX,
            float srcY, float srcW, float srcH, float alpha, int flags, float extra = 0);
  // Publishes `count` records to the host's list; false without a backend
  // or outside a frame.
  bool frame(render::Backend* backend, const std::vector<float>& quads, int count, int, int, bool);
  // Copies `count` records to the end of `out`, each moved by the origin;
  // a record with kPairFlag takes its partner along unmoved. A list that
  // ends on a lone such record throws "Geometria incompleta do personagem.".
  static void publish(const float* records, int count, float originX, float originY,
                      std::vector<float>& out);
  // The target frame under an actor (inside render).
  void frame(const droid::JSONObject& actor, long long time, bool combat);

  // --- Textures (UI thread) ----------------------------------------------------------

  std::shared_ptr<Texture> texture(const std::string& path);
  std::shared_ptr<Texture> textureNow(const std::string& path);
  void prefetch(const std::string& path);
  void submitDecode(const std::string& path);
  static unsigned upload(render::Backend* backend, const std::shared_ptr<droid::Bitmap>& bitmap);
  std::shared_ptr<Texture> whiteTexture();
  std::shared_ptr<Texture> frameTexture(bool combat);

  // --- Labels (WorldViewLabels.cpp) -----------------------------------------------------

  // The current display names (never null once constructed).
  std::shared_ptr<const NativeNameRendererNames> displayNames() const { return names_.load(); }
  // Appends the overhead label of a drawn actor that is not a corpse, at the
  // anchor (x, y); `own` for the player's own record.
  void label(const droid::JSONObject& actor, float x, float y, bool own,
             std::vector<Label>& labels);
  // The same for a row whose scene actor (null for none) and reads are
  // known.
  void label(const droid::JSONObject& actor, const SceneActor* scene, ActorRead& read, float x,
             float y, bool own, std::vector<Label>& labels);
  // A player's staff group and whether it shows the origin title; a player
  // whose titles fail validation shows neither, logged once per actor id.
  void titles(const droid::JSONObject& actor, bool own, Label& label);

  // --- Actors (WorldViewActors.cpp) -----------------------------------------------------

  // The selected target's frame: its actor record, and true for the combat
  // frame. At most one; held in place, so that a frame makes it without
  // allocating.
  struct TargetFrames {
    using Frame = std::pair<const droid::JSONObject::Impl*, bool>;
    Frame frame{nullptr, false};
    bool empty() const { return frame.first == nullptr; }
    size_t size() const { return empty() ? 0 : 1; }
    const Frame* begin() const { return &frame; }
    const Frame* end() const { return &frame + size(); }
    const Frame* find(const droid::JSONObject::Impl* row) const {
      return row && row == frame.first ? begin() : end();
    }
    bool& operator[](const droid::JSONObject::Impl* row) {
      frame.first = row;
      return frame.second;
    }
  };

  // What the frames read of a drawn row, read by the first frame that draws
  // it and kept with its scene actor while the states bring the row
  // unchanged. Each field is what the named read of the row gives.
  struct LookTexture;
  struct ActorRead {
    enum class Kind : std::uint8_t {
      Other,
      Player,
      Monster,
      Npc,
      Pet,
      MagicWall,
      Teleport,
      Item,
      Loot
    };
    Kind kind = Kind::Other;
    // optString("kind"), optString("id"), optString("direction", "S").
    std::string kindName;
    std::string id;
    std::string direction;
    // restState(row), and whether its "hp" is 0 or less.
    std::string restState;
    bool dead = false;
    // corpse(row).
    bool corpse = false;
    // has("gvgKind"), and warLabel's reading of another's row.
    bool gvgKind = false;
    // has("name").
    bool hasName = false;
    bool othersWarLabel = false;
    // A pet's card texture path, and its label's name (labelName), read
    // when first needed; empty before.
    std::string card;
    std::string labelName;
    bool named = false;
    // A creature's definition (actorDefinition) once found; a player's
    // "warStyle" (optJSONObject) once `styled`.
    droid::JSONObject definition{nullptr};
    droid::JSONObject warStyle{nullptr};
    bool styled = false;
    // A player's look and its texture key (read when first drawn), and its
    // entry in `looks_` once found there, while `looksEpoch_` is `lookEpoch`.
    bool looked = false;
    CharacterLook look;
    std::string lookKey;
    LookTexture* lookEntry = nullptr;
    unsigned long long lookEpoch = 0;
    // A pet's card texture once found, while `texturesEpoch_` is
    // `cardEpoch`; its "labelHeight" and "right", each read when first
    // needed.
    std::shared_ptr<Texture> cardTexture;
    unsigned long long cardEpoch = 0;
    double labelHeight = 0;
    bool heightRead = false, rightRead = false, right = false;

    static ActorRead of(const droid::JSONObject& row);
  };
  // The sprite record of an animation, else "idle", else an empty record.
  static droid::JSONObject sprite(const droid::JSONObject& definition, const std::string& name);
  // The sheet's row group of a direction name or number.
  static int direction(const droid::JSONArray& directions, std::string direction);
  static bool corpse(const droid::JSONObject& actor);
  // 0 for what lies on the ground, 1 for the rest.
  static int actorPlane(const droid::JSONObject& actor);
  // The animation of the row standing still: "death" for an "hp" of 0 or
  // less (optDouble("hp", 1)), else its "state" as the sheets name it,
  // "idle" for idle and walking ones.
  static std::string restState(const droid::JSONObject& actor);
  std::string animationState(const droid::JSONObject& actor, const Track* track,
                             long long now) const;
  // The same from the row's reads.
  const std::string& animationState(const droid::JSONObject& actor, const ActorRead& read,
                                    const Track* track, long long now) const;
  // Whether the actor walks at `now`: the player by its predicted motion,
  // another by its track.
  bool moving(const droid::JSONObject& actor, const Track* track, long long now) const;
  int actorFrame(const droid::JSONObject& sprite, const std::string& state, const Track* track,
                 bool self, long long now) const;
  // Sorts in drawing order: ground plane first, then by foot point, the
  // player last among equals; stable.
  void actorOrder(std::vector<droid::JSONObject>& actors, long long now,
                  const std::string& playerId);
  // The same with the rows' scene actors beside them (`scenes`, null for a
  // row of none; as long as `actors` or shorter: the rest are looked up).
  void actorOrder(std::vector<droid::JSONObject>& actors, long long now,
                  const std::string& playerId, const std::vector<const SceneActor*>& scenes);
  TargetFrames targetFrames(const droid::JSONObject& player,
                            const std::vector<droid::JSONObject>& actors);
  // The same with the rows' scene actors (null for none) beside them.
  TargetFrames targetFrames(const droid::JSONObject& player,
                            const std::vector<droid::JSONObject>& actors,
                            const std::vector<const SceneActor*>* scenes);
  // The middle of an actor's body, in the tile units of `position`.
  PointF supportEffectPosition(const droid::JSONObject& actor, long long now);
  // One frame of a sheet at (x, y), `scale` screen pixels per sheet pixel.
  void drawSpriteFrame(const std::string& path, const droid::JSONObject& sprite, int frame, int row,
                       float x, float y, float scale);
  // A creature's frame with its anchor on (x, y).
  void drawActorSprite(const std::string& path, const droid::JSONObject& sprite, int frame, int row,
                       float x, float y, float worldScale);

  // The player's body from its look's block, the foot point on (x, y).
  void drawPlayer(const droid::JSONObject& actor, const std::string& state,
                  const std::string& direction, const Track* track, bool self, long long now,
                  float x, float y);
  // The same with the row's reads (its look read once).
  void drawPlayer(const droid::JSONObject& actor, ActorRead& read, const std::string& state,
                  const std::string& direction, const Track* track, bool self, long long now,
                  float x, float y);
  // An item lying in its tile; a one-shot animation plays from the frame
  // `now` in which the item is first drawn.
  void groundItem(const droid::JSONObject& actor, long long now);
  // Draws one actor and appends its overhead label.
  void actor(const droid::JSONObject& actor, long long now, std::vector<Label>& labels);
  // The same for a row whose scene actor (null for none) is known.
  void actor(const droid::JSONObject& actor, const SceneActor* scene, long long now,
             std::vector<Label>& labels);
  // The actor pass of a frame: the actors of the player's floor within
  // kCullMargin tiles of the view, in drawing order, each with its target
  // frame, into `labels_` (emptied first).
  void drawActors(const droid::JSONObject& player, int floor, long long now);
  // Ask the memory for a scene actor a few places ahead of the one drawn,
  // and for what it holds (its track, its kept label).
  static void fetchAhead(const SceneActor* scene);
  static void fetchHeld(const SceneActor* scene);

  // Whether the record is the frame state's own player object.
  bool self(const droid::JSONObject& actor) const;
  // Logs an unknown value of the server once per view; the second form once
  // per key. Past kLoggedKinds kinds one line says that further kinds are not
  // logged.
  void unknown(const std::string& what) { unknown(what, what); }
  void unknown(const std::string& key, const std::string& what);
  // A row, event or value of the server that failed to draw or to take
  // effect: it is skipped, and logged and recorded ("world") once per kind,
  // within the same bound; `what` names the row.
  void skipped(const std::string& what, const std::exception& failure);
  // The kinds that unknown() and skipped() tell apart.
  static constexpr size_t kLoggedKinds = 256;
  // The effect sprites of the states that run at once (as the combat
  // visuals); a new one past them is not started.
  static constexpr size_t kEffects = 160;

  // --- Tracks --------------------------------------------------------------------------

  static PointF sampleTrack(const Track& track, long long t);
  // The actor's track, made on its first state.
  std::shared_ptr<Track> receiveActor(const droid::JSONObject& actor, long long time);
  // The same, counting in `seen` a track the state had not seen before.
  std::shared_ptr<Track> receiveActor(const droid::JSONObject& actor, long long time, size_t& seen);
  float actorMoveDuration(const droid::JSONObject& actor);
  droid::JSONObject updateTracks(long long now);
  static std::vector<droid::JSONObject> actorsWithPets(const droid::JSONObject& state);
  // The same into `actors` (emptied first; its capacity is kept).
  static void actorsWithPets(const droid::JSONObject& state,
                             std::vector<droid::JSONObject>& actors);
  PointF position(const droid::JSONObject& actor, long long t);
  PointF actorFoot(const droid::JSONObject& actor, long long t);

  // --- Camera --------------------------------------------------------------------------

  static std::pair<float, float> cameraOrigin(int width, int height, float tile, float x, float y,
                                              int mapWidth, int mapHeight);

  // --- Walkability ---------------------------------------------------------------------

  // x << 32 | (uint32_t) y.
  static long long cell(int x, int y);

  // --- View and surface ------------------------------------------------------------------

  // Whether a non-player character, a monster or a player (the player's
  // own included) stands on the cell of the player's floor.
  bool characterAt(int x, int y);
  void surfaceCreated();
  void surfaceDestroyed();
  void surfaceChanged(int, int) {}
  // Releases the GPU textures and forgets the backend.
  void destroy();

  static std::string info(render::Backend* backend);
  static std::string api(render::Backend* backend);
  static long long frameNanos(int fps);
  static float sessionFps(long long frames, long long startFrames, long long now, long long start);

  // The world view that is attached and is the host's frame source.
  static WorldView* current_;

  // --- Members ---------------------------------------------------------------------------

  std::shared_ptr<Updater> updater_;
  droid::JSONObject catalog_{nullptr};
  droid::JSONObject world_{nullptr};
  Host* host_ = nullptr;
  // What the war scene draws through (WorldViewWar.cpp), made on first use.
  GuildScene::Canvas& war();
  class WarCanvas;
  std::unique_ptr<GuildScene::Canvas> warCanvas_;
  // Catalogue entries under "npcs/" + id and "monsters/" + id.
  std::unordered_map<std::string, droid::JSONObject> definitions_;
  droid::JSONObject latestState_{nullptr};
  std::atomic<std::shared_ptr<const NativeNameRendererNames>> names_;
  float worldScale_ = 0;
  float characterHeight_ = 0;
  render::Backend* backend_ = nullptr;
  CharacterArt characterArt_;
  TextureMap textures_;
  std::unique_ptr<droid::Executor> decoder_;
  // Past this many effect keys started (Records::seenEffects) those that the
  // latest state no longer lists are forgotten.
  static constexpr size_t kSeenEffects = 4000;
  std::vector<Fx> effects_;
  NativeStepMotion motion_;
  std::optional<NativeStepMotion::Sample> playerFrame_;
  droid::JSONObject lastState_{nullptr};
  std::unordered_set<long long> navigationCells_;
  int navigationFloor_ = -1;
  OverheadSpeech speech_;
  std::shared_ptr<CombatVisuals> combatVisuals_;
  // Names, bars, hints and speech bubbles above the actors.
  std::shared_ptr<NativeNameRenderer> nameRenderer_;
  std::atomic<std::shared_ptr<const AnimationCounters>> counters_;
  unsigned long long clockSteps_ = 0;

  std::string terrainKey_;

  // --- Tiles, tilesets and lights (WorldViewTiles.cpp) -----------------------------------

  // One tileset: it owns the global ids firstgid .. firstgid + tilecount - 1.
  struct Sheet {
    droid::JSONObject tileset{nullptr};
    droid::JSONObject data{nullptr};
    long long firstgid = 0;
    long long tilecount = 0;
    std::string url;
    std::unordered_map<int, droid::JSONObject> tiles;
    // Light kind number by local id.
    std::unordered_map<int, int> lights;
  };

  // The drawing recipe of one global id (flip bits masked off).
  struct TileArt {
    const Sheet* sheet = nullptr;
    TileRegion region;
    std::vector<int> durations;
    std::vector<TileRegion> frames;
    int cycle = 0;
  };

  // One tile of the current terrain, in drawing order.
  struct TileDraw {
    int x = 0, y = 0;
    int floor = 0;
    int rank = 0;
    long long gid = 0;
    float opacity = 1;
    std::string layer;
    bool gate = false;
    bool open = false;
    int ground = 0;
    int height = 0;
  };

  static constexpr long long kTileIdMask = 0xFFFFFFF;

  static int rank(const std::string& layer);
  // The first record on the floor drawn over the actors (rank 3000 or more);
  // the end of the list when there is none.
  static size_t splitPoint(const std::vector<TileDraw>& draws, int floor);
  Sheet* sheetOf(long long gid);
  const TileArt* tileArt(long long gid);
  // The source square an art shows at a time of the frame clock.
  static const TileRegion& frameAt(const TileArt& art, long long now);
  void tile(const TileDraw& draw, long long now, const std::string& fadedLayer);
  void recordAnimatedUv(long long gid, int x, int y);
  // The light kind number of a global id, -1 for none.
  int tileLight(long long gid) const;

  std::vector<Sheet> sheets_;
  std::vector<TileDraw> tileDraws_;
  Daylight dayCycle_;

  droid::JSONObject frameState_{nullptr};
  // The overhead labels of the frame being rendered, in drawing order; the
  // actor pass fills them, the names pass draws them.
  std::vector<Label> labels_;
  // The labels of the frame before, whose texts keep their room for the
  // next frame's (a steady frame makes its labels without allocating).
  std::vector<Label> spareLabels_;
  // The room a label made anew gives the texts that may pass the short-string
  // length (a speech key, a type, an id, a name), so that the spares it
  // becomes take the next frames' texts as they come without allocating.
  static constexpr size_t kLabelTextRoom = 31;
  static void giveRoom(Label& label);
  // Whether two labels read the same wherever they stand (their texts,
  // numbers and marks).
  static bool saysTheSame(const Label& a, const Label& b);
  // The spares left over from frames with more labels than the last one
  // that are kept (the rest are freed).
  static constexpr size_t kKeptSpareLabels = 256;
  // A label at the end of `out`: one of the spares made over when there is
  // one (the copy of `previous`, the row's label of the frame before, when
  // that is still a spare: the spares of the other rows stay theirs), a
  // new one otherwise.
  Label& newLabel(std::vector<Label>& out, const std::string& id, const std::string& name, float x,
                  float y, float hp, float maxHp, bool npc, const KeptLabel* previous = nullptr);
  // The spare the last actor pass copied `kept` into, moved to the end of
  // `out`, when it is still a spare; else nullptr.
  Label* takeSpareOf(std::vector<Label>& out, const KeptLabel& kept);
  // A copy of `made` at (x, y) at the end of `out`, in a spare's room when
  // there is one.
  Label& copyLabel(std::vector<Label>& out, const Label& made, float x, float y);
  // The same for a row's kept label, in the spare it was copied into the
  // frame before when that is still a spare (a row whose place in the
  // drawing order moved keeps its label's texts), with its measure.
  Label& copyLabel(std::vector<Label>& out, const std::shared_ptr<KeptLabel>& kept, float x,
                   float y);
  // The start of an actor pass: the frame's labels become the spares (see
  // drawActors).
  void spareTheLabels();
  // What the frames read of a row of the current state that costs work or
  // memory to read each time: its label's name cut to length, a ground
  // item's sheet and pixel ratio. Made by the first frame that draws the
  // row, forgotten when a new state comes.
  struct RowReading {
    std::string name;
    std::string path;
    int ratio = 1;
    bool named = false;
    bool item = false;
    bool ratioRead = false;
  };
  // The row's name cut to the length a label shows (valid until the next
  // call).
  const std::string& labelName(const droid::JSONObject& actor);
  // The areas of labelCover in this view's pixels while the names pass
  // draws; empty at every other time. The areas as labelCover gives them
  // (kept for their capacity).
  CoverGrid covered_;
  // The actors of the frame being rendered and their drawing-order keys
  // (kept for their capacity).
  std::vector<droid::JSONObject> frameActors_;
  // The versions given to kept labels so far.
  unsigned long long labelVersions_ = 0;
  struct OrderKey {
    int plane;
    float y;
    float x;
    bool self;
    size_t index;
    // The row's scene actor; null for a row of none.
    const SceneActor* scene;
    // The drawing order: plane, foot y, foot x, the player last, the list
    // index.
    static bool before(const OrderKey& a, const OrderKey& b);
  };
  // Sorts `keys` by OrderKey::before, starting from the order of the call
  // `previous` (its scene actors' places among its `previousCount` keys);
  // `places` and `spare` are kept for their room.
  static void orderKeysSorted(std::vector<OrderKey>& keys, std::vector<std::uint32_t>& places,
                              std::vector<OrderKey>& spare, unsigned long long previous,
                              size_t previousCount);
  // A row's label, for the player's own row or another's and with the
  // genesis indicators on or off; its place is each frame's own. A label
  // that reads the language is not kept.
  struct KeptLabel {
    bool own = false;
    bool genesis = false;
    // A number of its own for each label kept (from labelVersions_).
    unsigned long long version = 0;
    Label label{std::string(), std::string(), 0, 0, 0, 0, false};
    LabelMeasure measure;
  };
  // The actors of the latest state with their floors and tracks, made once
  // per state, so that a frame passes over those out of view without reading
  // them. `kept` ones are drawn wherever they stand (the player, and actors
  // whose place is not their track's).
  struct SceneActor {
    droid::JSONObject actor;
    std::shared_ptr<Track> track;
    int floor = 0;
    bool kept = false;
    // Another player of the entities, who carries a light.
    bool lit = false;
    // A row the catalogue has no drawing for (see refusedRows_).
    bool refused = false;
    // A magic wall, whose foot is its cell's.
    bool wall = false;
    // The row's drawing plane (actorPlane).
    int plane = 1;
    // The row's label as the first frame that drew it made it (kept while
    // the states bring the row unchanged); none before that frame.
    mutable std::shared_ptr<KeptLabel> label;
    // The row's "pet" object (optJSONObject), read once per row object.
    droid::JSONObject pet{nullptr};
    // What the frames read of the row, once `readDone`.
    mutable ActorRead read;
    mutable bool readDone = false;
    // Its place in the drawing order of the frame before (see actorOrder),
    // in the frame `orderedIn`.
    mutable std::uint32_t orderPlace = 0;
    mutable unsigned long long orderedIn = 0;
    // The row's reads, made on first use.
    ActorRead& reads() const {
      if (!readDone) {
        read = ActorRead::of(actor);
        readDone = true;
      }
      return read;
    }
  };
  // Each held on its own, so that the states move handles, not actors.
  std::vector<std::unique_ptr<SceneActor>> sceneActors_;
  // What the frames' passes over every scene actor read of it, in the
  // order of sceneActors_ and made with it at each state: its floor and
  // flags, and the box its track spans (the larger and the smaller of its
  // ends, as CellBounds::holds compares them) and where the track ends.
  struct SceneSpan {
    // The row's identity.
    const droid::JSONObject::Impl* row = nullptr;
    float highX = 0, lowX = 0, highY = 0, lowY = 0;
    float toX = 0, toY = 0;
    int floor = 0;
    // The scene actor's track (held by it), and whether it has a pet.
    Track* track = nullptr;
    bool kept = false;
    bool lit = false;
    bool refused = false;
    bool tracked = false;
    bool pet = false;
  };
  std::vector<SceneSpan> sceneSpans_;
  // The scene actors of the state before, found by their rows' identity
  // (open addressing; kept for its room): the place of each in the list,
  // from the rows of its spans (a span without a row is left out).
  class RowIndex {
   public:
    void assign(const std::vector<SceneSpan>& spans);
    // The place of the row's scene actor (the first of a repeated row); -1
    // for none.
    long find(const droid::JSONObject::Impl* row) const;

   private:
    std::vector<std::pair<const droid::JSONObject::Impl*, std::uint32_t>> slots_;
    size_t mask_ = 0;
  };
  // The scene actor of a row of the latest state, nullptr for none (the
  // index is made by the first lookup after a state).
  SceneActor* sceneOf(const droid::JSONObject::Impl* row);
  // The scene actors of a state's rows as the state before left them, found
  // where the rows before them were (rows keep their order), then a few
  // places around, then, past a run of misses, through rowIndex_: the
  // holder of the row's scene actor, nullptr for a row it had not; the
  // holder is empty once its scene actor was taken.
  struct PreviousRows {
    std::vector<std::unique_ptr<SceneActor>>* actors = nullptr;
    // Their spans, whose rows are what the search compares: a span whose
    // scene actor was taken has none.
    std::vector<SceneSpan>* spans = nullptr;
    RowIndex* index = nullptr;
    size_t cursor = 0;
    int misses = 0;
    bool indexed = false;
    std::unique_ptr<SceneActor>* find(const droid::JSONObject::Impl* row);
  };
  // Makes sceneSpans_ from sceneActors_, and one span.
  void spanScene();
  // The steps of updateTracks for a new state.
  size_t gatherRows(const droid::JSONObject& state, const droid::JSONObject& player,
                    PreviousRows& petsBefore);
  size_t readRows(PreviousRows& before,
                  std::unordered_map<const droid::JSONObject::Impl*, droid::JSONObject>& refused,
                  const droid::JSONObject& player, const std::string& self, bool sameSelf,
                  unsigned long long serial, size_t owners, bool& spanAgain);
  void dropUnseen(unsigned long long serial, size_t seen);
  void startEffects(const droid::JSONObject& state, long long now);
  static void span(const SceneActor& scene, SceneSpan& span);
  static void spanTrack(const Track& track, SceneSpan& span);
  // The identity of frameState_'s player row; null without one.
  const droid::JSONObject::Impl* framePlayerRow() const;
  // The position and the foot of an actor whose scene entry (null for
  // none) is known.
  PointF positionOf(const droid::JSONObject& actor, const SceneActor* scene, long long t);
  PointF footOf(const droid::JSONObject& actor, const SceneActor* scene, long long t);
  // The rows of the latest states whose kind or type has no drawing in the
  // catalogue, each held so that its identity stays its own: a frame passes
  // over them until a state brings the row changed. `refusalsToMark_` says
  // that some are not yet marked on their scene actors.
  std::unordered_map<const droid::JSONObject::Impl*, droid::JSONObject> refusedRows_;
  // The verdicts that refused a row so far (one per row version while the
  // frames pass over refused rows).
  unsigned long long rowsRefused_ = 0;
  // The definition of a creature's row; a row without one is refused
  // (kept in refusedRows_) before the failure goes on.
  droid::JSONObject drawnDefinition(const droid::JSONObject& actor);
  // The cells of the frame being drawn, with kCullMargin around them.
  struct CellBounds {
    float left = 0, right = 0, top = 0, bottom = 0;
    bool holds(const Track& track) const;
    bool holds(const SceneSpan& span) const;
  };
  CellBounds frameCells_;
  // Tiles around the view inside which an actor is drawn: its sprite, name
  // and bubble reach this far above its cell, and a player's light as far
  // around.
  static constexpr float kCullMargin = 5;
  // The most actors of a frame that are drawn: of a larger crowd in view
  // only those nearest the player, so that their bodies, their labels and
  // the passes after them fit the quad list; the log says so once per
  // attachment.
  static constexpr size_t kDrawnActors = 1500;
  // The squared distance to the player of each scene actor of the frame
  // (its index in sceneActors_), for choosing the nearest (kept for its
  // capacity).
  struct Nearness {
    float distance;
    std::uint32_t index;
  };
  // Keeps the kDrawnActors entries of `nearness_` nearest to the player, in
  // their order; `inView` is the number of scene actors in view, for the log.
  void keepNearest(size_t inView);
  // Whether `a` comes before `b` among the nearest: the smaller distance (one
  // that is not a number as the farthest), then the earlier in the list.
  static bool nearer(const Nearness& a, const Nearness& b);

  // The scene actors of a state by the tile where their tracks end, so that
  // a frame looks at those nearest the player first and stops once it holds
  // the kDrawnActors nearest of those in view, instead of passing over every
  // row in view (WorldViewCrowd.cpp). Made by the first frame after each
  // state, in storage kept from state to state. A span that the grid does
  // not place is looked at by every frame (`always`): one kept or without a
  // track, whose track ends at a place that is not a finite number, reaches
  // further than kCrowdReach from where it ends, or ends farther than
  // kCrowdWindow tiles from the player.
  struct CrowdGrid {
    // The state it was made for (stateSerial_; 0 for none).
    unsigned long long state = 0;
    // The tile of its first cell, and its cells across and down.
    long long left = 0, top = 0;
    long long columns = 0, rows = 0;
    // The spans (their places in sceneSpans_) of each cell, cell by cell:
    // those of cell c are members[start[c]] to members[start[c + 1]].
    std::vector<std::uint32_t> start, members, always;
    // A frame's count of the actors found by the ring of cells past which
    // no nearer one can stand (see cullCrowd).
    std::vector<std::uint32_t> byRing;
  };
  static constexpr float kCrowdReach = 2;
  static constexpr long long kCrowdWindow = 256;
  // Makes crowdGrid_ for the current spans, the player at `at`.
  void indexCrowd(PointF at);
  // Fills `nearness_` with the scene actors of the floor in frameCells_ (the
  // player and the kept ones among them) as the pass over every span would:
  // the kDrawnActors nearest to `at`, all when fewer, in their order.
  void cullCrowd(int floor, PointF at);
  // Whether the span is drawn on the floor of this frame (frameCells_).
  bool culledIn(const SceneSpan& span, int floor) const {
    return !span.refused && span.floor == floor && (span.kept || frameCells_.holds(span));
  }
  // Its squared distance to `at` among the nearest (0 for the kept).
  static float distanceTo(const SceneSpan& span, PointF at);
  // The scene actors of the floor in frameCells_, every span looked at.
  size_t countInView(int floor) const;

  // The other players' lights (WorldViewCrowd.cpp): each place where some of
  // their tracks have come to rest once, with the box around those tracks
  // that the view's cells are compared with; the tracks still on their way,
  // sampled each frame. Lights at one place give every point the same value
  // (a point takes the largest any light gives it), so a crowd standing a
  // dozen deep on its cells costs the frame its places, not its rows. Made
  // by the first frame after each state, in storage kept from state to state.
  struct CrowdLights {
    unsigned long long state = 0;
    // The latest frame time for which the places hold (a frame before it
    // makes them again).
    long long settled = 0;
    struct Place {
      float x = 0, y = 0;
      int floor = 0;
      // The box around its tracks' boxes, and its first track's span (the
      // others follow through `next`).
      float lowX = 0, highX = 0, lowY = 0, highY = 0;
      std::uint32_t first = 0;
    };
    std::vector<Place> places;
    // The next span of the same place, by span; kNone for the last.
    std::vector<std::uint32_t> next;
    // The lit spans still on their way, or sampled each frame.
    std::vector<std::uint32_t> moving;
    // The places by floor and place (open addressing: the place's number
    // plus one, 0 for a free slot).
    std::vector<std::uint32_t> slots;
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  };
  // The spans the last frame's cull looked at, and the tracks and places its
  // light pass looked at.
  size_t crowdLooked_ = 0, lightsLooked_ = 0;
  // Makes crowdLights_ for the current spans at `now`.
  void indexLights(long long now);
  // The span's track at rest at `now`, where it rests (what its sample
  // gives from then on); false while it is on its way.
  static bool restsAt(const SceneSpan& span, long long now, PointF& at);
  // Adds a lit span at rest at `at` to its place.
  void settleLight(std::uint32_t listed, PointF at);
  // Adds to dayCycle_ the light of every other player of the floor whose
  // track's box meets frameCells_, as the pass over every lit span would.
  void crowdLightsOf(int floor, long long now);
  // The character looks as textures, at most kLookTextures: a new look
  // replaces the one drawn least recently (never one of the frame being
  // rendered). The presenter's other live textures are left to tiles,
  // effects and labels.
  static constexpr size_t kLookTextures = 250;
  struct LookTexture {
    std::shared_ptr<Texture> texture;
    unsigned long long drawn = 0;
  };
  std::unordered_map<std::string, LookTexture> looks_;
  // The frames rendered so far (the clock of `looks_`).
  unsigned long long renderCount_ = 0;
  // The texture of the look whose key is `key`; none when every kept look
  // is in this frame already.
  std::shared_ptr<Texture> lookTexture(const CharacterLook& look, const std::string& key);
  // The same for a row's read, which keeps the entry it found.
  const std::shared_ptr<Texture>& lookTexture(ActorRead& read);
  // Unknown server values and skipped rows already logged (at most
  // kLoggedKinds), and whether the line past the bound was written.
  std::unordered_set<std::string> unknownLogged_;
  bool unknownCapped_ = false;
  // The row kinds without a drawing seen so far (at most kLoggedKinds).
  std::unordered_set<std::string> drawlessKinds_;
  // Whether a state's row is of a kind without a drawing (not the player's
  // own, not a structure of the guild war); the kind told once.
  bool drawless(const droid::JSONObject& actor, const std::string& kind,
                const droid::JSONObject& player);
  long long acceptTime_ = 0;

  std::atomic<bool> surfaceReady_{false};
  std::unordered_set<std::string> movementEvents_;
  std::unordered_set<long long> closedCells_;
  std::string navigationKey_;
  unsigned long long definitionCount_ = 0;
  unsigned long long visibleCount_ = 0;
  unsigned long long transitionCount_ = 0;
  long long lastClock_ = std::numeric_limits<long long>::min();
  // Tiles: the map's tile records in drawing order and their terrain key.
  // The tile passes (WorldViewTiles.cpp) own the rest of the tile state.
  std::vector<droid::JSONObject> terrainTiles_;
  droid::JSONObject pendingMap_{nullptr};
  std::unordered_map<long long, Sheet*> sheetIndex_;
  std::unordered_map<long long, TileArt> tileArts_;
  std::unordered_map<long long, long long> lastUv_;
  GateMotion gateMotion_;
  // The actor passes so far, and where the last one's labels went among
  // the spares: the label at index i of `spareFrom_` labels is the spare at
  // `spareBase_` + `spareFrom_` - 1 - i.
  unsigned long long labelFrames_ = 0;
  size_t spareBase_ = 0, spareFrom_ = 0;
  std::unordered_map<const droid::JSONObject::Impl*, RowReading> rowReadings_;
  std::string nameBuffer_;
  // Kept buffers of a frame's lookups: a pet's card, a definition's key.
  std::string petCard_;
  mutable std::string definitionKey_;
  std::vector<droid::Rect> coverRects_;
  std::vector<OrderKey> orderKeys_, spareKeys_;
  std::vector<droid::JSONObject> orderedActors_;
  // The scene actors of the rows in the order actorOrder left them (null
  // for a row of none), and of frameActors_ before the order.
  std::vector<const SceneActor*> orderedScenes_, frameScenes_;
  // The calls of actorOrder so far (plus one), and the keys of the last.
  unsigned long long orderSerial_ = 1;
  size_t orderedCount_ = 0;
  std::vector<std::uint32_t> orderPlaces_;
  RowIndex rowIndex_;
  // The scene actors of the latest state by their rows' identity, so that
  // a frame finds an actor's track without reading its id.
  RowIndex sceneIndex_;
  bool sceneIndexed_ = false;
  // The player row of frameState_, read once per frame (see framePlayerRow).
  droid::JSONObject framePlayer_{nullptr};
  droid::JSONObject framePlayerOf_{nullptr};
  // The states taken so far, the scene actors of the one before while a
  // new one is read, its actors and pets, and its player's id (all kept for
  // their room).
  unsigned long long stateSerial_ = 0;
  std::vector<std::unique_ptr<SceneActor>> previousActors_;
  std::vector<SceneSpan> previousSpans_;
  // A state's rows and their pets while it is read, where their handles are
  // held, and the pets read anew.
  std::vector<const droid::JSONObject*> stateActors_, statePets_;
  std::vector<droid::JSONObject> freshPets_;
  std::string previousSelf_;
  bool refusalsToMark_ = false;
  std::vector<Nearness> nearness_;
  CrowdGrid crowdGrid_;
  CrowdLights crowdLights_;
  // The sheet path of each catalogue sprite record drawn so far (the record
  // is held, so its identity stays its own).
  std::unordered_map<const droid::JSONObject::Impl*, std::pair<droid::JSONObject, std::string>>
      spriteUrls_;
  // Steps each time an entry of `looks_`, or every entry of `textures_`, may
  // have gone: a row's read that found one under an earlier count looks
  // again. Starts above 0, the count of a read that found nothing.
  unsigned long long looksEpoch_ = 1, texturesEpoch_ = 1;
  // Support-effect anchors of this frame by actor record.
  std::unordered_map<const droid::JSONObject::Impl*, PointF> supportAnchors_;
  std::mutex renderLock_;
  long long rateStart_ = 0;
  unsigned long long rateStartFrames_ = 0;
  std::atomic<unsigned long long> surfaceGeneration_{0};
  // The QA camera log, null unless enabled; each line goes out whole as the
  // frame writes it.
  std::FILE* cameraLog_ = nullptr;
  std::recursive_mutex sceneLock_;
  std::vector<float>* frameQuads_ = nullptr;
  long long drawGeneration_ = -1;

  // What the frames keep of themselves (WorldViewRecords.h): the texture
  // decodes, the actors' tracks, the effects seen, the scene's quad list.
  // The name renderer writes into the quad list; the tests read the records
  // through their probe.
  struct Records;
  // The name renderer and the combat visuals draw into the quad list.
  friend class NativeNameRenderer;
  friend class CombatVisuals;
  friend struct WorldViewProbe;
  std::unique_ptr<Records> records_;

  void render(long long now);
  void drawEffects(long long now);
  void drawEffect(const Fx& fx, long long now, float tile, float ox, float oy);
  void drawReadingMarkers(const droid::JSONObject& player);
  void writeCameraLog(long long now, PointF position);
  void readNavigation(const droid::JSONObject& map, const droid::JSONObject& player);
  void overflow();

  // --- Tile and light passes (WorldViewTiles.cpp) ---
  // Construction: the tilesets of the world document; returns the number
  // of animated tile definitions.
  unsigned long long loadSheets();
  // Builds the drawing-order tile list from a state's map.
  void buildTileList(const droid::JSONObject& map);
  // Draws the tiles under the actors and returns the split point.
  size_t groundTiles(long long now, int floor, const std::string& fadedLayer);
  // Draws the tiles from the split point on.
  void upperTiles(size_t split, long long now, const std::string& fadedLayer);
  // The day-cycle overlay.
  void daylight(const droid::JSONObject& state, const droid::JSONObject& player, PointF position,
                long long now);

  void publishCounters();

  // The surface generation in which the full quad list was last logged.
  long long overflowLogged_ = -1;
  // The surface generation in which a crowd past kDrawnActors was last logged.
  long long crowdLogged_ = -1;
  // What the next `quad` call is: a record of its own, or the partner of a
  // paired record that was written or dropped.
  enum class Partner { None, Due, Dropped };
  Partner partner_ = Partner::None;
  // The counters record published before the current one, reused when no
  // reader holds it any more, so that a steady frame allocates nothing.
  std::shared_ptr<const AnimationCounters> spareCounters_;
};

}  // namespace orvek