/*
 * Collects a support report and keeps the settings block in step with its progress. One State per
 * activity links the two: section binds the newest views to it, send moves its phase to 1, finish
 * moves it to 2 or 3, and show repaints the views if they are still attached. The live sections
 * are read on the UI thread, because they come from the activity and its world view; storage and
 * memory are read on the loader, which posts the outcome back to the looper. The running task
 * shares the State, so a block built during a send shows that send's outcome.
 */
#include "game/windows/SupportReport.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>

#include "droid/content/context.h"
#include "droid/content/looper.h"
#include "droid/lang/datetime.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "droid/view/buttons.h"
#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/diag/Diagnostics.h"
#include "game/diag/StoredSetting.h"
#include "game/input/CommandContext.h"
#include "game/net/Api.h"
#include "game/net/BuildInfo.h"
#include "game/net/GameSocket.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeFit.h"
#include "game/ui/NativeGameplayWindows.h"
#include "game/world/WorldView.h"

namespace orvek {

namespace {

using Windows = NativeGameplayWindows;
using Linear = droid::LinearLayout::LayoutParams;

using droid::LayoutParams;
// Android's view visibility values; a GONE view also gives up its space in the row.
constexpr int GONE = 8;
constexpr int VISIBLE = 0;

// A field of /proc/self/status in KiB ("VmRSS", "RssAnon"); 0 when absent.
long long statusKiB(const std::string& field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    // The colon is part of the match, so a field whose name merely starts the same way is passed
    // over. For "VmRSS:   5120 kB" the scan skips the blanks, reads 5120 and stops before the
    // unit.
    if (line.compare(0, field.size() + 1, field + ":") != 0) continue;
    long long value = 0;
    if (std::sscanf(line.c_str() + field.size() + 1, "%lld", &value) == 1 && value > 0) {
      return value;
    }
    // The field was found but holds no positive number, so the remaining lines are not searched.
    return 0;
  }
  return 0;
}

}  // namespace

std::map<CommandContext*, SupportReport::Entry> SupportReport::STATES;

std::shared_ptr<SupportReport::State> SupportReport::state(CommandContext* activity) {
  Entry& entry = STATES[activity];
  // A stale entry gets a new State instead of a reset one: a send still running for the earlier
  // activity may hold the old State, and would otherwise write its outcome into this activity's
  // block.
  if (!entry.state || entry.owner.lock().get() != activity) {
    entry.owner = activity->sharedCommandContext();
    entry.state = std::make_shared<State>();
  }
  return entry.state;
}

void SupportReport::forget(CommandContext* activity) { STATES.erase(activity); }

// Reads the activity and its world view directly, so it belongs on the UI thread. send calls it
// before anything is queued, and a throw from here becomes a failed send.
droid::JSONObject SupportReport::now(CommandContext* activity) {
  WorldView* world = activity->scene();
  if (!world) throw droid::IllegalStateException("Diagnostic report without the world view");
  const std::shared_ptr<GameSocket> socket = activity->state().socket;
  const float refresh = activity->getSystemService<droid::WindowManagerService>()->getRefreshRate();
  const int vulkan = Diagnostics::deviceVulkanVersion();
  const int gl = Diagnostics::deviceGlVersion();

  // Stays -1 without a socket or before its first message, which keeps "nothing received" apart
  // from 0 ms. A message 2500000000 ns old gives 2500.
  long long sinceMessage = -1;
  if (socket && socket->lastReceiveNanos() > 0) {
    sinceMessage = (droid::System::nanoTime() - socket->lastReceiveNanos()) / 1000000;
  }
  const droid::JSONObject network = Diagnostics::network(
      socket != nullptr, socket && socket->isRunning(), socket && socket->isReady(),
      socket ? socket->latencyMillis() : std::nan(""), sinceMessage);
  const long long presented = static_cast<long long>(world->framesPublished.load());
  // Remains a null object when the activity has no diagnostics; the rest of the report is still
  // built.
  droid::JSONObject frames(nullptr);
  if (activity->diagnostics) {
    frames = activity->diagnostics->recent(droid::SystemClock::uptimeMillis(), refresh, presented,
                                           world->measuredRate);
  }
  const droid::JSONObject render = Diagnostics::render(
      world->apiName, world->deviceName, vulkan, gl, world->getRight() - world->getLeft(),
      world->getBottom() - world->getTop(), activity->state().cameraStep, world->fps.load(),
      refresh);
  const droid::JSONObject device =
      Diagnostics::device(droid::Build::MANUFACTURER, droid::Build::MODEL,
                          droid::Build::VERSION::RELEASE, droid::Build::VERSION::SDK_INT, "x86_64");
  return orvek::Json::obj("version", BuildInfo::VERSION, "device", device, "render", render,
                          "frames", frames, "network", network);
}

