/*
 * Gives tests and benchmarks a way past the private section of WorldView: aliases name its nested
 * types, constants repeat its values, accessors return references to its members and wrappers hand
 * their arguments to its functions. The probe keeps no state, so a write through an accessor is
 * what the view reads next, and a held reference shows what later frames do to the member.
 * Functions reached as WorldView:: are static and take no view, the others take it first. A test
 * draws a frame, reads or changes the view through the probe, then draws again, as WorldTest does
 * with textureNow and kFloats.
 */
#pragma once
// The world view's private side (WorldView.h, WorldViewRecords.h), for its
// tests and benchmarks: the one place they read the view's caches and
// records, and call the helpers of game/world. A field reads as a reference
// (`WorldViewProbe::labels(*view)`), a helper takes the view first
// (`WorldViewProbe::quad(*view, texture, ...)`), a record type or constant is
// named through the probe (`WorldViewProbe::Label`, `WorldViewProbe::kFloats`).

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "game/world/WorldView.h"
#include "game/world/WorldViewRecords.h"

namespace orvek {

// Has only aliases and static members, so it is used by name and needs no object. Access to the
// private names is checked here, inside the probe, and not at the caller: a test can keep a
// returned private record in an auto variable. That access is granted to this struct by name, so
// renaming it or moving it out of the namespace would break the build.
struct WorldViewProbe {
  // Records.
  using ActorRead = WorldView::ActorRead;
  using CellBounds = WorldView::CellBounds;
  using KeptLabel = WorldView::KeptLabel;
  using Label = WorldView::Label;
  using LabelMeasure = WorldView::LabelMeasure;
  using Nearness = WorldView::Nearness;
  using OrderKey = WorldView::OrderKey;
  using PointF = WorldView::PointF;
  using SceneActor = WorldView::SceneActor;
  using SceneSpan = WorldView::SceneSpan;
  using TileArt = WorldView::TileArt;
  using TileDraw = WorldView::TileDraw;
  using Texture = WorldView::Texture;
  using Track = WorldView::Track;

  // Constants.
  static constexpr auto kDrawnActors = WorldView::kDrawnActors;
  // With auto each constant here is a value of its own, fixed at compile time: a change in
  // WorldView reaches the tests with the next build and no edit here.
  static constexpr auto kEffects = WorldView::kEffects;
  // The number of floats that make up one record. WorldTest::records() divides the size of the
  // host's list by it, so a list of 3 * kFloats floats counts as three records.
  static constexpr auto kFloats = WorldView::kFloats;
  static constexpr auto kKeptSpareLabels = WorldView::kKeptSpareLabels;
  static constexpr auto kLoggedKinds = WorldView::kLoggedKinds;
  static constexpr auto kLookTextures = WorldView::kLookTextures;
  static constexpr auto kPairFlag = WorldView::kPairFlag;
  static constexpr auto kQuadRecords = WorldView::kQuadRecords;
  // A content path, not a texture: WorldTest::configure puts the fixture file of this name into
  // the store before the view exists.
  static constexpr auto kReadingMarker = WorldView::kReadingMarker;
  static constexpr auto kRotateFlag = WorldView::kRotateFlag;
  static constexpr auto kSeenEffects = WorldView::kSeenEffects;
  static constexpr auto kTintFlag = WorldView::kTintFlag;

  // What the frames keep of themselves (WorldViewRecords.h).
  static std::shared_ptr<WorldView::TextureDecodes>& decodes(WorldView& view) {
    // Hands out the shared pointer itself and not what it points to, so a test can also replace or
    // reset it. records_ is followed without a check, here and in the accessors below: the view
    // must hold its records at the time of the call.
    return view.records_->decodes;
  }
  // The values are shared pointers: a track copied out of the map stays alive after the map drops
  // it, while the reference to the map lasts only as long as the records.
  static std::unordered_map<std::string, std::shared_ptr<WorldView::Track>>& tracks(
      WorldView& view) {
    return view.records_->tracks;
  }
  // Look entries up with find or count when checking that one is absent, because operator[] on the
  // returned map would insert the key with a time of 0.
  static std::unordered_map<std::string, long long>& itemShown(WorldView& view) {
    return view.records_->itemShown;
  }
  static std::unordered_set<std::string>& seenEffects(WorldView& view) {
    return view.records_->seenEffects;
  }
  // This is the live vector, so pointers and references to its elements end when it grows. Copy it
  // first to compare one frame with the next.
  static std::vector<float>& quads(WorldView& view) { return view.records_->quads; }
  // A counter separate from the size of quads(). A test that clears or fills the vector by hand
  // changes only the vector, and has to set this one itself if both must agree.
  static int& quadCount(WorldView& view) { return view.records_->quadCount; }

