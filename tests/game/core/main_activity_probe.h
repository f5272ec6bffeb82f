/*
 * Gives tests named static access to MainActivity members, so a fixture can inspect or set a
 * field, or run one internal step, without going through the activity's public calls. Field
 * accessors hand back a reference into the activity passed in, while helpers forward their
 * arguments to the member of the same name and hand back its result. The probe holds no state,
 * takes no lock and does not run the looper, so a test brings the activity to the moment it wants
 * first. ContentWorldTest, for example, sets the document and snapshot and only then calls
 * buildGame.
 */
#pragma once
// The activity's private side (MainActivity.h), for its tests: the one place
// a test reads or sets the activity's own fields and calls the helpers of
// game/core. A field reads as a reference (`MainActivityProbe::hud(*activity)`),
// a helper takes the activity first (`MainActivityProbe::handOut(*activity, s, m,
// 0, 0)`).

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "game/core/MainActivity.h"

namespace orvek {

// Access to a non-public member is checked here, where it is named, and not in the test that uses
// the result, so MainActivity has to grant access to this one struct and not to each test.
// Renaming a field there breaks the build of every file that includes this header until its
// accessor is changed too.
struct MainActivityProbe {
  using TickFigures = MainActivity::TickFigures;
  using InteractionRoute = MainActivity::InteractionRoute;
  // Repeated as a constant expression, so a test can use it in a static_assert or as an array
  // size, and it follows the activity's value without a second number to maintain.
  static constexpr std::size_t kStateRowBytes = MainActivity::kStateRowBytes;
  // Needs no activity. The vector comes back by value, so a test may sort or trim it without
  // changing what the activity uses.
  static std::vector<std::string> handOutSteps() { return MainActivity::handOutSteps(); }

  // Fields.
  static auto& originTitleFailures(MainActivity& a) { return a.originTitleFailures_; }
  // The return type `auto&` is deduced from the field and never copies. Writing `auto& end =
  // connectionEnd(a)` at the call keeps the link to the activity; `auto end = connectionEnd(a)`
  // makes a separate object, and assigning to that leaves the activity as it was. A reference must
  // not outlive the activity, which ActivityTest::release() lets go of.
  static auto& connectionEnd(MainActivity& a) { return a.connectionEnd_; }
  static auto& trainingFailures(MainActivity& a) { return a.trainingFailures_; }
  // This is the field itself, so it can be assigned, whereas the fixtures read through the
  // activity's own worldView() call.
  static auto& worldView(MainActivity& a) { return a.worldView_; }
  static auto& updateStatus(MainActivity& a) { return a.updateStatus_; }
  // ActivityTest::checkAnswered() polls this: an empty pointer, or a progress that is no longer
  // indeterminate, counts as answered. It can do so from a const method because a const shared_ptr
  // still yields a non-const activity.
  static auto& updateProgress(MainActivity& a) { return a.updateProgress_; }
  static auto& loginUi(MainActivity& a) { return a.loginUi_; }
  static auto& lastHudUpdate(MainActivity& a) { return a.lastHudUpdate_; }
  static auto& hud(MainActivity& a) { return a.hud_; }
  static auto& hudView(MainActivity& a) { return a.hudView_; }
  static auto& chatDraft(MainActivity& a) { return a.chatDraft_; }
  static auto& chatDraftOwner(MainActivity& a) { return a.chatDraftOwner_; }
  static auto& reflowKey(MainActivity& a) { return a.reflowKey_; }
  static auto& tick(MainActivity& a) { return a.tick_; }
  static auto& tickFolder(MainActivity& a) { return a.tickFolder_; }
  static auto& stateTaker(MainActivity& a) { return a.stateTaker_; }
  static auto& resumed(MainActivity& a) { return a.resumed_; }
  static auto& rankingSection(MainActivity& a) { return a.rankingSection_; }
  // Assigning here changes this field alone. A test that sets up a state by hand has to set
  // takenOrder and eventsPrimed itself if it needs them to match.
  static auto& takenEvents(MainActivity& a) { return a.takenEvents_; }
  static auto& takenOrder(MainActivity& a) { return a.takenOrder_; }
  static auto& eventsPrimed(MainActivity& a) { return a.eventsPrimed_; }
  static auto& chatUnread(MainActivity& a) { return a.chatUnread_; }
  static auto& partyInvitations(MainActivity& a) { return a.partyInvitations_; }
  static auto& community(MainActivity& a) { return a.community_; }
  static auto& feedback(MainActivity& a) { return a.feedback_; }
  static auto& hunts(MainActivity& a) { return a.hunts_; }
  static auto& tutorialGuide(MainActivity& a) { return a.tutorialGuide_; }
  static auto& genesis(MainActivity& a) { return a.genesis_; }
  static auto& shops(MainActivity& a) { return a.shops_; }
  static auto& realmShop(MainActivity& a) { return a.realmShop_; }
  static auto& shownFeedback(MainActivity& a) { return a.shownFeedback_; }
  static auto& feedbackUntil(MainActivity& a) { return a.feedbackUntil_; }
  static auto& feedbackPosted(MainActivity& a) { return a.feedbackPosted_; }
  static auto& nextFeedbackRunnable(MainActivity& a) { return a.nextFeedbackRunnable_; }
  static auto& feedbackRunnable(MainActivity& a) { return a.feedbackRunnable_; }
  static auto& notifier(MainActivity& a) { return a.notifier_; }

