#pragma once
// The updater: keeps the content files current from a manifest that the game
// server signs, hands out verified local copies of them by resource path, and
// checks the client release that the manifest names.
//
// The update store is the folder "updates" of the application's files folder:
// "objects/<sha256>" (one file per distinct content), "archive-files/<sha256>/"
// (members extracted from resource archives), "active.json" and
// "active.signed" (the installed set: the signed manifest, and its payload's
// text made from it), "highest-sequence.json" (the highest sequence of an
// installed set, so that an accepted manifest never goes back).

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "droid/data/io.h"
#include "droid/data/json.h"
#include "droid/data/streams.h"
#include "game/net/Http.h"
#include "game/net/Translator.h"

namespace orvek {

class Updater {
 public:
  // (translated text, done bytes, total bytes), on the thread that runs the sync.
  using Progress = std::function<void(const std::string& text, long long done, long long total)>;

  static constexpr const char* PACKAGE = "devizu.orvek.client";

  // filesDir: the application's "files" folder. IllegalArgumentException
  // "Updater language is required" without a translation service.
  Updater(const droid::File& filesDir, std::string base, std::shared_ptr<const Translator> i18n);
  // The same for an application context (anything with getFilesDir()).
  template <class Context>
  Updater(Context* context, std::string base, std::shared_ptr<const Translator> i18n)
      : Updater(droid::File(context->getFilesDir()), std::move(base), std::move(i18n)) {}

  // The translation service the updater was built with (never null).
  const std::shared_ptr<const Translator>& translator() const { return i18n; }

  // RSASSA-PKCS1-v1_5 with SHA-256 over the payload, under the build's update key.
  static bool signatureValid(const std::vector<unsigned char>& payload,
                             const std::vector<unsigned char>& signature);
  // Checks a signed manifest document and returns its payload.
  droid::JSONObject verify(const std::vector<uint8_t>& document);
  // The sequence of a sequence record or installed payload text; 0 when missing.
  long long trustedSequence(const droid::File& file) const;
  // Refuses a sequence below the installed or recorded one and raises the record to it.
  void rememberSequence(long long sequence);
  void saveSequence(const droid::File& target, long long sequence);
  // Re-verifies the installed set from disk, without the network, and installs it.
  droid::JSONObject resumeInstalled();

  // Brings the store to the server's newest manifest. True only when a client
  // installer was started (never on this platform).
  bool sync(const Progress& progress, bool windows);
  void fetch(const droid::JSONObject& payload, const std::map<std::string, long long>& wanted,
             const std::set<std::string>& missing, long long total, const Progress& progress);
  void store(const std::string& sha256, long long size, droid::InputStream* stream,
             std::vector<uint8_t>* buffer, const std::function<void(int)>& counter);
  // The same, continuing a ".part" file that already holds the first `have`
  // bytes of the object (the stream then starts at byte `have`).
  void store(const std::string& sha256, long long size, long long have, droid::InputStream* stream,
             std::vector<uint8_t>* buffer, const std::function<void(int)>& counter);
  std::vector<uint8_t> get(const std::string& path, int limit);
  static std::string hash(const droid::File& file);
  static std::string hex(const std::vector<uint8_t>& bytes);

  // A checked resource path, decoded.
  static std::string resourcePath(const std::string& text);
  // Whether the installed manifest lists the path and its object exists.
  bool holds(const std::string& path);
  // The verified local file of a resource path.
  droid::File file(const std::string& path);
  // file(), after a content sync when the installed set lacks the path.
  droid::File named(const std::string& path);

  // The client release named by the manifest. The running client is never
  // replaced here: a leftover installer is removed and false returned.
  bool installWindowsUpdate(const droid::JSONObject& windows, const Progress& progress);
  // Downloads the release's installer into the store, checks its length and
  // SHA-256 against the manifest, and returns "OrvekDevizu-Update.exe".
  droid::File downloadInstaller(const droid::JSONObject& windows, const Progress& progress);

  const droid::File& updates() const { return updatesDir; }
  droid::JSONObject installedManifest();

  // Process-wide: every operation that reads the network manifest or writes the store.
  static std::recursive_mutex updateLock;

  // Test seams: the update key (Base64 DER; empty restores the build's), the
  // time-outs and the base deadline of later downloads, and a fault called
  // before each write, flush and rename of the store's small files with that
  // step and the ".next" file's name ("write active.next"), which may throw.
  static void setUpdateKeyForTesting(const std::string& base64Der);
  void setTimeoutsForTesting(int connectMillis, int readMillis, int deadlineMillis = 120000);
  void setFaultForTesting(std::function<void(const std::string& step)> fault);

 private:
  void checkSequence(long long sequence);
  long long recordedSequence();
  long long installedSequence();
  void cleanUp(const droid::JSONObject& payload);
  droid::File fileLocked(const std::string& path);
  // A download of about `bytes` bytes: its deadline grows with them.
  std::shared_ptr<HttpURLConnection> connect(const std::string& path, long long bytes = 0);
  // Signature, schema and package of a signed manifest document; its payload.
  droid::JSONObject signedPayload(const std::vector<uint8_t>& document) const;
  // Writes `next`, makes it durable and moves it over `target`; `next` is
  // removed when any step fails.
  void writeDurably(const droid::File& next, const droid::File& target,
                    const std::vector<uint8_t>& bytes);

  std::shared_ptr<const Translator> i18n;
  std::string baseUrl;
  droid::File updatesDir;
  droid::File objectsDir;
  droid::JSONObject installed{nullptr};  // guarded by instanceLock
  std::recursive_mutex instanceLock;
  int connectTimeout_ = 15000;
  int readTimeout_ = 30000;
  int deadline_ = 120000;
  std::function<void(const std::string&)> fault_;
};

}  // namespace orvek