  // Fields.
  static WorldView*& current() { return WorldView::current_; }
  // The accessors from here on return auto& and not auto: plain auto would copy the member, so
  // writes would be lost and a member that cannot be copied would not compile. The reference must
  // not outlive the view.
  static auto& acceptTime(WorldView& view) { return view.acceptTime_; }
  static auto& backend(WorldView& view) { return view.backend_; }
  static auto& characterArt(WorldView& view) { return view.characterArt_; }
  static auto& characterHeight(WorldView& view) { return view.characterHeight_; }
  static auto& combatVisuals(WorldView& view) { return view.combatVisuals_; }
  // Keeps the member's trailing underscore in its own name, unlike the accessors around it, so
  // callers write covered_(view).
  static auto& covered_(WorldView& view) { return view.covered_; }
  static auto& crowdLooked(WorldView& view) { return view.crowdLooked_; }
  static auto& dayCycle(WorldView& view) { return view.dayCycle_; }
  static auto& decoder(WorldView& view) { return view.decoder_; }
  static auto& definitions(WorldView& view) { return view.definitions_; }
  static auto& drawlessKinds(WorldView& view) { return view.drawlessKinds_; }
  static auto& effects(WorldView& view) { return view.effects_; }
  static auto& frameActors(WorldView& view) { return view.frameActors_; }
  static auto& frameCells(WorldView& view) { return view.frameCells_; }
  static auto& frameState(WorldView& view) { return view.frameState_; }
  static auto& labelVersions(WorldView& view) { return view.labelVersions_; }
  static auto& labels(WorldView& view) { return view.labels_; }
  // lastState_ and latestState_ are two members, each with its own accessor. Check which one a
  // test means, since mixing them up may still compile.
  static auto& lastState(WorldView& view) { return view.lastState_; }
  static auto& latestState(WorldView& view) { return view.latestState_; }
  static auto& lightsLooked(WorldView& view) { return view.lightsLooked_; }
  static auto& looks(WorldView& view) { return view.looks_; }
  static auto& motion(WorldView& view) { return view.motion_; }
  static auto& nameRenderer(WorldView& view) { return view.nameRenderer_; }
  static auto& navigationCells(WorldView& view) { return view.navigationCells_; }
  static auto& navigationFloor(WorldView& view) { return view.navigationFloor_; }
  static auto& playerFrame(WorldView& view) { return view.playerFrame_; }
  // Not the same member as rowsRefused_, two lines below.
  static auto& refusedRows(WorldView& view) { return view.refusedRows_; }
  static auto& renderCount(WorldView& view) { return view.renderCount_; }
  static auto& rowsRefused(WorldView& view) { return view.rowsRefused_; }
  static auto& sceneActors(WorldView& view) { return view.sceneActors_; }
  static auto& sceneSpans(WorldView& view) { return view.sceneSpans_; }
  static auto& spareLabels(WorldView& view) { return view.spareLabels_; }
  static auto& speech(WorldView& view) { return view.speech_; }
  // Reads the cache as it stands and starts no loading. To have the view fetch a sheet, go through
  // texture, textureNow or prefetch below.
  static auto& textures(WorldView& view) { return view.textures_; }
  static auto& tileDraws(WorldView& view) { return view.tileDraws_; }
  static auto& unknownCapped(WorldView& view) { return view.unknownCapped_; }
  static auto& unknownLogged(WorldView& view) { return view.unknownLogged_; }