  // Helpers.
  template <class... A>
  static decltype(auto) launchUpdate(MainActivity& a, A&&... args) {
    // The pattern of all helpers below: `A&&...` with std::forward keeps each argument an lvalue
    // or rvalue as the test wrote it, so a move-only argument needs std::move at the call.
    // Arguments left out take the member's defaults, if it has any. `decltype(auto)` returns a
    // reference where the member returns one; plain `auto` would copy.
    return a.launchUpdate(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) updateDownloadProgress(MainActivity& a, A&&... args) {
    return a.updateDownloadProgress(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) updateError(MainActivity& a, A&&... args) {
    return a.updateError(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) accountUI(MainActivity& a, A&&... args) {
    return a.accountUI(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) sharedActivity(MainActivity& a, A&&... args) {
    return a.sharedActivity(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) sheetWords(MainActivity& a, A&&... args) {
    return a.sheetWords(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) attributeLabel(MainActivity& a, A&&... args) {
    return a.attributeLabel(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) overHud(MainActivity& a, A&&... args) {
    return a.overHud(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) offerFeedback(MainActivity& a, A&&... args) {
    return a.offerFeedback(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) showNotice(MainActivity& a, A&&... args) {
    return a.showNotice(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) showNextFeedback(MainActivity& a, A&&... args) {
    return a.showNextFeedback(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) buildGame(MainActivity& a, A&&... args) {
    // ContentWorldTest asserts on the result, so it has to stay testable as a bool.
    return a.buildGame(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) handOut(MainActivity& a, A&&... args) {
    // In `handOut(*activity, s, m, 0, 0)` s and m pass as lvalues and each 0 as an int. A literal
    // 0 therefore no longer converts to a null pointer, and a bare `{}` cannot be deduced: pass
    // nullptr or a named type.
    return a.handOut(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) releases(MainActivity& a, A&&... args) {
    return a.releases(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) refreshTraining(MainActivity& a, A&&... args) {
    return a.refreshTraining(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) deathDue(MainActivity& a, A&&... args) {
    return a.deathDue(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) feature(MainActivity& a, A&&... args) {
    return a.feature(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) interactionRoute(MainActivity& a, A&&... args) {
    return a.interactionRoute(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) deliverState(MainActivity& a, A&&... args) {
    // Runs on the calling thread, at once. InWorldTest::deliver() goes through activity->message()
    // and then advances twice for posted work; after a direct call the test has to do that itself.
    return a.deliverState(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) runSteps(MainActivity& a, A&&... args) {
    return a.runSteps(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) releaseMovement(MainActivity& a, A&&... args) {
    return a.releaseMovement(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) actionError(MainActivity& a, A&&... args) {
    return a.actionError(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) runReply(MainActivity& a, A&&... args) {
    return a.runReply(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) acceptEvents(MainActivity& a, A&&... args) {
    return a.acceptEvents(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) acceptEvent(MainActivity& a, A&&... args) {
    return a.acceptEvent(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) eventText(MainActivity& a, A&&... args) {
    return a.eventText(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) eventLine(MainActivity& a, A&&... args) {
    return a.eventLine(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) eventsPage(MainActivity& a, A&&... args) {
    return a.eventsPage(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) eventRow(MainActivity& a, A&&... args) {
    return a.eventRow(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) connectionChanged(MainActivity& a, A&&... args) {
    return a.connectionChanged(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) watchHud(MainActivity& a, A&&... args) {
    return a.watchHud(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) buildHud(MainActivity& a, A&&... args) {
    return a.buildHud(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) portrait(MainActivity& a, A&&... args) {
    return a.portrait(std::forward<A>(args)...);
  }
  template <class... A>
  static decltype(auto) actorPortrait(MainActivity& a, A&&... args) {
    return a.actorPortrait(std::forward<A>(args)...);
  }
  // Differs from the type alias TickFigures only in its first letter: this one calls the member
  // function.
  template <class... A>
  static decltype(auto) tickFigures(MainActivity& a, A&&... args) {
    return a.tickFigures(std::forward<A>(args)...);
  }
};

}  // namespace orvek
