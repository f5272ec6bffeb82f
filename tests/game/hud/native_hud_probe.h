/*
 * Forwards to members of NativeHud, and to one flag of GuildHud, through static functions that
 * hold no state of their own. Most accessors return references, so a test both reads the live
 * member and can replace it, as the fixture does with the senders. The rest pass their arguments
 * straight to the HUD's own steps, letting a test run one step without a whole update.
 */
#pragma once
// NativeHud's private side for its tests: the one place a test reads the
// views the HUD builds and keeps, its caches, its seams and its own steps,
// so that a rename inside the HUD touches this file alone.

#include <cstdint>
#include <string>

#include "droid/data/json.h"
#include "droid/graphics/geometry.h"
#include "game/hud/GuildHud.h"
#include "game/hud/NativeHud.h"
#include "game/hud/NativeHudParts.h"
#include "game/hud/NativeHudTargetCard.h"

namespace orvek {

// Reaching private members takes a friend declaration in the class that owns them, which names
// this struct in namespace orvek; renaming or moving it breaks that access. The auto& returns
// follow each member's declared type, so a change of type needs no edit here, and a plain auto
// would hand back a copy whose changes never reach the HUD.
struct NativeHudProbe {
  // The HUD's own views.
  using DirectionPad = NativeHud::DirectionPad;
  using PadBadge = NativeHud::PadBadge;

  // Its views, caches and seams.
  static auto& targetOf(NativeHud& hud) { return hud.targetOf; }
  // A seam: assigning a callable to the returned reference replaces how the HUD sends an action.
  // The fixture puts its recorder here.
  static auto& sendAction(NativeHud& hud) { return hud.sendAction; }
  // The variant that also takes a runnable for success. It is replaced separately, so a test that
  // records only sendAction misses what goes through here.
  static auto& sendActionAfter(NativeHud& hud) { return hud.sendActionAfter; }
  static auto& pinLabel(NativeHud& hud) { return hud.pinLabel; }
  static auto& nameLabel(NativeHud& hud) { return hud.nameLabel; }
  static auto& levelLabel(NativeHud& hud) { return hud.levelLabel; }
  static auto& hpText(NativeHud& hud) { return hud.hpText; }
  static auto& mpText(NativeHud& hud) { return hud.mpText; }
  static auto& bonusPill(NativeHud& hud) { return hud.bonusPill; }
  static auto& diamondsPill(NativeHud& hud) { return hud.diamondsPill; }
  static auto& pingPill(NativeHud& hud) { return hud.pingPill; }
  static auto& fpsPill(NativeHud& hud) { return hud.fpsPill; }
  // Needs no HUD, only the pill to write on. The default for regrow is spelled out here, so calls
  // through the probe use this value whatever NativeHud declares.
  static void showReading(droid::TextView& pill, const std::string& text, bool regrow = false) {
    NativeHud::showReading(pill, text, regrow);
  }
  static auto& hpMeter(NativeHud& hud) { return hud.hpMeter; }
  static auto& xpMeter(NativeHud& hud) { return hud.xpMeter; }
  static auto& chatBadge(NativeHud& hud) { return hud.chatBadge; }
  static auto& partyMark(NativeHud& hud) { return hud.partyMark; }
  static auto& mailMark(NativeHud& hud) { return hud.mailMark; }
  static auto& pillRow(NativeHud& hud) { return hud.pillRow; }
  static auto& minimap(NativeHud& hud) { return hud.minimap; }
  static auto& statusRow(NativeHud& hud) { return hud.statusRow; }
  // The overload for a const HUD; the result is const too, so a helper that only inspects the row
  // can take its HUD by const reference.
  static const auto& statusRow(const NativeHud& hud) { return hud.statusRow; }
  static auto& targetCard(NativeHud& hud) { return hud.targetCard; }
  static auto& bossBar(NativeHud& hud) { return hud.bossBar; }
  static auto& targetHeld(NativeHud& hud) { return hud.targetHeld; }
  static auto& partyList(NativeHud& hud) { return hud.partyList; }
  static auto& guildHud(NativeHud& hud) { return hud.guildHud; }
  // Whether the war overlay's big map may come from its kept board.
  static bool& boardKept(GuildHud& g) { return g.boardKept_; }
  static auto& mountSoon(NativeHud& hud) { return hud.mountSoon; }
  static auto& shortcutButtons(NativeHud& hud) { return hud.shortcutButtons; }
  static auto& minimapHidden(NativeHud& hud) { return hud.minimapHidden; }
  static auto& shortcutsHidden(NativeHud& hud) { return hud.shortcutsHidden; }
  static auto& bagButton(NativeHud& hud) { return hud.bagButton; }
  static auto& followToggle(NativeHud& hud) { return hud.followToggle; }
  static auto& pvpToggle(NativeHud& hud) { return hud.pvpToggle; }
  static auto& shortcutsToggle(NativeHud& hud) { return hud.shortcutsToggle; }
  static auto& mapToggle(NativeHud& hud) { return hud.mapToggle; }
  static auto& wifiIcon(NativeHud& hud) { return hud.wifiIcon; }
  static auto& attackButton(NativeHud& hud) { return hud.attackButton; }
  static auto& lootButton(NativeHud& hud) { return hud.lootButton; }
  static auto& guildButton(NativeHud& hud) { return hud.guildButton; }
  static auto& cancelMode(NativeHud& hud) { return hud.cancelMode; }
  static auto& profileFrame(NativeHud& hud) { return hud.profileFrame; }
  static auto& mailButton(NativeHud& hud) { return hud.mailButton; }
  static auto& partyButton(NativeHud& hud) { return hud.partyButton; }
  static auto& menuButton(NativeHud& hud) { return hud.menuButton; }
  static auto& chatButton(NativeHud& hud) { return hud.chatButton; }
  static auto& pad(NativeHud& hud) { return hud.pad; }
  // Returned by reference like the rest, so a test can compare it before and after a step.
  static auto& faceBuilds(NativeHud& hud) { return hud.faceBuilds; }
  static auto& slots(NativeHud& hud) { return hud.slots; }
  static auto& hotbarFrame(NativeHud& hud) { return hud.hotbarFrame; }
  static auto& keyLabels(NativeHud& hud) { return hud.keyLabels; }
  static auto& floatingFrames(NativeHud& hud) { return hud.floatingFrames; }
  static auto& floatingPrefixes(NativeHud& hud) { return hud.floatingPrefixes; }
  static auto& spells(NativeHud& hud) { return hud.spells; }
  static auto& supportLabels(NativeHud& hud) { return hud.supportLabels; }
  static auto& supports(NativeHud& hud) { return hud.supports; }
  static auto& godFace(NativeHud& hud) { return hud.godFace; }
  static auto& keyBadgeViews(NativeHud& hud) { return hud.keyBadgeViews; }
  static auto& controllerPresent(NativeHud& hud) { return hud.controllerPresent; }
  static auto& padBadgeTokens(NativeHud& hud) { return hud.padBadgeTokens; }
  static auto& padBadgeViews(NativeHud& hud) { return hud.padBadgeViews; }