  // Helpers.
  template <class... A>
  static decltype(auto) actorPlane(A&&... args) {
    // Perfect forwarding keeps lvalues as lvalues and temporaries as temporaries, and
    // decltype(auto) returns just what the function returns, a reference included. Overloads and
    // default arguments still work, since the call is resolved here. A bare braced list cannot be
    // deduced for the pack, so write the type out, as in PointF{...}.
    return WorldView::actorPlane(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) actorsWithPets(A&&... args) {
    return WorldView::actorsWithPets(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) cameraOrigin(A&&... args) {
    return WorldView::cameraOrigin(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) cell(A&&... args) {
    return WorldView::cell(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) corpse(A&&... args) {
    return WorldView::corpse(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) direction(A&&... args) {
    return WorldView::direction(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) frameAt(A&&... args) {
    return WorldView::frameAt(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) frameNanos(A&&... args) {
    return WorldView::frameNanos(std::forward<A>(args)...);
  }
  // The parameter types are fixed instead of deduced, so this one can be passed by name as a
  // comparison to a standard algorithm, which a function template with a pack cannot.
  static bool nearer(const Nearness& a, const Nearness& b) { return WorldView::nearer(a, b); }
  template <class... A>
  static decltype(auto) orderKeysSorted(A&&... args) {
    return WorldView::orderKeysSorted(std::forward<A>(args)...);
  }
  // Called without a view: unless one is among the arguments, it can reach a view only through
  // shared state such as current_.
  template <class... A>
  static decltype(auto) publish(A&&... args) {
    return WorldView::publish(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) rank(A&&... args) {
    return WorldView::rank(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) sessionFps(A&&... args) {
    return WorldView::sessionFps(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) splitPoint(A&&... args) {
    return WorldView::splitPoint(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) sprite(A&&... args) {
    return WorldView::sprite(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) upload(A&&... args) {
    return WorldView::upload(std::forward<A>(args)...);
  }
  // The functions from here on run on an object. The view is a parameter apart from the pack and
  // is a non-const reference, so neither a const view nor a temporary can be passed.
  template <class... A>
  static decltype(auto) actorFoot(WorldView& view, A&&... args) {
    return view.actorFoot(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) actorFrame(WorldView& view, A&&... args) {
    return view.actorFrame(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) actorMoveDuration(WorldView& view, A&&... args) {
    return view.actorMoveDuration(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) actorOrder(WorldView& view, A&&... args) {
    return view.actorOrder(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) animationState(WorldView& view, A&&... args) {
    return view.animationState(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) copyLabel(WorldView& view, A&&... args) {
    return view.copyLabel(std::forward<A>(args)...);
  }
  // An ordinary member call and not the destructor: a view held by a shared_ptr, as in WorldTest,
  // is still released by that pointer.
  template <class... A>
  static decltype(auto) destroy(WorldView& view, A&&... args) {
    return view.destroy(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) displayNames(WorldView& view, A&&... args) {
    return view.displayNames(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) drawSpriteFrame(WorldView& view, A&&... args) {
    return view.drawSpriteFrame(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) frameTexture(WorldView& view, A&&... args) {
    return view.frameTexture(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) label(WorldView& view, A&&... args) {
    return view.label(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) newLabel(WorldView& view, A&&... args) {
    return view.newLabel(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) position(WorldView& view, A&&... args) {
    return view.position(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) prefetch(WorldView& view, A&&... args) {
    return view.prefetch(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) quad(WorldView& view, A&&... args) {
    return view.quad(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) receiveActor(WorldView& view, A&&... args) {
    return view.receiveActor(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) spareTheLabels(WorldView& view, A&&... args) {
    return view.spareTheLabels(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) surfaceCreated(WorldView& view, A&&... args) {
    return view.surfaceCreated(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) supportEffectPosition(WorldView& view, A&&... args) {
    return view.supportEffectPosition(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) targetFrames(WorldView& view, A&&... args) {
    return view.targetFrames(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) texture(WorldView& view, A&&... args) {
    return view.texture(std::forward<A>(args)...);
  }
  // WorldTest::settle calls this for a path that an earlier frame has queued. Over the canonical
  // state the first frame draws only the two players (kPlayers); once the creatures' sheets are
  // settled, a later frame has all five actors (kActors).
  template <class... A>
  static decltype(auto) textureNow(WorldView& view, A&&... args) {
    return view.textureNow(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) tileLight(WorldView& view, A&&... args) {
    return view.tileLight(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) updateTracks(WorldView& view, A&&... args) {
    return view.updateTracks(std::forward<A>(args)...);
  }
  // The pack may be empty, so a call with the view alone forwards no arguments. A new wrapper for
  // a member function follows this form, one for a static function the WorldView:: form further
  // up.
  template <class... A>
  static decltype(auto) whiteTexture(WorldView& view, A&&... args) {
    return view.whiteTexture(std::forward<A>(args)...);
  }
};

}  // namespace orvek
