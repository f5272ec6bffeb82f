/*
 * Plays short decoded sounds through a single mixer and output device that all pools share. A load
 * queues a job for the pool's loader thread, which reads and decodes the file and posts a
 * completion to the main looper; that completion fills in the Sample and calls the listener. A
 * play ties a ready Sample to a mixer voice in a Stream, and the later calls find the stream by id
 * and steer its voice. The mutex covers just the job queues and the stop flag, so samples and
 * streams must stay on the main thread.
 */
#include "droid/content/soundpool.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "droid/content/audio_device.h"
#include "droid/content/audio_mixer.h"
#include "droid/content/looper.h"
#include "droid/content/sound_decoder.h"
#include "droid/content/support.h"
#include "droid/data/io.h"
#include "droid/lang/exceptions.h"

namespace droid {

namespace {

constexpr const char* kTag = "SoundPool";

// Read once, while the Engine is constructed; setting it later does not close a device that is
// already open.
std::atomic<bool> manualOutput{false};

// The process's audio engine: the mixer and the device that plays it.
struct Engine {
  detail::Mixer mixer;
  // Declared after the mixer because it is constructed from a reference to it.
  detail::AudioDevice device{mixer};

  Engine() {
    if (manualOutput.load()) return;
    std::string why;
    if (!device.open(why)) {
      detail::logWarning(kTag, "Audio output unavailable (" + why + ")");
    }
  }
  // Never destroyed: a pool or the device's callback may still reach the
  // mixer while the process ends; shutdownAudio() closes the device.
  static Engine& get() {
    static Engine* const engine = new Engine();
    created().store(true);
    return *engine;
  }
  // Lets callers ask whether the engine exists without get(), which would build it and open the
  // device.
  static std::atomic<bool>& created() {
    static std::atomic<bool> flag{false};
    return flag;
  }
};

// Created empty by load() and filled in by the load's completion. Shared ownership keeps the sound
// alive for streams that still play it after unload().
struct Sample {
  detail::Mixer::Samples data;
  int channels = 0;
  int sampleRate = 0;
  bool ready = false;
};

// One play of a sample. A voice of -1 means the mixer holds nothing for it, and autoPaused is set
// only together with paused.
struct Stream {
  int voice = -1;
  std::shared_ptr<Sample> sample;
  int priority = 0;
  long long sequence = 0;
  bool paused = false;
  bool autoPaused = false;
};

// Copies the matrix, one row per output and s columns wide, into a fixed 2 by 2 layout. Mono fills
// g[0] and g[2] and leaves the second column zero; source channels past the second are dropped.
detail::Mixer::Gains gainsFor(int channels, float left, float right) {
  unsigned s = static_cast<unsigned>(std::max(channels, 1));
  std::vector<float> m = detail::outputMatrix(s, detail::Mixer::kChannels, left, right);
  detail::Mixer::Gains g{};
  for (unsigned d = 0; d < 2; ++d) {
    for (unsigned c = 0; c < std::min(s, 2u); ++c) g[d * 2 + c] = m[d * s + c];
  }
  return g;
}

bool isLoadableFile(const std::string& path) {
  detail::FileInfo info = detail::query(path);
  return info.exists && !info.directory;
}

}  // namespace

namespace detail {

// The cap keeps a large finite count apart from the endless value 255: 3 stays 3, 1000 becomes
// 254.
int streamLoopCount(int loop) { return loop < 0 ? Mixer::kLoopInfinite : std::min(loop, 254); }

float streamRate(float rate) {
  // NaN compares false with both bounds, so clamp would hand it on to the mixer.
  if (std::isnan(rate)) return 1.0f;
  return std::clamp(rate, 0.5f, 2.0f);
}

void useManualAudioOutput() { manualOutput.store(true); }

void renderAudio(float* out, int frames) { Engine::get().mixer.render(out, frames); }

// The created() test comes first so that asking never starts the engine.
bool audioDeviceOpen() { return Engine::created().load() && Engine::get().device.isOpen(); }

void shutdownAudio() {
  if (!Engine::created().load()) return;
  Engine::get().device.close();
}

}  // namespace detail

struct SoundPool::Impl : std::enable_shared_from_this<SoundPool::Impl> {
  int maxStreams = 1;
  int usage = 0;
  int contentType = 0;
  SoundPool* owner = nullptr;
  OnLoadCompleteListener listener;
  std::map<int, std::shared_ptr<Sample>> samples;
  std::map<int, Stream> streams;
  int lastSampleId = 0;
  int lastStreamId = 0;
  long long playSequence = 0;
  bool released = false;

  // The loader's share, under `mutex`.
  std::mutex mutex;
  std::condition_variable wake;
  // Runs in step with ids: both are pushed and popped under one lock, so the two fronts belong to
  // the same load.
  std::deque<std::pair<std::shared_ptr<Sample>, std::string>> jobs;
  std::deque<int> ids;
  std::thread loader;
  bool stopLoader = false;

