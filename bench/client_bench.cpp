// The client as a whole against the local world (tests/server/local_world.py
// with its crowd: 150 players and 60 monsters around the spawn): a 1280x720
// window with the OpenGL presenter (run under a display: scripts/xvfb-test
// or xvfb-run -a -s "-screen 0 1920x1080x24"), the real game activity on the
// UI host, and the host's frame step done here as the host does it (looper,
// world scene, UI layer, upload, draw), paced at 60 Hz.
//
// The benchmarks share one client and run in order; each one brings the
// client as far as it needs when an earlier one was filtered out:
// - BM_StartToSignInCard: from the start (window, presenter, typefaces,
//   activity) to the first frame that shows the sign-in card, with a fresh
//   data folder (the content comes from the world); "warm_start_s" is a
//   second activity on the same data folder, its content current, to its
//   card, plus the typefaces' load.
// - BM_SignInToFirstWorldFrame: from the tap on "Entrar" (the roster's
//   "Entrar no mundo" tapped as soon as it shows) to the first frame that
//   draws the world.
// - BM_WorldFrame: one frame in the world while the player fights the
//   nearest monster: the UI thread's CPU time of the looper, the scene, the
//   HUD and the composition (the iteration's time, with median and 99th
//   percentile as counters); the upload and draw calls apart ("present_*",
//   the GL driver's rasterising runs on its own threads).
// - BM_PeakResidentMemory: frames until 60 s in the world, then the
//   process's peak resident set (VmHWM) and the current one (VmRSS).
// - BM_Crowd/crowd:N/far:M: a client of its own against a world whose crowd
//   has N members in view and M more out of it (`--crowd N --crowd-far M`,
//   both moving), made after the shared client has gone and with the peak
//   resident set cleared: the UI thread's frame (median, p99) and the
//   scene's part of it, the cost per actor drawn, the allocations of a
//   steady frame (no state taken) on the UI thread and the share of steady
//   frames that allocated at all (up to 1,000 in view a steady frame that
//   allocates fails the run), each state's intake on
//   the reader (decode, merge) and the UI thread (hand-out), the peak
//   resident set; the first full state (the connection's welcome) and,
//   after the player went back to the roster and entered again, the second
//   connection's, each with the page faults its decode took; and the name labels drawn per frame
//   ("labels_drawn": those with room by their owners, see NativeNameRenderer::separate; in a packed
//   crowd most are hidden). Run the counts in order of size (as registered): the JSON pool keeps
//   the most memory an earlier client took; a count alone in its process (a filter) is a fresh
//   client's first state.
// - BM_CrowdRoomy/crowd:N/spacing:S: the same for a crowd whose labels have
//   room: N members one to a cell, S tiles apart, each stepping beside its
//   cell and back (`--crowd N --crowd-spacing S`: the floor of the spawn
//   holds about 60 such cells at 3, 110 at 2), the tutorial skipped (its card
//   stands over the middle of the view). The labels still hidden are those
//   under the HUD's windows (the top bars, the controls on the right, the
//   hot bar), a fox's over its owner's and the town's characters' beside
//   the crowd.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <execinfo.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/game_activity.h"
#include "droid/app/ui_host.h"
#include "droid/content/assets.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/typeface.h"
#include "droid/lang/system.h"
#include "droid/view/edit_text.h"
#include "droid/view/view.h"
#include "game/core/MainActivity.h"
#include "game/core/main_activity_probe.h"
#include "game/features/NativeTutorial.h"
#include "game/login/LoginUI.h"
#include "game/net/local_world.h"
#include "game/session/GameState.h"
#include "game/world/NativeNameRenderer.h"
#include "game/world/WorldView.h"
#include "game/world/world_view_probe.h"
#include "platform/platform.h"
#include "render/opengl.h"
#include "support/temp_dir.h"

// The allocations of each thread, for the UI thread's count per frame.
thread_local long long threadAllocations = 0;