  // Its own steps.
  static void placeKeyBadges(NativeHud& hud) { hud.placeKeyBadges(); }
  // Runs just this step on the HUD as it stands; no snapshot is passed in.
  static void refreshCooldowns(NativeHud& hud) { hud.refreshCooldowns(); }
  // The count is given directly, so a test needs no snapshot that carries invitations.
  static void setPartyInvites(NativeHud& hud, int count) { hud.setPartyInvites(count); }
  static void refreshMinimapShortcuts(NativeHud& hud) { hud.refreshMinimapShortcuts(); }
  // Takes the snapshot as an argument, so the status can be refreshed from one that differs from
  // the activity's, which stays as it was.
  static void refreshStatus(NativeHud& hud, const droid::JSONObject& snapshot) {
    hud.refreshStatus(snapshot);
  }
  static float targetBottom(NativeHud& hud) { return hud.targetBottom(); }
  // The time is a parameter, so a test drives the clock itself and can step over an interval
  // without waiting.
  static void updateFps(NativeHud& hud, int64_t now) { hud.updateFps(now); }
  // Static, so the rate can be checked from plain numbers, with no HUD and no clock. The order is
  // frames first, then milliseconds; both are int64_t, so the compiler won't notice a swap.
  static int framesPerSecond(int64_t frames, int64_t ms) {
    return NativeHud::framesPerSecond(frames, ms);
  }
  // A static member of NativeHud, shared by all HUDs in the process rather than belonging to one,
  // hence no HUD argument.
  static auto& keyBadges() { return NativeHud::keyBadges; }
  static std::string roundTrip(double rtt) { return NativeHud::roundTrip(rtt); }
  // Depends only on the two sizes passed in, width before height, so it can be tested without
  // loading a picture.
  static droid::Rect supportSource(int width, int height) {
    return NativeHud::supportSource(width, height);
  }
};

}  // namespace orvek