  ~Impl() {
    endLoader();
    destroyStreams();
  }

  detail::Mixer& mixer() { return Engine::get().mixer; }

  // Drops the jobs not yet started and waits for the one in progress. The join happens outside the
  // lock because the loader needs the mutex to see stopLoader. A second call, as from ~Impl after
  // release(), finds nothing to join.
  void endLoader() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stopLoader = true;
      jobs.clear();
      ids.clear();
    }
    wake.notify_all();
    if (loader.joinable()) loader.join();
  }

  void destroyStreams() {
    for (auto& [id, stream] : streams) destroyVoice(stream);
    streams.clear();
    samples.clear();
  }

  void destroyVoice(Stream& stream) {
    if (stream.voice >= 0) mixer().destroy(stream.voice);
    stream.voice = -1;
  }

  // The pointer leads into the map and holds until that stream is erased.
  Stream* findStream(int id) {
    auto it = streams.find(id);
    return it == streams.end() ? nullptr : &it->second;
  }

  // Loader thread body. It uses this directly, which holds because endLoader() joins the thread
  // before the members go; completions outlive the thread and so carry a weak pointer.
  void work() {
    std::weak_ptr<Impl> self = weak_from_this();
    for (;;) {
      std::shared_ptr<Sample> sample;
      std::string path;
      int id = 0;
      {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [&] { return stopLoader || !jobs.empty(); });
        if (stopLoader) return;
        sample = std::move(jobs.front().first);
        path = std::move(jobs.front().second);
        jobs.pop_front();
        id = ids.front();
        ids.pop_front();
      }
      auto decoded = std::make_shared<detail::DecodedSound>();
      bool ok = false;
      try {
        std::vector<std::uint8_t> bytes = Files::readAllBytes(File(path));
        ok = detail::decodeSound(bytes.data(), bytes.size(), *decoded);
      } catch (const std::exception& e) {
        detail::logError(kTag, "load " + path + ": " + e.what());
        ok = false;
      }
      // Frees whatever a failed decode left behind, so the queued completion carries no samples.
      if (!ok) *decoded = detail::DecodedSound{};
      // Runs on the main looper, so the Sample is written on the thread where play() reads it and
      // needs no lock. The decoded sound is held by shared pointer so that this const lambda can
      // still move the samples out.
      Runnable completion([self, sample, id, ok, decoded] {
        std::shared_ptr<Impl> pool = self.lock();
        if (!pool || pool->released) return;
        if (ok) {
          sample->channels = decoded->channels;
          sample->sampleRate = decoded->sampleRate;
          sample->data =
              std::make_shared<const std::vector<std::int16_t>>(std::move(decoded->samples));
          sample->ready = true;
        }
        if (pool->listener) pool->listener(pool->owner, id, ok ? 0 : 1);
      });
      // The Impl's address is the token by which release() withdraws these entries.
      Looper::getMainLooper()->enqueue(completion, detail::uptimeMillis(), this);
    }
  }
};

std::shared_ptr<SoundPool> SoundPool::Builder::build() const {
  Engine::get();
  return std::shared_ptr<SoundPool>(new SoundPool(maxStreams_, usage_, contentType_));
}

SoundPool::SoundPool(int maxStreams, int usage, int contentType) : impl_(std::make_shared<Impl>()) {
  // play() counts on at least 1: with a limit of 0 it would look for the weakest stream in an
  // empty map.
  impl_->maxStreams = maxStreams <= 0 ? 1 : maxStreams;
  impl_->usage = usage;
  impl_->contentType = contentType;
  impl_->owner = this;
}

SoundPool::~SoundPool() = default;

// Returns before decoding, so the id cannot be played until the completion has run. A missing file
// gives 0 and no listener call; an unreadable or unknown one gets an id and later status 1.
int SoundPool::load(const std::string& path, int /*priority*/) {
  Impl& p = *impl_;
  if (p.released) return 0;
  if (!isLoadableFile(path)) {
    detail::logError(kTag, "load: missing file " + path);
    return 0;
  }
  int id = ++p.lastSampleId;
  auto sample = std::make_shared<Sample>();
  p.samples[id] = sample;
  {
    std::lock_guard<std::mutex> lock(p.mutex);
    p.jobs.emplace_back(sample, path);
    p.ids.push_back(id);
    // The first load starts the thread, and later ones reuse it.
    if (!p.loader.joinable()) p.loader = std::thread([&p] { p.work(); });
  }
  p.wake.notify_one();
  return id;
}

void SoundPool::setOnLoadCompleteListener(OnLoadCompleteListener listener) {
  impl_->listener = std::move(listener);
}