// Needs no activity, which lets the loader thread call it. VmRSS is passed on in KiB while RssAnon
// is turned into bytes, so 2048 KiB becomes 2097152; a field that is absent counts as 0.
droid::JSONObject SupportReport::memory(const droid::ActivityManager& activities) {
  droid::ActivityManager::MemoryInfo info;
  activities.getMemoryInfo(info);
  return Diagnostics::memory(info.totalMem, info.availMem, 0, info.lowMemory, statusKiB("VmRSS"), 0,
                             0, 0, statusKiB("RssAnon") * 1024);
}

void SupportReport::send(CommandContext* activity) {
  const std::shared_ptr<State> report = state(activity);
  // A second press during a send is dropped. The phase is read and written on the UI thread only,
  // so no lock is needed.
  if (report->phase == 1) return;
  droid::JSONObject live(nullptr);
  try {
    // Taken before the phase changes: without a world view the state goes straight to failed, and
    // no task is queued.
    live = now(activity);
  } catch (...) {
    finish(activity, report, droid::JSONObject(), std::current_exception());
    return;
  }
  // The previous outcome is cleared before the repaint, which also disables the button until
  // finish runs.
  report->phase = 1;
  report->error = nullptr;
  report->reference.clear();
  show(activity, report);

  // The task keeps no pointer to the activity that it could use after its
  // end: copies of the folders, the services it calls, and the activity
  // held weakly for the outcome on the UI thread.
  const std::weak_ptr<CommandContext> owner = activity->sharedCommandContext();
  const std::shared_ptr<Diagnostics> diagnostics = activity->diagnostics;
  const std::shared_ptr<Api> api = activity->api;
  const droid::File files = activity->getFilesDir();
  const droid::File cache = activity->getCacheDir();
  const droid::File codeCache = activity->getCodeCacheDir();
  const droid::File objects(droid::File(files, "updates"), "objects");
  const droid::ActivityManager* activities = activity->getSystemService<droid::ActivityManager>();
  droid::Looper* looper = activity->handler.getLooper();
  try {
    activity->loader.execute(droid::Runnable([owner, report, diagnostics, api, files, cache,
                                              codeCache, objects, activities, live, looper] {
      droid::JSONObject reply(nullptr);
      std::exception_ptr error;
      try {
        // Checked inside the task, so that a missing service is reported through the same path as
        // a failed upload.
        if (!diagnostics || !api) {
          throw droid::IllegalStateException("Diagnostic report without the web API");
        }
        const droid::JSONObject storage = Diagnostics::storage(files, objects, cache, codeCache);
        const droid::JSONObject memorySection = memory(*activities);
        reply = diagnostics->send(api, live, memorySection, storage);
      } catch (...) {
        error = std::current_exception();
        reply = droid::JSONObject(nullptr);
      }
      // The activity is looked up on the UI thread only, so that this
      // thread never holds it; once it is destroyed the outcome is dropped.
      droid::Handler(looper).post(droid::Runnable([owner, report, reply, error] {
        const std::shared_ptr<CommandContext> alive = owner.lock();
        if (alive && !alive->destroyed) {
          // finish takes an object in either case, so a null reply is replaced by an empty one.
          finish(alive.get(), report, reply ? reply : droid::JSONObject(), error);
        }
      }));
    }));
  } catch (...) {
    // The executor refused the task, so no outcome will ever be posted. Without this call the
    // phase would stay 1, the button would stay disabled and later sends would return at once.
    finish(activity, report, droid::JSONObject(), std::current_exception());
  }
}

void SupportReport::finish(CommandContext* activity, const std::shared_ptr<State>& state,
                           const droid::JSONObject& reply, std::exception_ptr error) {
  // A failure leaves the reference and receipt time alone; paint shows them in phase 2 only.
  if (error) {
    state->phase = 3;
    state->error = error;
  } else {
    state->phase = 2;
    state->reference = reply.optString("reference");
    state->receivedAt = reply.optDouble("receivedAt");
    // When no block is attached now, the flag stays set and the next block built pulses the
    // reference instead.
    state->fresh = true;
  }
  show(activity, state);
}