// The call stacks of one frame's allocations on the thread that records
// them (ORVEK_STEADY_ALLOC_STACKS): fixed storage, so that recording
// allocates nothing itself.
struct AllocationStacks {
  static constexpr int kStacks = 1024, kDepth = 40;
  void* frames[kStacks][kDepth];
  int depth[kStacks];
  std::size_t size[kStacks];
  int count = 0;
};
thread_local AllocationStacks* recordedStacks = nullptr;

void* operator new(std::size_t size) {
  ++threadAllocations;
  if (AllocationStacks* s = recordedStacks) {
    recordedStacks = nullptr;  // backtrace() may allocate on its first call
    if (s->count < AllocationStacks::kStacks) {
      s->size[s->count] = size;
      s->depth[s->count] = backtrace(s->frames[s->count], AllocationStacks::kDepth);
      ++s->count;
    }
    recordedStacks = s;
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Not inlined: GCC 12 at -O2 takes an inlined free() of what operator new
// returned for a mismatched pair (-Wmismatched-new-delete), though the pair
// is this one's own.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using orvek::MainActivity;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280, kHeight = 720;
constexpr auto kFrameInterval = std::chrono::microseconds(16667);

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A field of /proc/self/status in kB ("VmHWM", "VmRSS"); 0 when missing.
double statusKb(const std::string& field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1));
  }
  return 0;
}

// The value below which `share` of the samples lie (nearest rank).
double percentile(std::vector<double> samples, double share) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  const auto rank = static_cast<std::size_t>(share * static_cast<double>(samples.size() - 1) + 0.5);
  return samples[std::min(rank, samples.size() - 1)];
}

// The UI thread's CPU time of one frame, in seconds, by part; whether it
// took a new state (the activity's hand-out or the scene's intake), and its
// allocations on the UI thread.
struct FrameCost {
  double looper = 0, scene = 0, ui = 0, present = 0;
  int worldQuads = 0;
  bool tookState = false;
  // The UI thread's allocations: the looper's, the scene's, the UI layer's.
  long long allocations = 0, sceneAllocations = 0, uiAllocations = 0;
  double uiThread() const { return looper + scene + ui; }
};

// Clears the process's peak resident set (VmHWM) down to what it holds now.
void clearPeakResident() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
}

