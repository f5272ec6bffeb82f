/*
 * Keeps the game's resources on disk in step with a signed manifest and finds them by path. sync
 * fetches the manifest, checks its signature and sequence, downloads missing objects under their
 * SHA-256 names and then switches the active pair of files; resumeInstalled loads that pair again
 * without the network. Lookups go through the installed manifest in memory and throw while there
 * is none. updateLock serialises syncs, resumes and sequence changes, instanceLock guards the
 * installed manifest, and code that needs both takes updateLock first.
 */
#include "game/net/Updater.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <climits>
#include <cstring>
#include <filesystem>

#include "droid/content/openssl_once.h"
#include "droid/data/codec.h"
#include "droid/data/zip.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/lang/system.h"
#include "droid/lang/unicode.h"
#include "game/common/Saturated.h"
#include "game/net/Api.h"
#include "game/net/BuildInfo.h"
#include "game/net/NetErrors.h"
#include "game/net/Sha256.h"

namespace orvek {

// Static, so it covers all Updater objects of the process, and recursive, because sync holds it
// while calling verify and rememberSequence, which lock it again.
std::recursive_mutex Updater::updateLock;

namespace {

constexpr long long kMaxObject = 100663296;     // 96 MiB
constexpr long long kMaxInstaller = 134217728;  // 128 MiB
constexpr long long kMaxGap = 262144;           // bytes read and dropped between ranges
// Compared with ">", so progress is reported again once 200 ms have passed.
constexpr long long kProgressNs = 199999999;
constexpr int kManifestLimit = 2097152;
// Largest unpacked size, 32 MiB, of an archive member that fileLocked extracts.
constexpr long long kMaxArchived = 33554432;
// Deadlines of the downloads: every request gets two minutes, a range of a
// pack or an installer one more second for each kDeadlineBytes it carries.
constexpr long long kDeadlineBytes = 16384;

std::mutex keyMutex;
std::string keyOverride;  // guarded by keyMutex

// Returns a copy made under the lock, so a key set meanwhile cannot change the text while it is
// being decoded.
std::string updateKey() {
  std::lock_guard<std::mutex> lock(keyMutex);
  return keyOverride.empty() ? BuildInfo::UPDATE_KEY : keyOverride;
}

// Upper-case digits are refused, which leaves one spelling for each digest. Accepted text holds no
// dot or separator, and that matters because it becomes a file name in objectsDir.
bool isHex64(const std::string& s) {
  if (s.size() != 64) return false;
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Takes the earliest queued error and clears the rest, so that they do not turn up in a later,
// unrelated report.
std::string opensslError() {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  return std::to_string(code);
}

droid::JSONObject parseObject(const std::vector<uint8_t>& bytes) {
  return droid::JSONObject(droid::jstr::fromUtf8Bytes(bytes));
}

void logFailure(const std::string& what, const std::exception& e) {
  const auto* t = dynamic_cast<const droid::Throwable*>(&e);
  droid::Log::w("OrvekUpdate",
                what + ": " + (t ? t->javaName() : "std::exception") + ": " + e.what());
}

// weakly_canonical resolves links in the part of the path that exists and normalises the rest, so
// this also works for a file that has not been extracted yet.
std::string canonicalPath(const droid::File& file) {
  std::error_code ec;
  auto absolute = std::filesystem::absolute(std::filesystem::path(file.getPath()), ec);
  if (ec) throw droid::IOException("Caminho inválido: " + file.getPath());
  auto canonical = std::filesystem::weakly_canonical(absolute, ec);
  if (ec) throw droid::IOException("Caminho inválido: " + file.getPath());
  return canonical.lexically_normal().string();
}

}  // namespace

// --- Construction and trust ---------------------------------------------------------

Updater::Updater(const droid::File& filesDir, std::string base,
                 std::shared_ptr<const Translator> translator)
    : i18n(std::move(translator)), baseUrl(std::move(base)) {
  // Failure and progress texts go through the translator, so a null one is refused here and not at
  // the first error.
  if (!i18n) throw droid::IllegalArgumentException("Updater language is required");
  updatesDir = droid::File(filesDir, "updates");
  objectsDir = droid::File(updatesDir, "objects");
  objectsDir.mkdirs();
}

void Updater::setUpdateKeyForTesting(const std::string& base64Der) {
  std::lock_guard<std::mutex> lock(keyMutex);
  keyOverride = base64Der;
}

void Updater::setTimeoutsForTesting(int connectMillis, int readMillis, int deadlineMillis) {
  connectTimeout_ = connectMillis;
  readTimeout_ = readMillis;
  deadline_ = deadlineMillis;
}

void Updater::setFaultForTesting(std::function<void(const std::string& step)> fault) {
  fault_ = std::move(fault);
}

// Writes and syncs the bytes under the name next and then moves that file onto target, so target
// is not touched until the whole content is on disk. Both names should lie in the same folder for
// the move to be a plain rename.
void Updater::writeDurably(const droid::File& next, const droid::File& target,
                           const std::vector<uint8_t>& bytes) {
  // The test hook runs before each stage with a text such as "sync active.next"; an exception it
  // throws takes the same clean-up path as a real failure.
  auto step = [&](const char* what) {
    if (fault_) fault_(std::string(what) + " " + next.getName());
  };
  {
    droid::FileOutputStream out(next, false);
    try {
      step("write");
      out.write(bytes.data(), 0, bytes.size());
      step("sync");
      out.sync();
    } catch (...) {
      // A half-written file (a full disk) is never left behind.
      try {
        out.close();
      } catch (...) {
      }
      droid::Files::deleteIfExists(next);
      throw;
    }
    // The bytes were synced already, so a failing close loses nothing and is ignored.
    try {
      out.close();
    } catch (const std::exception&) {
    }
  }
  try {
    step("rename");
    droid::Files::move(next, target, true, true);
  } catch (...) {
    droid::Files::deleteIfExists(next);
    throw;
  }
}

// Checks an RSA PKCS#1 v1.5 signature over the SHA-256 of the payload. False means the signature
// does not match; an unusable key is thrown instead, so that it is not mistaken for a bad
// manifest.
bool Updater::signatureValid(const std::vector<unsigned char>& payload,
                             const std::vector<unsigned char>& signature) {
  droid::openSslOnce();
  std::vector<uint8_t> der;
  try {
    der = droid::Base64::decode(updateKey(), false);
  } catch (const droid::IllegalArgumentException&) {
    throw droid::GeneralSecurityException("Chave de atualização inválida (base64).");
  }
  const unsigned char* p = der.data();
  EVP_PKEY* key = d2i_PUBKEY(nullptr, &p, static_cast<long>(der.size()));
  if (!key || EVP_PKEY_get_base_id(key) != EVP_PKEY_RSA) {
    // EVP_PKEY_free accepts null, so this branch serves both a key that did not parse and one that
    // is not RSA.
    EVP_PKEY_free(key);
    throw droid::GeneralSecurityException("Chave de atualização inválida (" + opensslError() +
                                          ").");
  }
  // EVP_PKEY_verify takes the finished digest, not the message.
  const std::vector<uint8_t> digest = MessageDigest::sha256(payload);
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key, nullptr);
  // Stays -1 when the setup fails, which the tests below tell apart from 0, a signature that does
  // not match.
  int rc = -1;
  if (ctx && EVP_PKEY_verify_init(ctx) == 1 &&
      EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
      EVP_PKEY_CTX_set_signature_md(ctx, EVP_sha256()) == 1) {
    rc = EVP_PKEY_verify(ctx, signature.data(), signature.size(), digest.data(), digest.size());
  }
  EVP_PKEY_CTX_free(ctx);
  EVP_PKEY_free(key);
  if (rc == 1) return true;
  // A signature of the wrong length is as untrusted as a wrong one.
  if (rc == 0 || signature.size() != static_cast<size_t>((3072 + 7) / 8)) {
    ERR_clear_error();
    return false;
  }
  throw droid::GeneralSecurityException("Assinatura ilegível (OpenSSL " + opensslError() + ").");
}

// Accepts a document without raising the recorded sequence. sync does that through
// rememberSequence after the switch, so a download that fails does not shut out the set still in
// use.
droid::JSONObject Updater::verify(const std::vector<uint8_t>& document) {
  std::lock_guard<std::recursive_mutex> lock(updateLock);
  droid::JSONObject payload = signedPayload(document);
  checkSequence(payload.getLong("sequence"));
  return payload;
}

droid::JSONObject Updater::signedPayload(const std::vector<uint8_t>& document) const {
  // The document comes from the server: its failures never quote it.
  droid::JSONQuietScope quiet;
  const droid::JSONObject doc = parseObject(document);
  const std::vector<uint8_t> payloadBytes = droid::Base64::decode(doc.getString("payload"), false);
  const std::vector<uint8_t> signature = droid::Base64::decode(doc.getString("signature"), false);
  // The signature covers the decoded payload bytes exactly as sent, so they are checked before
  // they are parsed; parsing and printing them again could change the bytes.
  if (!signatureValid(payloadBytes, signature)) {
    throw droid::SecurityException(i18n->t("transport.update.signature"));
  }
  droid::JSONObject payload = parseObject(payloadBytes);
  const int schema = intAt(payload, "schema");
  const long long sequence = payload.getLong("sequence");
  // The sequence must be positive because 0 stands for "no sequence" in trustedSequence and its
  // callers.
  if (schema != 1 || payload.optString("package") != PACKAGE || sequence <= 0) {
    throw droid::SecurityException(i18n->t("transport.update.manifest"));
  }
  return payload;
}

// Serves both highest-sequence.json and active.json, since both carry schema, package and
// sequence. A missing file gives 0, so a first sync has no lower limit; a file with wrong fields
// throws, and the callers treat it as damaged.
long long Updater::trustedSequence(const droid::File& file) const {
  if (!file.exists()) return 0;
  const droid::JSONObject record = parseObject(droid::Files::readAllBytes(file));
  const long long sequence = record.getLong("sequence");
  const int schema = intAt(record, "schema");
  if (schema == 1 && record.optString("package") == PACKAGE && sequence > 0) return sequence;
  throw droid::SecurityException(i18n->t("transport.update.manifest"));
}

// The record, or 0 when it is missing or damaged: a damaged record is removed
// (and logged), so that it never locks the player out; the installed set's
// sequence stands in for it until it is written again.
long long Updater::recordedSequence() {
  const droid::File record(updatesDir, "highest-sequence.json");
  try {
    return trustedSequence(record);
  } catch (const std::exception& e) {
    logFailure("damaged sequence record replaced", e);
    droid::Files::deleteIfExists(record);
    const long long installedNow = installedSequence();
    // Without a usable installed set no record is written, and the 0 returned lets any positive
    // sequence pass.
    if (installedNow > 0) {
      saveSequence(record, installedNow);
      return installedNow;
    }
    return 0;
  }
}

// Reads the number from disk and not from the manifest in memory, so it also works before
// resumeInstalled has run. Unlike the record, a damaged file is left in place.
long long Updater::installedSequence() {
  try {
    return trustedSequence(droid::File(updatesDir, "active.json"));
  } catch (const std::exception& e) {
    logFailure("damaged installed manifest ignored", e);
    return 0;
  }
}

// The lower limit is the larger of the record and the installed sequence, and an equal number
// passes, so the same manifest can be synced again. With record 7, installed 9 and offered 8, the
// record is first raised to 9 and then 8 is refused; 9 would pass.
void Updater::checkSequence(long long a) {
  const long long h = recordedSequence();
  const long long m = std::max(h, installedSequence());
  if (a < m) {
    if (h < m) saveSequence(droid::File(updatesDir, "highest-sequence.json"), m);
    throw droid::SecurityException(i18n->t("transport.update.old"));
  }
}

// Raises the record and never lowers it: a sequence below the limit throws in checkSequence, and
// an equal one writes nothing.
void Updater::rememberSequence(long long a) {
  std::lock_guard<std::recursive_mutex> lock(updateLock);
  checkSequence(a);
  if (recordedSequence() < a) saveSequence(droid::File(updatesDir, "highest-sequence.json"), a);
}

// The temporary name is the same for every call, so two writers must not overlap; the callers here
// run under updateLock.
void Updater::saveSequence(const droid::File& target, long long sequence) {
  droid::JSONObject record;
  record.put("schema", 1);
  record.put("package", PACKAGE);
  record.put("sequence", sequence);
  updatesDir.mkdirs();
  writeDurably(droid::File(updatesDir, "highest-sequence.next"), target,
               droid::jstr::utf8Bytes(record.toString()));
}

// Takes up the set that the last sync left on disk. The signed document decides what is installed;
// active.json supplies the sequence to compare with and is rewritten when the two differ.
droid::JSONObject Updater::resumeInstalled() {
  std::lock_guard<std::recursive_mutex> lock(updateLock);
  const droid::File active(updatesDir, "active.json");
  const droid::File signedFile(updatesDir, "active.signed");
  const droid::File signedNext(updatesDir, "active.signed.next");
  droid::JSONObject payload = signedPayload(droid::Files::readAllBytes(signedFile));
  long long sequence = payload.getLong("sequence");
  const long long listed = installedSequence();
  if (sequence != listed && signedNext.isFile()) {
    // An older client moved the payload text first: a whole signed document
    // that names the same sequence may still wait beside it.
    try {
      droid::JSONObject waiting = signedPayload(droid::Files::readAllBytes(signedNext));
      // With 5 in active.signed and 6 in active.json, a waiting document that names 6 is moved
      // into place and the pair agrees again. One that names another number is deleted below.
      if (waiting.getLong("sequence") == listed) {
        droid::Files::move(signedNext, signedFile, true, true);
        payload = waiting;
        sequence = listed;
      }
    } catch (const std::exception& e) {
      logFailure("unusable " + signedNext.getName() + " removed", e);
    }
    droid::Files::deleteIfExists(signedNext);
  }
  if (sequence != listed) {
    // A pair left mixed by an interrupted switch: the signed document is what
    // verifies, so the payload text is made again from it. Only the record
    // judges its sequence, since the payload text cannot be trusted alone.
    if (sequence < recordedSequence()) {
      throw droid::SecurityException(i18n->t("transport.update.old"));
    }
    droid::Log::w("OrvekUpdate", "installed set repaired from its signed manifest (sequence " +
                                     std::to_string(sequence) + ", listed " +
                                     std::to_string(listed) + ")");
    writeDurably(droid::File(updatesDir, "active.next"), active,
                 droid::jstr::utf8Bytes(payload.toString()));
  } else {
    checkSequence(sequence);
  }
  {
    // Held just for the assignment, so lookups on other threads do not wait for the disk work done
    // under updateLock.
    std::lock_guard<std::recursive_mutex> instance(instanceLock);
    installed = payload;
  }
  // Has to follow the rewrite of active.json: checkSequence reads that file again, and a higher
  // number still in it would refuse this sequence.
  rememberSequence(sequence);
  return payload;
}

droid::JSONObject Updater::installedManifest() {
  std::lock_guard<std::recursive_mutex> lock(instanceLock);
  return installed;
}

// --- Content sync ------------------------------------------------------------------

std::string Updater::hex(const std::vector<uint8_t>& bytes) { return MessageDigest::hex(bytes); }

// Reads in pieces of 64 KiB, so that a large object need not fit in memory.
std::string Updater::hash(const droid::File& file) {
  droid::FileInputStream in(file);
  MessageDigest md;
  std::vector<uint8_t> buffer(65536);
  try {
    for (;;) {
      const int n = in.read(buffer.data(), 0, static_cast<int>(buffer.size()));
      if (n < 0) break;
      md.update(buffer.data(), 0, n);
    }
  } catch (...) {
    try {
      in.close();
    } catch (...) {
    }
    throw;
  }
  try {
    // The digest already covers all bytes read, so a failing close does not matter.
    in.close();
  } catch (const std::exception&) {
  }
  return hex(md.digest());
}

std::shared_ptr<HttpURLConnection> Updater::connect(const std::string& path, long long bytes) {
  auto c = std::make_shared<HttpURLConnection>(baseUrl + path);
  // A redirect is not followed; its status reaches the caller, where it fails the status check.
  c->setInstanceFollowRedirects(false);
  c->setConnectTimeout(connectTimeout_);
  c->setReadTimeout(readTimeout_);
  // The division comes first, so whole blocks count: a range of 1048576 bytes is 64 blocks and
  // adds 64000 ms to deadline_, while 16383 bytes add nothing.
  const long long deadline = deadline_ + std::max(0LL, bytes) / kDeadlineBytes * 1000;
  c->setDeadline(static_cast<int>(std::min<long long>(deadline, INT_MAX)));
  return c;
}

std::vector<uint8_t> Updater::get(const std::string& path, int limit) {
  auto c = connect(path);
  // Disconnects on every way out, including the throw for a wrong status.
  struct Closer {
    HttpURLConnection& c;
    ~Closer() { c.disconnect(); }
  } closer{*c};
  const int status = c->getResponseCode();
  if (status != 200) {
    throw droid::IOException(i18n->t("transport.update.unavailable", {droid::Obj(status)}));
  }
  return Api::read(c->getInputStream(), limit);
}

void Updater::store(const std::string& sha256, long long size, droid::InputStream* stream,
                    std::vector<uint8_t>* buffer, const std::function<void(int)>& counter) {
  // With nothing held the ".part" file is written from the start.
  store(sha256, size, 0, stream, buffer, counter);
}

// Completes the ".part" file of one object and gives it its final name when the digest matches.
// The stream must stand at byte have of the object, and size - have bytes are taken from it. When
// that is 0 the stream is not touched and may be null. A transfer that breaks off keeps the
// ".part" file, a wrong digest removes it.
void Updater::store(const std::string& sha256, long long size, long long have,
                    droid::InputStream* stream, std::vector<uint8_t>* buffer,
                    const std::function<void(int)>& counter) {
  const droid::File part(objectsDir, sha256 + ".part");
  const droid::File target(objectsDir, sha256);
  MessageDigest md;
  if (have > 0) {
    // The bytes of an interrupted transfer count towards the digest.
    droid::FileInputStream in(part);
    long long left = have;
    while (left > 0) {
      const int n =
          in.read(buffer->data(), 0, static_cast<int>(std::min<long long>(left, buffer->size())));
      if (n < 0) throw droid::IOException(i18n->t("transport.update.incomplete"));
      md.update(buffer->data(), 0, n);
      left -= n;
    }
    in.close();
  }
  {
    droid::FileOutputStream out(part, have > 0);
    try {
      long long remaining = size - have;
      while (remaining > 0) {
        // Never asks for more than the rest of this object, because the next object of the pack
        // may follow in the same stream.
        const int want = static_cast<int>(
            std::min<long long>(remaining, static_cast<long long>(buffer->size())));
        const int n = stream->read(buffer->data(), 0, want);
        if (n < 0) throw droid::IOException(i18n->t("transport.update.incomplete"));
        out.write(buffer->data(), 0, static_cast<size_t>(n));
        md.update(buffer->data(), 0, n);
        // Counts bytes from the stream alone; fetch has already added those held from an earlier
        // transfer.
        counter(n);
        remaining -= n;
      }
      // The object must be on disk before it takes its final name.
      out.sync();
    } catch (...) {
      // What arrived stays in the ".part" file: the next sync goes on from there.
      try {
        out.close();
      } catch (...) {
      }
      throw;
    }
    try {
      out.close();
    } catch (const std::exception&) {
    }
  }
  // An object gets its bare hash as a name only after this comparison, so a file under such a name
  // was complete and correct when it was moved there.
  if (hex(md.digest()) == sha256) {
    droid::Files::move(part, target, true, true);
    return;
  }
  // The rejected bytes must go, or the next sync would resume from them and fail again.
  if (!part.remove() && part.exists()) throw droid::IOException(part.getPath());
  throw droid::SecurityException(i18n->t("transport.update.corrupt"));
}

// Brings the content up to the server's manifest, in the order verify, download, switch, raise the
// record, clean up. A failure before the switch leaves the earlier set in use. It returns true
// only when installWindowsUpdate takes over, before any content is touched.
bool Updater::sync(const Progress& progress, bool windows) {
  std::lock_guard<std::recursive_mutex> lock(updateLock);
  droid::JSONQuietScope quiet;  // the manifest is the server's text
  const std::vector<uint8_t> document = get("/android/latest.json", kManifestLimit);
  const droid::JSONObject payload = verify(document);
  if (windows && installWindowsUpdate(payload.getJSONObject("windows"), progress)) return true;

  const droid::JSONObject files = payload.getJSONObject("files");
  if (files.length() > 12000) {
    throw droid::SecurityException(i18n->t("transport.update.too_large"));
  }
  const droid::File active(updatesDir, "active.json");
  const std::string payloadText = payload.toString();
  bool same = false;
  if (active.isFile()) {
    // When the manifest text is unchanged, objects already on disk are accepted by size alone;
    // otherwise each one of the right size is hashed again.
    same = droid::jstr::fromUtf8Bytes(droid::Files::readAllBytes(active)) == payloadText;
  }
  std::map<std::string, long long> wanted;
  std::set<std::string> missing;
  long long total = 0;
  for (const std::string& name : files.keys()) {
    // Names must already be in the form resourcePath returns, because lookups search for that
    // form. "/a%20b" decodes to "/a b", differs from itself and is refused.
    if (resourcePath(name) != name) {
      throw droid::SecurityException(i18n->t("transport.update.path"));
    }
    const droid::JSONObject entry = files.getJSONObject(name);
    const std::string sha = entry.getString("sha256");
    const long long size = entry.getLong("size");
    if (!isHex64(sha) || size < 0 || size > kMaxObject) {
      throw droid::SecurityException(i18n->t("transport.update.file"));
    }
    // Several names may share one object, which is then checked and counted once. Their sizes must
    // agree, since fetch works out pack offsets from them.
    auto known = wanted.find(sha);
    if (known != wanted.end()) {
      if (known->second != size) {
        throw droid::SecurityException(i18n->t("transport.update.metadata"));
      }
      continue;
    }
    wanted.emplace(sha, size);
    const droid::File object(objectsDir, sha);
    bool present = object.isFile() && object.length() == size;
    if (present && !same) {
      try {
        present = hash(object) == sha;
      } catch (const droid::IOException& e) {
        // An object that cannot be read is fetched again.
        logFailure("unreadable object " + sha, e);
        present = false;
      }
    }
    if (!present) {
      missing.insert(sha);
      // Counts the whole object even if part of it is held already; fetch starts its progress from
      // the held bytes.
      total += size;
    }
  }
  if (!missing.empty()) {
    progress(i18n->tpv("transport.update.updating", static_cast<double>(missing.size()),
                       {droid::Obj(static_cast<int>(missing.size()))}),
             0, total);
  } else {
    progress(i18n->t("transport.update.current"), 0, total);
  }
  // Must finish before the switch: a throw here leaves active.signed and active.json as they were.
  if (!missing.empty()) fetch(payload, wanted, missing, total, progress);

  // Switch. The signed document is the one step that commits: once it is in
  // place the set is the new one, and the payload text beside it, written
  // next, is only what can be made again from it (resumeInstalled repairs a
  // pair whose second write did not happen).
  updatesDir.mkdirs();
  writeDurably(droid::File(updatesDir, "active.signed.next"),
               droid::File(updatesDir, "active.signed"), document);
  writeDurably(droid::File(updatesDir, "active.next"), active, droid::jstr::utf8Bytes(payloadText));
  {
    std::lock_guard<std::recursive_mutex> instance(instanceLock);
    installed = payload;
  }
  // The record is raised only now that the set is in use.
  rememberSequence(payload.getLong("sequence"));
  // Comes after the switch, because it deletes objects that only the earlier set lists.
  cleanUp(payload);
  return false;
}

// Chooses a pack, works out where the missing objects lie in it and downloads those ranges. A pack
// is read as its objects laid end to end in the order of their hashes, which is the map's own
// order, so offsets follow from the sizes: objects of 100, 40 and 60 bytes start at 0, 100 and
// 140.
void Updater::fetch(const droid::JSONObject& payload,
                    const std::map<std::string, long long>& wanted,
                    const std::set<std::string>& missing, long long total,
                    const Progress& progress) {
  const droid::JSONObject packs = payload.optJSONObject("packs");
  if (!packs) throw droid::SecurityException(i18n->t("transport.update.manifest"));
  // What the chosen pack contains: the full pack has every wanted object, a delta fewer. It must
  // change together with pack, or the offsets would be wrong.
  std::map<std::string, long long> objects = wanted;
  droid::JSONObject pack = packs.getJSONObject("full");
  const droid::File active(updatesDir, "active.json");
  const droid::JSONObject from = packs.optJSONObject("from");
  if (active.isFile() && from) {
    droid::JSONObject current(nullptr);
    try {
      current = parseObject(droid::Files::readAllBytes(active));
    } catch (const std::exception& e) {
      logFailure("installed manifest unreadable; full pack used", e);
    }
    // Deltas are keyed by the sequence they start from, so with sequence 7 installed the entry "7"
    // is looked up.
    const droid::JSONObject delta = current ? from.optJSONObject(current.opt("sequence").toString())
                                            : droid::JSONObject(nullptr);
    if (delta) {
      // A delta is taken to hold the wanted objects that the installed manifest does not list.
      std::map<std::string, long long> deltaObjects = wanted;
      const droid::JSONObject installedFiles = current.optJSONObject("files");
      if (installedFiles) {
        for (const std::string& name : installedFiles.keys()) {
          const droid::JSONObject entry = installedFiles.optJSONObject(name);
          if (entry) deltaObjects.erase(entry.optString("sha256"));
        }
      }
      bool covers = true;
      // An object that the installed manifest lists but that is damaged or gone from disk is not
      // in the delta; the full pack is used then.
      for (const auto& sha : missing) covers = covers && deltaObjects.count(sha) > 0;
      long long sum = 0;
      for (const auto& [sha, size] : deltaObjects) sum += size;
      // The sizes must add up because the offsets are worked out and not sent; a delta without a
      // size gives -1, which no sum equals.
      if (covers && delta.optLong("size", -1) == sum) {
        objects = std::move(deltaObjects);
        pack = delta;
      }
    }
  }
  long long sum = 0;
  for (const auto& [sha, size] : objects) sum += size;
  const std::string packSha = pack.getString("sha256");
  const long long packSize = pack.getLong("size");
  // Applies to either pack: another total would mean another layout, and the ranges would cut
  // objects at the wrong places.
  if (!isHex64(packSha) || packSize != sum) {
    throw droid::SecurityException(i18n->t("transport.update.manifest"));
  }

  struct Range {
    long long offset, size;  // the bytes still to fetch, in the pack
    std::string sha;
    long long objectSize, have;  // the whole object, and what its ".part" file holds
  };
  std::vector<Range> ranges;
  std::vector<uint8_t> buffer(65536);
  long long offset = 0;
  for (const auto& [sha, size] : objects) {
    if (missing.count(sha)) {
      if (size == 0) {
        // An empty object has no bytes to request, so it is made directly; store still compares
        // its digest with the name.
        store(sha, 0, nullptr, &buffer, [](int) {});
      } else {
        const droid::File part(objectsDir, sha + ".part");
        long long have = part.isFile() ? part.length() : 0;
        // A ".part" file as long as its object or longer leaves nothing to request, so it is
        // dropped and the object fetched from its start.
        if (have >= size) {
          droid::Files::deleteIfExists(part);
          have = 0;
        }
        // With 300 bytes held of a 1000-byte object at offset 5000, the range starts at 5300 and
        // is 700 bytes long.
        ranges.push_back({offset + have, size - have, sha, size, have});
      }
    }
    // Objects that are not missing also take up room in the pack, so the offset moves past them
    // too.
    offset += size;
  }
  long long done = 0;
  // Held bytes count as done from the start, so that progress can reach total.
  for (const Range& r : ranges) done += r.have;
  long long lastReport = droid::System::nanoTime();
  auto counter = [&](int n) {
    done += n;
    const long long now = droid::System::nanoTime();
    if (now - lastReport > kProgressNs) {
      progress(i18n->t("transport.update.downloading"), done, total);
      lastReport = now;
    }
  };
  size_t i = 0;
  while (i < ranges.size()) {
    // Joins following ranges into one request while the gap to each is at most 262144 bytes.
    // Ranges 0 to 100000 and 300000 to 400000 have a gap of 200000 and go out as "bytes=0-399999";
    // a second range starting at 400000 would get its own request.
    size_t j = i + 1;
    while (j < ranges.size() &&
           ranges[j].offset - (ranges[j - 1].offset + ranges[j - 1].size) <= kMaxGap) {
      ++j;
    }
    const long long start = ranges[i].offset;
    // This end is exclusive, while the last byte in a Range header is inclusive, hence the end - 1
    // below.
    const long long end = ranges[j - 1].offset + ranges[j - 1].size;
    auto c = connect("/android/packs/" + packSha, end - start);
    struct Closer {
      HttpURLConnection& c;
      ~Closer() { c.disconnect(); }
    } closer{*c};
    c->setRequestProperty("Range",
                          "bytes=" + std::to_string(start) + "-" + std::to_string(end - 1));
    // A compressed body would no longer match the byte positions counted below.
    c->setRequestProperty("Accept-Encoding", "identity");
    const int status = c->getResponseCode();
    const auto contentRange = c->getHeaderField("Content-Range");
    const std::string expected = "bytes " + std::to_string(start) + "-" + std::to_string(end - 1) +
                                 "/" + std::to_string(packSize);
    // Only the exact range of a pack of the expected size will do. A 200 answer would start at
    // byte 0 of the pack, and the objects would be cut from the wrong bytes.
    if (status != 206 || !contentRange || *contentRange != expected) {
      throw droid::IOException(i18n->t("transport.update.response"));
    }
    auto stream = c->getInputStream();
    droid::ClosingGuard streamCloser(*stream);
    long long position = start;
    for (size_t k = i; k < j; ++k) {
      // Covers objects that are not needed as well as the held beginning of the next one, since a
      // range's offset already lies behind the held bytes.
      long long skip = ranges[k].offset - position;
      while (skip > 0) {
        const int n =
            stream->read(buffer.data(), 0, static_cast<int>(std::min<long long>(skip, 65536)));
        if (n < 0) throw droid::IOException(i18n->t("transport.update.incomplete"));
        skip -= n;
      }
      store(ranges[k].sha, ranges[k].objectSize, ranges[k].have, stream.get(), &buffer, counter);
      position = ranges[k].offset + ranges[k].size;
    }
    i = j;
  }
  progress(i18n->t("transport.update.verified"), total, total);
}

// Removes what the new set no longer lists. The set is already in use, so a
// failure here is logged and never fails the sync.
void Updater::cleanUp(const droid::JSONObject& payload) {
  // Names are compared whole, so ".part" files left in objectsDir are never in this set and go as
  // well.
  std::set<std::string> keep;
  const droid::JSONObject files = payload.getJSONObject("files");
  for (const std::string& name : files.keys()) {
    keep.insert(files.getJSONObject(name).getString("sha256"));
  }
  for (const droid::File& entry : objectsDir.listFiles()) {
    if (keep.count(entry.getName())) continue;
    if (!droid::Files::deleteRecursively(entry) && entry.exists()) {
      droid::Log::w("OrvekUpdate", "cannot delete " + entry.getPath());
    }
  }
  for (const droid::File& entry : droid::File(updatesDir, "archive-files").listFiles()) {
    // Folders here are named after the hash of their archive and stay while the manifest lists it.
    // A plain file under such a name is removed, since it would block the folder.
    if (keep.count(entry.getName()) && entry.isDirectory()) continue;
    if (!droid::Files::deleteRecursively(entry) && entry.exists()) {
      droid::Log::w("OrvekUpdate", "cannot delete " + entry.getPath());
    }
  }
}

// --- Resource lookup ----------------------------------------------------------------

std::string Updater::resourcePath(const std::string& text) {
  auto isHexDigit = [](unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  };
  static const char* illegal = "\"<>\\^`{|}[]";
  // Checks the raw text before anything is decoded, so the decoding below can rely on two hex
  // digits after each "%". Bytes from 0x80 up pass and are read as UTF-8 later.
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The test for c <= 0x20 must come before strchr, which would find a zero byte as the end of
    // its list.
    if (c <= 0x20 || c == 0x7F || (c < 0x80 && std::strchr(illegal, c))) {
      throw URISyntaxException("Illegal character in path at index " + std::to_string(i) + ": " +
                               text);
    }
    if (c == '%') {
      if (i + 2 >= text.size() || !isHexDigit(static_cast<unsigned char>(text[i + 1])) ||
          !isHexDigit(static_cast<unsigned char>(text[i + 2]))) {
        throw URISyntaxException("Malformed escape pair at index " + std::to_string(i) + ": " +
                                 text);
      }
    }
  }
  auto refuse = []() { return droid::SecurityException("Caminho de recurso inválido."); };
  const size_t colon = text.find(':');
  const size_t k = text.find_first_of("/?#");
  // A colon counts as the end of a scheme only before the first "/", "?" or "#": "http:/x" is
  // refused, "/a:b" goes on.
  if (colon != std::string::npos && colon >= 1 && (k == std::string::npos || colon < k) &&
      std::isalpha(static_cast<unsigned char>(text[0]))) {
    if (colon == 1) throw refuse();
    bool scheme = true;
    for (size_t i = 1; i < colon; ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') scheme = false;
    }
    if (scheme) throw refuse();
  }
  size_t start = 0;
  // Two leading slashes introduce a host, so "//host/x" is refused. "///x" has an empty host and
  // gives "/x"; "//" alone leaves an empty path, which is refused below.
  if (text.compare(0, 2, "//") == 0) {
    if (text.size() == 2) {
      start = 2;
    } else if (text[2] == '/' || text[2] == '?' || text[2] == '#') {
      start = 2;
    } else {
      throw refuse();
    }
  }
  // Query and fragment are cut off: "/a.png?v=2" looks up "/a.png".
  size_t end = text.find_first_of("?#", start);
  if (end == std::string::npos) end = text.size();
  std::vector<uint8_t> bytes;
  for (size_t i = start; i < end; ++i) {
    if (text[i] == '%') {
      // Escapes are gathered as bytes and converted together, so that a character spread over
      // several of them, such as "%C3%A9", comes out whole.
      bytes.push_back(static_cast<uint8_t>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      bytes.push_back(static_cast<uint8_t>(text[i]));
    }
  }
  const std::string decoded = droid::jstr::fromUtf8Bytes(bytes);
  if (decoded.empty() || decoded[0] != '/' || decoded.find('\\') != std::string::npos) {
    throw refuse();
  }
  size_t pos = 0;
  // Runs on the decoded text, so "/%2e%2e/x" is refused just like "/../x". Dots inside a longer
  // name, as in "/a..b", pass here.
  while (pos <= decoded.size()) {
    size_t slash = decoded.find('/', pos);
    if (slash == std::string::npos) slash = decoded.size();
    const std::string piece = decoded.substr(pos, slash - pos);
    if (piece == "." || piece == "..") throw refuse();
    pos = slash + 1;
  }
  return decoded;
}

// Tells whether the path has its own object on disk. A path found only inside a resource archive
// gives false, so named syncs before it looks that path up.
bool Updater::holds(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(instanceLock);
  if (!installed) throw droid::NullPointerException("manifest");
  const droid::JSONObject entry =
      installed.getJSONObject("files").optJSONObject(resourcePath(path));
  if (!entry) return false;
  return droid::File(objectsDir, entry.getString("sha256")).isFile();
}

droid::File Updater::file(const std::string& path) {
  std::lock_guard<std::recursive_mutex> lock(instanceLock);
  return fileLocked(path);
}

// The caller must hold instanceLock. A path listed in "files" gives its object directly; any other
// path is looked for in the one archive whose prefix it starts with, and is extracted on first
// use.
droid::File Updater::fileLocked(const std::string& path) {
  if (!installed) throw droid::NullPointerException("manifest");
  const std::string decoded = resourcePath(path);
  const droid::JSONObject files = installed.getJSONObject("files");
  const droid::JSONObject entry = files.optJSONObject(decoded);
  if (entry) {
    droid::File object(objectsDir, entry.getString("sha256"));
    // A listed object that is gone is an error here; the archives are not tried in its place.
    if (!object.isFile()) {
      throw droid::FileNotFoundException(
          i18n->t("transport.update.missing_file", {droid::Obj(path)}));
    }
    return object;
  }
  std::string prefix;
  const droid::JSONObject archives = installed.optJSONObject("resourceArchives");
  if (archives) {
    for (const std::string& name : archives.keys()) {
      // The closing "/" keeps the prefix "/img/" from matching "/img2/a.png".
      if (name.empty() || name.back() != '/' || resourcePath(name) != name) {
        throw droid::SecurityException("Invalid resource archive prefix");
      }
      if (droid::jstr::startsWith(decoded, name)) {
        // Prefixes may not nest for a path: "/img/" and "/img/ui/" both fit "/img/ui/a.png", and
        // neither is preferred.
        if (!prefix.empty()) throw droid::SecurityException("Ambiguous resource archive");
        prefix = name;
      }
    }
  }
  if (prefix.empty()) {
    throw droid::FileNotFoundException(i18n->t("transport.update.missing", {droid::Obj(path)}));
  }
  const std::string archivePath = archives.getString(prefix);
  const droid::JSONObject archiveEntry = files.getJSONObject(archivePath);
  const std::string archiveSha = archiveEntry.getString("sha256");
  const droid::File archiveFile(objectsDir, archiveSha);
  if (!archiveFile.isFile()) {
    throw droid::FileNotFoundException(
        i18n->t("transport.update.missing_file", {droid::Obj(archivePath)}));
  }
  // With the prefix "/img/", "/img/ui/a.png" becomes the member "ui/a.png".
  const std::string member = decoded.substr(prefix.size());
  // Member names that could leave the cache folder are refused outright.
  if (member.empty() || member[0] == '/' || member.find("..") != std::string::npos ||
      member.find_first_of(std::string("\\:\0", 3)) != std::string::npos) {
    throw droid::SecurityException("Invalid archived resource path");
  }
  // The folder carries the archive's hash, so a changed archive gets a new folder and members of
  // the earlier one are not served for it.
  const droid::File cache(droid::File(updatesDir, "archive-files"), archiveSha);
  const droid::File target(cache, member);
  // The added "/" matters: without it a folder whose name merely begins with the hash would pass
  // as well.
  const std::string cacheRoot = canonicalPath(cache) + "/";
  if (canonicalPath(target).compare(0, cacheRoot.size(), cacheRoot) != 0) {
    throw droid::SecurityException("Invalid archived resource path");
  }
  // Extraction moves a member here only when it is complete and checked, so a file that is present
  // is used again without opening the archive.
  if (target.isFile()) return target;

  droid::ZipFile zip(archiveFile);
  struct ZipCloser {
    droid::ZipFile& z;
    ~ZipCloser() {
      try {
        z.close();
      } catch (...) {
      }
    }
  } zipCloser{zip};
  const droid::ZipFile::Entry* zipEntry = zip.getEntry(member);
  if (!zipEntry || zipEntry->directory || zipEntry->name != member ||
      zipEntry->size > static_cast<uint64_t>(kMaxArchived)) {
    throw droid::IOException("Missing or invalid archived resource: " + decoded);
  }
  target.getParentFile().mkdirs();
  // Extracted beside its target under another name, so that the test for an existing target never
  // finds a partial file.
  const droid::File next(target.getPath() + ".next");
  droid::CRC32 crc;
  long long count = 0;
  try {
    {
      auto in = zip.getInputStream(*zipEntry);
      droid::FileOutputStream out(next, false);
      std::vector<uint8_t> buffer(65536);
      for (;;) {
        const int n = in->read(buffer.data(), 0, static_cast<int>(buffer.size()));
        if (n < 0) break;
        count += n;
        // Stops as soon as more comes out than the entry states, which keeps the output within the
        // kMaxArchived bound tested above.
        if (count > static_cast<long long>(zipEntry->size)) {
          throw droid::IOException("Archived resource size mismatch");
        }
        crc.update(buffer.data(), 0, n);
        out.write(buffer.data(), 0, static_cast<size_t>(n));
      }
      out.sync();
      out.close();
    }
    // The loop catches a member that is too long; one that is too short or altered is caught here,
    // before the move.
    if (count != static_cast<long long>(zipEntry->size) || crc.getValue() != zipEntry->crc) {
      throw droid::IOException("Archived resource checksum mismatch");
    }
    droid::Files::move(next, target, true, true);
  } catch (...) {
    droid::Files::deleteIfExists(next);  // never a half-extracted member left behind
    throw;
  }
  return target;
}

droid::File Updater::named(const std::string& path) {
  {
    // Released before sync runs. sync takes updateLock and then instanceLock, so waiting for
    // updateLock with instanceLock held could deadlock with a sync on another thread.
    std::lock_guard<std::recursive_mutex> lock(instanceLock);
    if (holds(path)) return fileLocked(path);
  }
  // Syncs without reporting progress or considering the installer; a failure reaches the caller,
  // and so does a path that is still unknown afterwards.
  sync([](const std::string&, long long, long long) {}, false);
  return file(path);
}

// --- Client release -------------------------------------------------------------------

namespace {
struct Release {
  long long code, size;
  std::string sha;
};
}  // namespace

// Reads the release entry and checks its ranges: a positive code, a size from 1 byte to 128 MiB
// and a lower-case hash. An entry with the running build's code must also carry its version text,
// since one code cannot name two versions.
static Release checkRelease(const droid::JSONObject& windows, const Translator& i18n) {
  Release r{windows.getLong("code"), windows.getLong("size"), windows.getString("sha256")};
  if (r.code <= 0 || r.size < 1 || r.size > kMaxInstaller || !isHex64(r.sha)) {
    throw droid::SecurityException(i18n.t("transport.update.manifest"));
  }
  if (r.code == BuildInfo::CODE && windows.getString("version") != BuildInfo::VERSION) {
    throw droid::SecurityException(i18n.t("transport.update.manifest"));
  }
  return r;
}

// The entry is checked even though nothing is installed, so a malformed one fails the whole sync;
// a valid one lets it go on.
bool Updater::installWindowsUpdate(const droid::JSONObject& windows, const Progress&) {
  checkRelease(windows, *i18n);
  // This platform never starts the Windows installer: a leftover one is
  // removed and the content sync goes on.
  droid::Files::deleteIfExists(droid::File(updatesDir, "OrvekDevizu-Update.exe"));
  return false;
}

// Fetches the installer through the object store and then moves it to its own name. The entry has
// to come from a verified manifest, because its hash and size are what the download is measured
// against.
droid::File Updater::downloadInstaller(const droid::JSONObject& windows, const Progress& progress) {
  std::lock_guard<std::recursive_mutex> lock(updateLock);
  const Release r = checkRelease(windows, *i18n);
  const droid::File installer(updatesDir, "OrvekDevizu-Update.exe");
  progress(i18n->t("main.update.downloading_app"), 0, r.size);
  auto c = connect("/android/objects/" + r.sha, r.size);
  struct Closer {
    HttpURLConnection& c;
    ~Closer() { c.disconnect(); }
  } closer{*c};
  c->setRequestProperty("Accept-Encoding", "identity");
  const int status = c->getResponseCode();
  const auto length = c->getHeaderField("Content-Length");
  // store stops after r.size bytes, so a longer body would go unnoticed without this comparison of
  // lengths.
  if (status != 200 || !length || *length != std::to_string(r.size)) {
    throw droid::IOException(i18n->t("transport.update.response"));
  }
  auto stream = c->getInputStream();
  std::vector<uint8_t> buffer(65536);
  long long done = 0;
  long long lastReport = droid::System::nanoTime();
  store(r.sha, r.size, stream.get(), &buffer, [&](int n) {
    done += n;
    const long long now = droid::System::nanoTime();
    if (now - lastReport > kProgressNs) {
      progress(i18n->t("main.update.downloading_app"), done, r.size);
      lastReport = now;
    }
  });
  // Moved out of objectsDir, where cleanUp would delete it as an object that "files" does not
  // list.
  droid::Files::move(droid::File(objectsDir, r.sha), installer, true, true);
  // Hashes the file again under its final name, so that what is returned has been checked where it
  // lies.
  if (installer.length() != r.size || hash(installer) != r.sha) {
    throw droid::SecurityException(i18n->t("transport.update.corrupt"));
  }
  progress(i18n->t("main.update.preparing"), r.size, r.size);
  return installer;
}

}  // namespace orvek
