/*
 * Turns exceptions into JSON and keeps diagnostic records as files under one lock. A record on its
 * way out is trimmed by bounded() and then replaces its file through a temporary one. On the way
 * in, load() reads and parses it, and hands a file that fails either step to setAside(). load()
 * holds the lock while it calls read() and setAside(), which take it again, so it has to be
 * recursive.
 */
#include "game/diag/Diagnostics.h"

#include "droid/data/streams.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jregex.h"
#include "droid/lang/jstr.h"
#include "droid/lang/system.h"
#include "droid/lang/unicode.h"
#include "game/common/Json.h"
#include "game/diag/CrashRecord.h"
#include "game/diag/FailureLog.h"
#include "game/net/Api.h"
#include "game/net/BuildInfo.h"

namespace orvek {

namespace {

const char* const TAG = "OrvekDiag";
constexpr int DESCRIBED_EXCEPTIONS = 4;
constexpr int DESCRIBED_FRAMES = 24;

droid::JSONObject exceptionOf(const std::exception& failure) {
  droid::JSONArray list;
  FailureLog::forEachInChain(failure, [&](const std::exception& current, int) {
    if (list.length() >= DESCRIBED_EXCEPTIONS) return false;
    droid::JSONArray frames;
    for (const NativeFrame& f : FailureLog::frames(current)) {
      if (frames.length() >= DESCRIBED_FRAMES) break;
      // A module name outside the identifier pattern, such as one with a hyphen, is stored as
      // "unknown", and an offset of 100,000,000 as line -2.
      frames.put(orvek::Json::obj("class", Diagnostics::identifier(f.module), "method", "native",
                                  "line", detail::recordLine(f.offset)));
    }
    list.put(orvek::Json::obj("class", Diagnostics::identifier(FailureLog::className(current)),
                              "frames", frames));
    return true;
  });
  return orvek::Json::obj("exceptions", list);
}

}  // namespace

Diagnostics::Diagnostics(const droid::File& filesFolder) : files_(filesFolder) {}

droid::JSONObject Diagnostics::base(const std::string& kind) const {
  return orvek::Json::obj("schema", 1, "package", package_, "code", BuildInfo::CODE, "kind", kind);
}

std::vector<uint8_t> Diagnostics::bounded(const droid::JSONObject& record) const {
  std::vector<uint8_t> bytes = droid::jstr::utf8Bytes(record.toString());
  const droid::JSONArray exceptions = orvek::Json::array(record, "exceptions");
  while (bytes.size() > static_cast<size_t>(RECORD_LIMIT)) {
    droid::JSONArray frames(nullptr);
    // The last exception that still has frames gives one up. With 2, 3 and 0 frames the third is
    // skipped, the second loses its three one by one, then the first its two.
    for (int i = exceptions.length() - 1; i >= 0 && !frames; --i) {
      droid::JSONArray f = exceptions.optJSONObject(i).optJSONArray("frames");
      if (f && f.length() > 0) frames = f;
    }
    if (!frames) throw droid::IOException("Diagnostic bound");
    // `frames` is a handle onto the array inside `record`, so the next toString() already lacks
    // the frame; with a copy the size would stay the same and the loop would not end.
    frames.remove(frames.length() - 1);
    bytes = droid::jstr::utf8Bytes(record.toString());
  }
  return bytes;
}

void Diagnostics::save(const std::string& name, const droid::JSONObject& record) {
  std::lock_guard<std::recursive_mutex> hold(recordLock_);
  // Bounding comes before any file is touched, so a record that cannot be made small enough throws
  // and leaves the stored one as it was.
  const std::vector<uint8_t> bytes = bounded(record);
  const droid::File target(files_, name);
  const droid::File temporary(files_, name + ".next");
  // A record that could not be written whole (a full disk) is not left behind.
  droid::Files::writeReplacing(temporary, target, bytes);
}

std::vector<uint8_t> Diagnostics::read(const droid::File& file) {
  std::lock_guard<std::recursive_mutex> hold(recordLock_);
  // The read limit lies above the 8000 bytes that save() allows, so a record written there passes;
  // 8192 bytes pass and 8193 throw.
  if (file.length() > READ_LIMIT) throw droid::IOException("Diagnostic bound");
  return Api::read(std::make_shared<droid::FileInputStream>(file), READ_LIMIT);
}

droid::JSONObject Diagnostics::load(const std::string& name) {
  std::vector<uint8_t> bytes;
  return load(name, bytes);
}

droid::JSONObject Diagnostics::load(const std::string& name, std::vector<uint8_t>& bytes) {
  std::lock_guard<std::recursive_mutex> hold(recordLock_);
  bytes.clear();
  const droid::File file(files_, name);
  if (!file.isFile()) return droid::JSONObject(nullptr);
  try {
    bytes = read(file);
    droid::JSONQuietScope quiet;
    return droid::JSONObject(droid::jstr::fromUtf8Bytes(bytes));
  } catch (const droid::IOException& e) {
    setAside(file, FailureLog::className(e) + ": " + e.what());
  } catch (const droid::JSONException& e) {
    setAside(file, FailureLog::className(e) + ": " + FailureLog::cut(e.what(), 120));
  }
  bytes.clear();
  return droid::JSONObject(nullptr);
}

void Diagnostics::setAside(const droid::File& file, const std::string& reason) {
  std::lock_guard<std::recursive_mutex> hold(recordLock_);
  const droid::File bad(file.getPath() + ".bad");
  // The older copy goes first so the rename finds the name free. If renaming fails the file is
  // deleted, and if that fails too it stays and the next load() meets it again.
  bad.remove();
  if (file.renameTo(bad)) {
    droid::Log::w(TAG,
                  "Record " + file.getName() + " set aside as " + bad.getName() + ": " + reason);
  } else if (file.remove()) {
    droid::Log::w(TAG, "Record " + file.getName() + " removed: " + reason);
  } else {
    droid::Log::w(TAG, "Record " + file.getName() + " unreadable and kept: " + reason);
  }
}

std::string Diagnostics::identifier(const std::string& text) {
  return detail::isIdentifier(text.data(), text.size()) ? text : "unknown";
}

std::string Diagnostics::label(const std::string& text, int maximum) {
  // Replacing comes first and leaves only ASCII, so the cut cannot split a character. The second
  // trim removes a space the cut laid bare: "ab cd" with a maximum of 3 becomes "ab " and then
  // "ab". A negative maximum counts as 0 and gives "unknown".
  std::string safe = droid::jstr::trim(droid::jstr::replaceAll(text, "[^A-Za-z0-9 ._+()-]", "_"));
  if (droid::jstr::length(safe) > maximum) {
    safe = droid::jstr::trim(droid::jstr::substring(safe, 0, maximum < 0 ? 0 : maximum));
  }
  return safe.empty() ? "unknown" : safe;
}

droid::JSONObject Diagnostics::exception(const std::exception& failure) {
  return exceptionOf(failure);
}

droid::JSONObject Diagnostics::exception(std::exception_ptr failure) {
  if (!failure) throw droid::NullPointerException("error");
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return exceptionOf(e);
  } catch (...) {
    droid::JSONArray list;
    list.put(orvek::Json::obj("class", "unknown", "frames", droid::JSONArray()));
    return orvek::Json::obj("exceptions", list);
  }
}

}  // namespace orvek