class Client {
 public:
  explicit Client(const std::vector<std::string>& crowd = {"--crowd"})
      : world(orvek::test::LocalWorld::UpdateKey::TRUST, withLifetime(crowd)) {
    const Clock::time_point start = Clock::now();
    openWindow();
    const Clock::time_point typefaces = Clock::now();
    host = bench_support::typefacesOnHost();
    typefaceSeconds = seconds(Clock::now() - typefaces);
    activity = startActivity();
    awaitSignInCard();
    firstStartSeconds = seconds(Clock::now() - start);
    // The same start again, on the data folder the first one filled.
    stopActivity();
    const Clock::time_point again = Clock::now();
    activity = startActivity();
    awaitSignInCard();
    warmStartSeconds = seconds(Clock::now() - again) + typefaceSeconds;
  }
  ~Client() {
    stopActivity();
    backend.reset();
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Signs in as the demo account and enters its warrior; the time to the
  // first world frame.
  void enterWorld() {
    if (inWorldSince != Clock::time_point()) return;
    std::shared_ptr<orvek::LoginUI> ui = orvek::MainActivityProbe::accountUI(*activity);
    ui->accountField->setText("orvek");
    ui->passwordField->setText("orvek123");
    const Clock::time_point tap = Clock::now();
    ui->primaryButton->performClick();
    framesUntil("the roster", [&] { return ui->mode == "characters" && !ui->busy; });
    ui->selectCharacter("c1");
    ui->primaryButton->performClick();
    framesUntil("the first world frame", [&] { return lastWorldQuads > 0; });
    signInSeconds = seconds(Clock::now() - tap);
    inWorldSince = Clock::now();
    // A few frames for the crowd to arrive and settle, then the fight.
    for (int i = 0; i < 60; ++i) frame();
    activity->commands().attackSelected();
  }

  // Leaves the world for the roster and enters it again, as a player going
  // back to the character list does: a new connection, whose first state is
  // full again. Until that state is taken.
  void reenterWorld() {
    activity->characters();
    std::shared_ptr<orvek::LoginUI> ui = orvek::MainActivityProbe::accountUI(*activity);
    framesUntil("the roster again",
                [&] { return !activity->gameBuilt && ui->mode == "characters" && !ui->busy; });
    ui->selectCharacter("c1");
    ui->primaryButton->performClick();
    framesUntil("the second connection's first state", [&] {
      const orvek::GameSocket* s = activity->gameBuilt ? socket() : nullptr;
      return s && s->fullStates.states > 0;
    });
  }

  // One frame paced at 60 Hz, as the host makes it.
  FrameCost frame() {
    std::this_thread::sleep_until(nextFrame);
    nextFrame = std::max(Clock::now(), nextFrame + kFrameInterval);
    FrameCost cost;
    if (stacks) {
      stacks->count = 0;
      recordedStacks = stacks.get();
    }
    const long long allocated = threadAllocations;
    const void* shown = activity ? activity->snapshot.identity() : nullptr;
    orvek::WorldView* world = orvek::WorldViewProbe::current();
    const void* drawn = world ? orvek::WorldViewProbe::lastState(*world).identity() : nullptr;
    const double t0 = threadCpuSeconds();
    droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
    const double t1 = threadCpuSeconds();
    const long long looperDone = threadAllocations;
    cost.tookState = activity && activity->snapshot.identity() != shown;
    quads.clear();
    droid::Rect area;
    platform::FrameSource* scene = orvek::WorldViewProbe::current();
    if (scene) {
      area = scene->area();
      scene->frame(*backend, quads, kWidth, kHeight, droid::SystemClock::uptimeMillis());
    }
    // The scene as it stands now (the looper may have replaced it).
    orvek::WorldView* after = orvek::WorldViewProbe::current();
    cost.tookState =
        cost.tookState ||
        (after && (after != world || orvek::WorldViewProbe::lastState(*after).identity() != drawn));
    cost.worldQuads = static_cast<int>(quads.size() / 12);
    // Whole records within the presenters' budget, as the host keeps them.
    cost.worldQuads =
        platform::keptWorldRecords(quads.data(), cost.worldQuads, platform::kWorldQuadBudget);
    quads.resize(static_cast<std::size_t>(cost.worldQuads) * 12);
    const double t2 = threadCpuSeconds();
    const long long sceneDone = threadAllocations;
    for (const platform::Box& b :
         platform::worldBars(scene ? area : droid::Rect(), kWidth, kHeight))
      platform::appendQuad(quads, barTexture, b, 1, 1);
    damage.clear();
    const bool repainted = host->render(damage);
    const double t3 = threadCpuSeconds();
    const long long uiDone = threadAllocations;
    recordedStacks = nullptr;
    upload(repainted);
    gl->setWorldClip(cost.worldQuads, area.left, area.top, area.width(), area.height());
    backend->draw(quads.data(), static_cast<int>(quads.size() / 12), kWidth, kHeight, false);
    const double t4 = threadCpuSeconds();
    cost.looper = t1 - t0;
    cost.scene = t2 - t1;
    cost.ui = t3 - t2;
    cost.present = t4 - t3;
    cost.allocations = uiDone - allocated;
    cost.sceneAllocations = sceneDone - looperDone;
    cost.uiAllocations = uiDone - sceneDone;
    lastWorldQuads = cost.worldQuads;
    logFrame(cost);
    return cost;
  }

  // A line per frame in the file ORVEK_FRAME_LOG names, when it does: the
  // frame's end on CLOCK_MONOTONIC in ns, whether it took a state, and its
  // looper, scene and UI layer in ms (to tell a profile's samples of the
  // frames that take a state from the others: perf record -k CLOCK_MONOTONIC).
  static void logFrame(const FrameCost& cost) {
    static FILE* log = [] {
      const char* path = std::getenv("ORVEK_FRAME_LOG");
      return path ? std::fopen(path, "w") : nullptr;
    }();
    if (log == nullptr) return;
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    std::fprintf(log, "%lld %d %.4f %.4f %.4f\n",
                 static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec,
                 cost.tookState ? 1 : 0, cost.looper * 1e3, cost.scene * 1e3, cost.ui * 1e3);
  }

  // Whether the frames from now on record their allocations' stacks.
  void recordStacks(bool on) {
    if (on && !stacks) {
      stacks = std::make_unique<AllocationStacks>();
      void* warm[1];
      backtrace(warm, 1);  // loads the unwinder before a frame counts
    }
    if (!on) stacks.reset();
  }
  // Prints the stacks of the last frame's allocations, at most `wanted`,
  // with the part of the frame (from its cost) that made each; how many.
  int printStacks(const FrameCost& cost, int wanted) const {
    if (!stacks) return 0;
    const long long looper = cost.allocations - cost.sceneAllocations - cost.uiAllocations;
    int printed = 0;
    for (int i = 0; i < stacks->count && printed < wanted; ++i, ++printed) {
      const char* part = i < looper                           ? "looper"
                         : i < looper + cost.sceneAllocations ? "scene"
                                                              : "ui";
      std::fprintf(stderr, "--- steady frame allocation: %s, %zu bytes\n", part, stacks->size[i]);
      std::fflush(stderr);
      // Skips operator new itself.
      backtrace_symbols_fd(stacks->frames[i] + 1, stacks->depth[i] - 1, STDERR_FILENO);
    }
    return printed;
  }

  // Frames until the client has been 60 s in the world.
  void stayInWorld(std::chrono::seconds wanted) {
    enterWorld();
    while (Clock::now() - inWorldSince < wanted) frame();
  }

  // Leaves the tutorial as its skip button does.
  void skipTutorial() {
    if (const auto& guide = orvek::MainActivityProbe::tutorialGuide(*activity)) guide->finish();
  }

  int entities() const { return activity->snapshot.optJSONArray("entities").length(); }
  bool fighting() const {
    return !activity->snapshot.optJSONObject("player").optString("target").empty();
  }
  // The actors the world scene drew in its last frame.
  int actorsDrawn() const {
    orvek::WorldView* view = orvek::WorldViewProbe::current();
    return view ? static_cast<int>(orvek::WorldViewProbe::frameActors(*view).size()) : 0;
  }
  // The labels the world scene drew in its last frame (those with room).
  int labelsDrawn() const {
    orvek::WorldView* view = orvek::WorldViewProbe::current();
    if (!view || !orvek::WorldViewProbe::nameRenderer(*view)) return 0;
    return static_cast<int>(orvek::WorldViewProbe::nameRenderer(*view)->labelsDrawn());
  }
  // The reader's intake times of the connection in use.
  const orvek::GameSocket* socket() const { return activity->state().socket.get(); }

  double typefaceSeconds = 0, firstStartSeconds = 0, warmStartSeconds = 0, signInSeconds = 0;
  Clock::time_point inWorldSince;

 private:
  void openWindow() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(SDL_GetError());
    render::prepareOpenGLWindow();
    window = SDL_CreateWindow("Orvek Devizu", 0, 0, kWidth, kHeight,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window) throw std::runtime_error(SDL_GetError());
    backend = render::createOpenGL(window);
    gl = dynamic_cast<render::Extended*>(backend.get());
    if (!gl) throw std::runtime_error("the OpenGL presenter has no world clip");
    try {
      backend->setVsync(false);
    } catch (const std::runtime_error&) {
      // Xvfb has no swap control: frames are paced here.
    }
    const std::uint8_t bar[4] = {0x20, 0x0E, 0x16, 0xFF};
    barTexture = backend->texture(bar, 1, 1, 4);
  }