int SoundPool::play(int sampleId, float leftVolume, float rightVolume, int priority, int loop,
                    float rate) {
  Impl& p = *impl_;
  if (p.released) return 0;
  detail::Mixer& mixer = p.mixer();
  // Ended streams are cleared here first, so they do not count against maxStreams.
  for (auto it = p.streams.begin(); it != p.streams.end();) {
    if (it->second.voice < 0 || mixer.finished(it->second.voice)) {
      p.destroyVoice(it->second);
      it = p.streams.erase(it);
    } else {
      ++it;
    }
  }
  auto found = p.samples.find(sampleId);
  // Checked before any stream is evicted, so an unknown or unready sample costs no playing sound.
  if (found == p.samples.end() || !found->second->ready) return 0;
  std::shared_ptr<Sample> sample = found->second;
  // Evicts the lowest priority, and the oldest among equals. With two streams of priority 1 and
  // sequences 4 and 7, a new priority 1 replaces sequence 4, while a new priority 0 is refused.
  // One eviction is enough since a play adds one stream at most.
  if (static_cast<int>(p.streams.size()) >= p.maxStreams) {
    auto weakest = p.streams.begin();
    for (auto it = p.streams.begin(); it != p.streams.end(); ++it) {
      const Stream& s = it->second;
      const Stream& w = weakest->second;
      if (s.priority < w.priority || (s.priority == w.priority && s.sequence < w.sequence)) {
        weakest = it;
      }
    }
    if (priority < weakest->second.priority) return 0;
    p.destroyVoice(weakest->second);
    p.streams.erase(weakest);
  }
  long long sequence = ++p.playSequence;
  int voice = mixer.create(sample->data, sample->channels, sample->sampleRate,
                           detail::streamLoopCount(loop));
  if (voice < 0) return 0;
  // Gains and rate are set before start() so that the first frames already have them.
  mixer.setGains(voice, gainsFor(sample->channels, leftVolume, rightVolume));
  mixer.setRatio(voice, detail::streamRate(rate));
  mixer.start(voice);
  int id = ++p.lastStreamId;
  Stream stream;
  stream.voice = voice;
  // Moved only now, as the calls above still read the sample.
  stream.sample = std::move(sample);
  stream.priority = priority;
  stream.sequence = sequence;
  p.streams.emplace(id, std::move(stream));
  return id;
}

void SoundPool::pause(int streamId) {
  Stream* s = impl_->findStream(streamId);
  if (!s || s->paused) return;
  if (s->voice >= 0) impl_->mixer().stop(s->voice);
  s->paused = true;
}

void SoundPool::resume(int streamId) {
  Stream* s = impl_->findStream(streamId);
  if (!s || !s->paused) return;
  if (s->voice >= 0) impl_->mixer().start(s->voice);
  s->paused = false;
  // Cleared so that a later autoResume() does not act on a stream already resumed by hand.
  s->autoPaused = false;
}

void SoundPool::stop(int streamId) {
  auto it = impl_->streams.find(streamId);
  if (it == impl_->streams.end()) return;
  impl_->destroyVoice(it->second);
  impl_->streams.erase(it);
}

void SoundPool::setVolume(int streamId, float leftVolume, float rightVolume) {
  Stream* s = impl_->findStream(streamId);
  if (!s || s->voice < 0) return;
  impl_->mixer().setGains(s->voice, gainsFor(s->sample->channels, leftVolume, rightVolume));
}

void SoundPool::setRate(int streamId, float rate) {
  Stream* s = impl_->findStream(streamId);
  if (!s || s->voice < 0) return;
  impl_->mixer().setRatio(s->voice, detail::streamRate(rate));
}

void SoundPool::setLoop(int streamId, int loop) {
  Stream* s = impl_->findStream(streamId);
  if (!s || s->voice < 0 || loop != 0) return;
  impl_->mixer().exitLoop(s->voice);
}

void SoundPool::autoPause() {
  for (auto& [id, s] : impl_->streams) {
    // Streams paused by hand are left unmarked, so autoResume() will not start them.
    if (s.paused) continue;
    if (s.voice >= 0) impl_->mixer().stop(s.voice);
    s.paused = true;
    s.autoPaused = true;
  }
}

void SoundPool::autoResume() {
  for (auto& [id, s] : impl_->streams) {
    if (!s.autoPaused) continue;
    if (s.voice >= 0) impl_->mixer().start(s.voice);
    s.paused = false;
    s.autoPaused = false;
  }
}

// Drops the pool's own reference only: playing streams keep theirs, and a pending load still
// completes and reports.
bool SoundPool::unload(int sampleId) { return impl_->samples.erase(sampleId) > 0; }

void SoundPool::release() {
  Impl& p = *impl_;
  if (p.released) return;
  p.released = true;
  p.endLoader();
  p.destroyStreams();
  // Comes after endLoader() has joined the thread, so no new completion can be queued behind this
  // removal.
  Looper::getMainLooper()->removeToken(impl_.get());
}

}  // namespace droid