void SupportReport::section(CommandContext* activity,
                            const std::shared_ptr<droid::LinearLayout>& layout) {
  const std::shared_ptr<State> report = state(activity);
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  Windows::full(activity, layout.get(), skin->section(activity->t("diagnostic.title")), 16);
  Windows::full(activity, layout.get(), skin->help(activity->t("diagnostic.help")), 6);

  // Without preferences the switch shows as off.
  const bool on = activity->preferences &&
                  StoredSetting::flag(activity, *activity->preferences, UPLOAD_SETTING, false);
  auto upload = skin->toggle(activity->t("diagnostic.auto"), on);
  upload->setTag(droid::Obj(std::string("settings.diagnosticUpload")));
  // Both listeners hold the activity weakly, so that a view outliving its window does not keep the
  // activity alive.
  const std::weak_ptr<CommandContext> owner = activity->sharedCommandContext();
  upload->checkedChangeListener = [owner](droid::CompoundButton*, bool checked) {
    const std::shared_ptr<CommandContext> self = owner.lock();
    if (self && self->preferences) {
      self->preferences->edit().putBoolean(UPLOAD_SETTING, checked).apply();
    }
  };
  Windows::full(activity, layout.get(), upload, 8);

  auto button =
      Windows::button(activity, activity->t("diagnostic.send"), false, droid::Runnable([owner] {
                        if (const std::shared_ptr<CommandContext> self = owner.lock()) {
                          send(self.get());
                        }
                      }));
  button->setTag(droid::Obj(std::string("settings.diagnostic")));
  Windows::full(activity, layout.get(), button, 8);

  auto row = activity->row();
  auto plaque = skin->plaque("");
  plaque->setLetterSpacing(0.12f);
  auto plaqueParams =
      std::make_shared<Linear>(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT);
  plaqueParams->rightMargin = activity->hu(10);
  row->addView(plaque, plaqueParams);
  auto message = Windows::text(activity, "", 13, skin->palette.ink, 700);
  // Width 0 with weight 1 gives the message whatever the plaque leaves of the row, so a long error
  // wraps beside it.
  row->addView(message, std::make_shared<Linear>(0, LayoutParams::WRAP_CONTENT, 1.0f));
  Windows::full(activity, layout.get(), row, 8);

  // Binding replaces the views of any earlier block, which is no longer repainted from here on.
  report->button = button;
  report->plaque = plaque;
  report->message = message;
  // Painted directly, because show returns early for views that are not attached to a window yet.
  paint(activity, report, button.get(), plaque.get(), message.get());
}

void SupportReport::show(CommandContext* activity, const std::shared_ptr<State>& state) {
  const std::shared_ptr<droid::Button> button = state->button.lock();
  const std::shared_ptr<droid::TextView> plaque = state->plaque.lock();
  const std::shared_ptr<droid::TextView> message = state->message.lock();
  // Nothing is lost by returning here: the State keeps the outcome, and section paints it into the
  // next block.
  if (!button || !plaque || !message || !message->isAttachedToWindow()) return;
  const droid::Runnable task([activity, state, button, plaque, message] {
    paint(activity, state, button.get(), plaque.get(), message.get());
  });
  // Painting hides, shows and rewrites views, which changes the size of the block. The nearest
  // NativeFit ancestor therefore runs the paint through its refit; without one the paint runs
  // directly.
  for (droid::ViewGroup* up = message->getParent(); up != nullptr; up = up->getParent()) {
    if (auto* fit = dynamic_cast<NativeFit*>(up)) {
      fit->refit(task);
      return;
    }
  }
  task.run();
}

void SupportReport::paint(CommandContext* activity, const std::shared_ptr<State>& state,
                          droid::Button* button, droid::TextView* plaque,
                          droid::TextView* message) {
  // Mirrors the guard in send, so the button cannot be pressed while a press would be ignored.
  button->setEnabled(state->phase != 1);
  const CartoonPalette& palette = activity->windows().cartoon()->palette;
  plaque->setVisibility(state->phase == 2 ? VISIBLE : GONE);
  plaque->setText(state->reference);
  plaque->contentDescription = activity->t("diagnostic.code", state->reference);
  message->setVisibility(state->phase == 0 ? GONE : VISIBLE);
  switch (state->phase) {
    case 1:
      message->setText(activity->t("diagnostic.sending"));
      message->setTextColor(palette.ink);
      break;
    case 2:
      message->setText(activity->t("diagnostic.sent", clock(state->receivedAt)));
      message->setTextColor(palette.good);
      break;
    case 3:
      message->setText(
          activity->t("diagnostic.failed", state->error && activity->api
                                               ? activity->api->localizedError(state->error)
                                               : activity->t("transport.request_failed")));
      message->setTextColor(palette.bad);
      break;
    default:
      return;
  }
  // Cleared before the pulse, so that later repaints of the same receipt, or a rebuilt block, do
  // not pulse again.
  if (state->fresh && state->phase == 2) {
    state->fresh = false;
    Windows::pulse(plaque);
  }
}

std::string SupportReport::clock(double seconds) {
  // Rounds to the nearest millisecond: 12.3456 s becomes 12346. The range check comes before the
  // cast, since casting a double outside the 64-bit range is undefined; 9.2e18 lies just under
  // that limit.
  const double scaled = std::floor(seconds * 1000.0 + 0.5);
  // Beyond what 64-bit milliseconds hold, or what the calendar can name.
  if (!std::isfinite(scaled) || scaled < -9.2e18 || scaled > 9.2e18) return "--:--";
  try {
    const droid::jtime::TimeOfDay time = droid::jtime::localTime(static_cast<long long>(scaled));
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", time.hour, time.minute);
    return text;
  } catch (const std::exception&) {
    return "--:--";
  }
}

}  // namespace orvek