  std::shared_ptr<MainActivity> startActivity() {
    MainActivity::Setup setup;
    setup.apiBase = world.base();
    setup.trustFile = std::string(ORVEK_BINARY_DIR) + "/local-world/ca.pem";
    auto made = std::make_shared<MainActivity>(std::move(setup));
    made->performCreate(nullptr);
    made->performResume();
    return made;
  }

  void stopActivity() {
    if (!activity) return;
    activity->performPause();
    activity->performDestroy();
    activity.reset();
    for (int i = 0; i < 5; ++i) frame();
  }

  void awaitSignInCard() {
    framesUntil("the sign-in card", [&] {
      const std::shared_ptr<orvek::LoginUI>& ui = orvek::MainActivityProbe::loginUi(*activity);
      return ui && ui->accountField && ui->accountField->isAttachedToWindow();
    });
    frame();  // the frame that shows it
  }

  void framesUntil(const char* what, const std::function<bool()>& done) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (Clock::now() > deadline) throw std::runtime_error(std::string("no ") + what);
      frame();
    }
  }

  // The layer's damaged rectangles into its texture (the whole layer when
  // it is new), as the host uploads them.
  void upload(bool repainted) {
    std::shared_ptr<droid::Bitmap> bitmap = host->layer();
    if (!bitmap) return;
    const int lw = bitmap->getWidth(), lh = bitmap->getHeight();
    const auto* pixels = reinterpret_cast<const std::uint8_t*>(bitmap->pixelsBGRA());
    if (bitmap == layer && layerTexture) {
      if (repainted)
        for (const droid::Rect& d : damage) {
          const platform::Box c = platform::clipDamage(d, lw, lh);
          if (c.width > 0)
            backend->update(layerTexture, pixels, bitmap->stride(), c.x, c.y, c.width, c.height);
        }
    } else if (lw > 0 && lh > 0 && pixels) {
      if (layerTexture) backend->release(layerTexture);
      layerTexture = backend->texture(pixels, lw, lh, bitmap->stride());
      layer = bitmap;
    }
    if (layerTexture)
      platform::appendQuad(quads, layerTexture, {0, 0, lw, lh}, static_cast<float>(lw),
                           static_cast<float>(lh));
  }

  static std::vector<std::string> withLifetime(std::vector<std::string> options) {
    options.insert(options.end(), {"--lifetime", "900"});
    return options;
  }

  // The data and install folders of the process, made with its first
  // client: the process-wide assets are bound to the first install folder.
  struct Folders {
    testing_support::PrivateDataHome home{"orvek-bench-data"};
    bench_support::InstallFolder install{"orvek-bench-install"};
  };
  static Folders& folders() {
    static Folders* made = new Folders();
    return *made;
  }
  Folders& kept = folders();
  orvek::test::LocalWorld world;
  SDL_Window* window = nullptr;
  std::unique_ptr<render::Backend> backend;
  render::Extended* gl = nullptr;
  unsigned barTexture = 0, layerTexture = 0;
  std::shared_ptr<droid::Bitmap> layer;
  droid::UiHost* host = nullptr;
  std::shared_ptr<MainActivity> activity;
  std::vector<float> quads;
  std::vector<droid::Rect> damage;
  std::unique_ptr<AllocationStacks> stacks;
  Clock::time_point nextFrame = Clock::now();
  int lastWorldQuads = 0;
};

// The client of the process against a world with the given crowd, made by
// the first benchmark that asks for that crowd; the one before it goes
// first (null, with the reason, when it cannot start).
// The last one stays for the process's exit, as the host's own does.
Client* clientWith(benchmark::State& state, const std::vector<std::string>& crowd) {
  static Client* made = nullptr;
  static std::vector<std::string> madeFor;
  static std::string failure;
  if (madeFor != crowd || (!made && failure.empty())) {
    delete made;
    made = nullptr;
    madeFor = crowd;
    failure.clear();
    clearPeakResident();
    try {
      made = new Client(crowd);
    } catch (const std::exception& e) {
      failure = e.what();
    }
  }
  if (!made) state.SkipWithError(failure.c_str());
  return made;
}

// The client of the first four benchmarks, with the default crowd.
Client* client(benchmark::State& state) { return clientWith(state, {"--crowd"}); }

void BM_StartToSignInCard(benchmark::State& state) {
  Client* c = client(state);
  if (!c) return;
  for (auto _ : state) state.SetIterationTime(c->firstStartSeconds);
  state.counters["first_start_s"] = c->firstStartSeconds;
  state.counters["warm_start_s"] = c->warmStartSeconds;
  state.counters["typefaces_s"] = c->typefaceSeconds;
}
BENCHMARK(BM_StartToSignInCard)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The shared client, in the world; none when it cannot get there (the
// benchmark is skipped with the reason).
Client* inWorld(benchmark::State& state, Client* c) {
  if (!c) return nullptr;
  try {
    c->enterWorld();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return nullptr;
  }
  return c;
}

void BM_SignInToFirstWorldFrame(benchmark::State& state) {
  Client* c = inWorld(state, client(state));
  if (!c) return;
  for (auto _ : state) state.SetIterationTime(c->signInSeconds);
  state.counters["sign_in_s"] = c->signInSeconds;
}
BENCHMARK(BM_SignInToFirstWorldFrame)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_WorldFrame(benchmark::State& state) {
  Client* c = inWorld(state, client(state));
  if (!c) return;
  std::vector<double> ui, looper, scene, layer, present;
  double quads = 0;
  for (auto _ : state) {
    const FrameCost cost = c->frame();
    state.SetIterationTime(cost.uiThread());
    ui.push_back(cost.uiThread() * 1e3);
    looper.push_back(cost.looper * 1e3);
    scene.push_back(cost.scene * 1e3);
    layer.push_back(cost.ui * 1e3);
    present.push_back(cost.present * 1e3);
    quads += cost.worldQuads;
  }
  state.counters["ui_median_ms"] = percentile(ui, 0.5);
  state.counters["ui_p99_ms"] = percentile(ui, 0.99);
  state.counters["looper_median_ms"] = percentile(looper, 0.5);
  state.counters["looper_p99_ms"] = percentile(looper, 0.99);
  state.counters["scene_median_ms"] = percentile(scene, 0.5);
  state.counters["scene_p99_ms"] = percentile(scene, 0.99);
  state.counters["hud_ui_median_ms"] = percentile(layer, 0.5);
  state.counters["hud_ui_p99_ms"] = percentile(layer, 0.99);
  state.counters["present_median_ms"] = percentile(present, 0.5);
  state.counters["present_p99_ms"] = percentile(present, 0.99);
  state.counters["world_quads"] = quads / static_cast<double>(std::max<std::size_t>(ui.size(), 1));
  // What the frames showed: the state's rows and the player's target.
  state.counters["entities"] = c->entities();
  state.counters["fighting"] = c->fighting() ? 1 : 0;
}
// 20 s of frames at 60 Hz.
BENCHMARK(BM_WorldFrame)->Iterations(1200)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PeakResidentMemory(benchmark::State& state) {
  Client* c = client(state);
  if (!c) return;
  try {
    c->stayInWorld(std::chrono::seconds(60));
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  for (auto _ : state) c->frame();
  state.counters["peak_rss_mb"] = statusKb("VmHWM") / 1024.0;
  state.counters["rss_mb"] = statusKb("VmRSS") / 1024.0;
}
BENCHMARK(BM_PeakResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

double mean(double total, long long count) {
  return count > 0 ? total / static_cast<double>(count) : 0;
}

// The frames of a client of its own against a world started with `crowd`;
// with `tutorialOff`, once the tutorial has been skipped (its card stands over
// the middle of the view, where no label has room).
// Up to this many in view, a frame that takes no state allocates nothing:
// a run where one did fails.
constexpr long long kSteadyWithoutAllocation = 1000;

void crowdFrames(benchmark::State& state, const std::vector<std::string>& crowd, long long inView,
                 bool tutorialOff) {
  Client* c = inWorld(state, clientWith(state, crowd));
  if (!c) return;
  if (tutorialOff) c->skipTutorial();
  // A few seconds for the crowd to arrive whole and the intake to settle.
  for (int i = 0; i < 180; ++i) c->frame();
  const orvek::GameSocket* socket = c->socket();
  const long long states0 = socket->deltaStates.states, decode0 = socket->deltaStates.decodeNanos,
                  merge0 = socket->deltaStates.mergeNanos;
  // The stacks of the steady frames' allocations, when asked for.
  const char* stacksWanted = std::getenv("ORVEK_STEADY_ALLOC_STACKS");
  int stacksLeft = stacksWanted ? std::atoi(stacksWanted) : 0;
  c->recordStacks(stacksLeft > 0);
  std::vector<double> ui, scene, handOut, present, steadyFrameUi, stateFrameUi;
  long long steadyFrames = 0, steadyAllocations = 0, steadyScene = 0, steadyUi = 0, drawn = 0,
            quads = 0, steadyAllocating = 0, labelled = 0;
  for (auto _ : state) {
    const FrameCost cost = c->frame();
    quads += cost.worldQuads;
    state.SetIterationTime(cost.uiThread());
    ui.push_back(cost.uiThread() * 1e3);
    scene.push_back(cost.scene * 1e3);
    present.push_back(cost.present * 1e3);
    (cost.tookState ? stateFrameUi : steadyFrameUi).push_back(cost.uiThread() * 1e3);
    if (cost.tookState) {
      handOut.push_back(cost.looper * 1e3);
    } else {
      ++steadyFrames;
      steadyAllocations += cost.allocations;
      steadyScene += cost.sceneAllocations;
      steadyUi += cost.uiAllocations;
      if (cost.allocations > 0) ++steadyAllocating;
      if (stacksLeft > 0) stacksLeft -= c->printStacks(cost, stacksLeft);
    }
    drawn += c->actorsDrawn();
    labelled += c->labelsDrawn();
  }
  c->recordStacks(false);
  const double uiMedian = percentile(ui, 0.5);
  const double actors = mean(static_cast<double>(drawn), static_cast<long long>(ui.size()));
  const long long states = socket->deltaStates.states - states0;
  state.counters["ui_median_ms"] = uiMedian;
  state.counters["ui_p99_ms"] = percentile(ui, 0.99);
  state.counters["scene_median_ms"] = percentile(scene, 0.5);
  // The frames that took no state and those that took one, apart.
  state.counters["steady_median_ms"] = percentile(steadyFrameUi, 0.5);
  state.counters["state_frame_median_ms"] = percentile(stateFrameUi, 0.5);
  // The share of frames that took a state (the world's pace sets it, and
  // with it how far the p99 is a state frame's).
  state.counters["state_frame_share"] =
      mean(static_cast<double>(stateFrameUi.size()), static_cast<long long>(ui.size()));
  state.counters["scene_share"] = uiMedian > 0 ? percentile(scene, 0.5) / uiMedian : 0;
  state.counters["actors_drawn"] = actors;
  state.counters["labels_drawn"] =
      mean(static_cast<double>(labelled), static_cast<long long>(ui.size()));
  state.counters["world_quads"] =
      mean(static_cast<double>(quads), static_cast<long long>(ui.size()));
  state.counters["ui_us_per_actor"] = actors > 0 ? uiMedian * 1e3 / actors : 0;
  state.counters["steady_allocs"] = mean(static_cast<double>(steadyAllocations), steadyFrames);
  state.counters["steady_scene_allocs"] = mean(static_cast<double>(steadyScene), steadyFrames);
  state.counters["steady_ui_allocs"] = mean(static_cast<double>(steadyUi), steadyFrames);
  // The share of steady frames that allocated at all.
  state.counters["steady_allocating_share"] =
      mean(static_cast<double>(steadyAllocating), steadyFrames);
  // Beside the frame: the upload and draw calls.
  state.counters["present_median_ms"] = percentile(present, 0.5);
  state.counters["states"] = static_cast<double>(states);
  state.counters["decode_ms"] =
      mean(static_cast<double>(socket->deltaStates.decodeNanos - decode0) * 1e-6, states);
  state.counters["merge_ms"] =
      mean(static_cast<double>(socket->deltaStates.mergeNanos - merge0) * 1e-6, states);
  state.counters["hand_out_ms"] = percentile(handOut, 0.5);
  // The first state, whole.
  state.counters["full_decode_ms"] =
      mean(static_cast<double>(socket->fullStates.decodeNanos) * 1e-6, socket->fullStates.states);
  state.counters["full_merge_ms"] =
      mean(static_cast<double>(socket->fullStates.mergeNanos) * 1e-6, socket->fullStates.states);
  // Its page faults: new memory touched first while decoding.
  state.counters["full_decode_faults"] =
      mean(static_cast<double>(socket->fullStates.decodeFaults), socket->fullStates.states);
  state.counters["entities"] = c->entities();
  state.counters["peak_rss_mb"] = statusKb("VmHWM") / 1024.0;
  // The second full state: the world entered again on a new connection.
  try {
    c->reenterWorld();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  if (inView <= kSteadyWithoutAllocation && steadyAllocations > 0) {
    state.SkipWithError(("a steady frame allocated: " + std::to_string(steadyAllocations) +
                         " allocations in " + std::to_string(steadyAllocating) + " of " +
                         std::to_string(steadyFrames) +
                         " steady frames (ORVEK_STEADY_ALLOC_STACKS=N prints their stacks)")
                            .c_str());
  }
  const orvek::GameSocket* again = c->socket();
  state.counters["second_full_decode_ms"] =
      mean(static_cast<double>(again->fullStates.decodeNanos) * 1e-6, again->fullStates.states);
  state.counters["second_full_merge_ms"] =
      mean(static_cast<double>(again->fullStates.mergeNanos) * 1e-6, again->fullStates.states);
  state.counters["second_full_decode_faults"] =
      mean(static_cast<double>(again->fullStates.decodeFaults), again->fullStates.states);
}

void BM_Crowd(benchmark::State& state) {
  crowdFrames(
      state,
      {"--crowd", std::to_string(state.range(0)), "--crowd-far", std::to_string(state.range(1))},
      state.range(0), false);
}
// 10 s of frames at 60 Hz at each size.
BENCHMARK(BM_Crowd)
    ->ArgNames({"crowd", "far"})
    ->Args({220, 0})
    ->Args({500, 0})
    ->Args({1000, 0})
    ->Args({2000, 0})
    ->Args({5000, 0})
    ->Args({220, 20000})
    ->Iterations(600)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_CrowdRoomy(benchmark::State& state) {
  crowdFrames(state,
              {"--crowd", std::to_string(state.range(0)), "--crowd-spacing",
               std::to_string(state.range(1))},
              state.range(0), true);
}
BENCHMARK(BM_CrowdRoomy)
    ->ArgNames({"crowd", "spacing"})
    ->Args({60, 3})
    ->Args({110, 2})
    ->Iterations(600)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
