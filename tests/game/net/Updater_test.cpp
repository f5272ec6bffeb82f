/*
 * Drives Updater against a test server: Publisher writes packs and a signed manifest into the
 * served folder, sync() fetches them into a temporary home, and the tests inspect what is left
 * under updates/. The fixture swaps in the test signer's public key before each of its tests and
 * clears it afterwards. A second Updater over the same home plays a restart, often with an address
 * that is not expected to answer, so that only installed files can serve. Later tests cover path
 * parsing, resources inside zip archives and the separate installer download.
 */
#include "game/net/Updater.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "NetTestSupport.h"
#include "droid/data/codec.h"
#include "game/common/Json.h"
#include "game/net/BuildInfo.h"
#include "game/net/NetErrors.h"
#include "game/net/Sha256.h"
#include "support/error_of.h"

namespace orvek {
namespace {

using test::FakeTranslator;
using test::Signer;
using test::TempDir;
using test::TestServer;

std::vector<uint8_t> bytesOf(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}
std::string shaOf(const std::vector<uint8_t>& b) { return Updater::hex(MessageDigest::sha256(b)); }

using ::test::failure;

// A zip archive of stored entries; a name ending in "/" is a folder.
std::vector<uint8_t> makeZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  // Local headers and data go straight to out, while the directory records gather in central and
  // follow after the last entry.
  std::vector<uint8_t> out, central;
  // Low byte first, as zip requires: 0x1234 becomes 0x34, 0x12. Higher bits are cut off, so names
  // and entry counts must stay below 65536.
  auto u16 = [](std::vector<uint8_t>& v, unsigned x) {
    v.push_back(x & 0xff);
    v.push_back((x >> 8) & 0xff);
  };
  auto u32 = [&](std::vector<uint8_t>& v, uint32_t x) {
    u16(v, x & 0xffff);
    u16(v, x >> 16);
  };
  for (const auto& [name, data] : entries) {
    droid::CRC32 crc;
    crc.update(reinterpret_cast<const uint8_t*>(data.data()), 0, static_cast<int>(data.size()));
    // Taken before the local header is written, because the directory record must point at that
    // header. With a first entry "c/1.webp" holding "one", the second starts at 30 + 8 + 3 = 41.
    const uint32_t offset = static_cast<uint32_t>(out.size());
    u32(out, 0x04034b50);
    u16(out, 20), u16(out, 0), u16(out, 0), u16(out, 0), u16(out, 0);
    // Stored data is not compressed, so the packed and unpacked sizes are the same number.
    u32(out, crc.getValue()), u32(out, data.size()), u32(out, data.size());
    u16(out, name.size()), u16(out, 0);
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), data.begin(), data.end());
    u32(central, 0x02014b50);
    u16(central, 20), u16(central, 20), u16(central, 0), u16(central, 0), u16(central, 0),
        u16(central, 0);
    u32(central, crc.getValue()), u32(central, data.size()), u32(central, data.size());
    u16(central, name.size()), u16(central, 0), u16(central, 0), u16(central, 0), u16(central, 0);
    u32(central, 0), u32(central, offset);
    central.insert(central.end(), name.begin(), name.end());
  }
  // The end record needs the directory's start, which is known only once all entries are written
  // and must be read before central is appended.
  const uint32_t cdOffset = static_cast<uint32_t>(out.size());
  out.insert(out.end(), central.begin(), central.end());
  u32(out, 0x06054b50);
  // The entry count appears twice, for this disk and for the whole archive, which are the same
  // here.
  u16(out, 0), u16(out, 0), u16(out, entries.size()), u16(out, entries.size());
  u32(out, central.size()), u32(out, cdOffset), u16(out, 0);
  return out;
}

// Publishes manifests on the test server: objects, packs and the signed document.
class Publisher {
 public:
  // Keeps references only, so the server and the signer must outlive the publisher.
  Publisher(TestServer& server, Signer& signer) : server_(server), signer_(signer) {}

  // Resource path to content. Tests change these public fields between calls of publish(), which
  // rebuilds the packs and the manifest from their current values.
  std::map<std::string, std::vector<uint8_t>> files;
  // publish() does not advance this; a test that needs a newer manifest raises it itself.
  long long sequence = 1;
  // Code 69 is one below this build's 70, so a plain sync has no newer client to report.
  droid::JSONObject windows =
      Json::obj("code", 69, "version", "1.0.73", "size", 1, "sha256", std::string(64, '0'));
  // Null leaves resourceArchives out of the payload altogether.
  droid::JSONObject archives{nullptr};
  // Installed sequence -> the object digests of that manifest (for delta packs).
  std::map<long long, std::set<std::string>> deltasFrom;
  // Runs before signing, so a manifest broken on purpose still carries a valid signature and
  // reaches the checks behind it.
  std::function<void(droid::JSONObject&)> edit;  // last changes to the payload

  // Keyed by digest, so paths with equal content share one object. The map's ascending order also
  // fixes the order of the objects inside a pack.
  std::map<std::string, long long> objects() const {
    std::map<std::string, long long> out;
    for (const auto& [path, data] : files) out[shaOf(data)] = static_cast<long long>(data.size());
    return out;
  }
  std::set<std::string> digests() const {
    std::set<std::string> out;
    for (const auto& [sha, size] : objects()) out.insert(sha);
    return out;
  }
  // The reference points into files and lasts only until that entry is erased or replaced.
  const std::vector<uint8_t>& content(const std::string& sha) const {
    for (const auto& [path, data] : files) {
      if (shaOf(data) == sha) return data;
    }
    throw std::runtime_error("no object");
  }
  // Joins the objects in digest order with nothing between them, so an object's position is the
  // sum of the sizes before it: the third of three 100-byte objects starts at 200. Objects in skip
  // are left out, which makes a delta pack.
  droid::JSONObject pack(const std::set<std::string>& skip) const {
    std::vector<uint8_t> bytes;
    for (const auto& [sha, size] : objects()) {
      if (skip.count(sha)) continue;
      const auto& c = content(sha);
      bytes.insert(bytes.end(), c.begin(), c.end());
    }
    // Named by a digest of its own bytes and of what it leaves out.
    std::vector<uint8_t> id = bytes;
    // With nothing skipped the name is simply the SHA-256 of the pack. Otherwise two packs with
    // equal bytes but different omissions still get different names.
    for (const auto& s : skip) id.insert(id.end(), s.begin(), s.end());
    const std::string name = shaOf(id);
    test::writeFile(server_.www("/android/packs/" + name), bytes);
    return Json::obj("sha256", name, "size", static_cast<long long>(bytes.size()));
  }
  // Returns the exact text that was signed, so a test can compare it with the installed
  // active.json.
  std::string publish() {
    droid::JSONObject payload;
    payload.put("schema", 1);
    payload.put("package", "devizu.orvek.client");
    payload.put("sequence", sequence);
    droid::JSONObject list;
    for (const auto& [path, data] : files) {
      list.put(path, Json::obj("sha256", shaOf(data), "size", static_cast<long long>(data.size())));
    }
    payload.put("files", list);
    if (archives) payload.put("resourceArchives", archives);
    droid::JSONObject packs;
    packs.put("full", pack({}));
    // Each key is the installed sequence in decimal, such as "41", and its pack omits the objects
    // that set already has.
    if (!deltasFrom.empty()) {
      droid::JSONObject from;
      for (const auto& [seq, shas] : deltasFrom) from.put(std::to_string(seq), pack(shas));
      packs.put("from", from);
    }
    payload.put("packs", packs);
    payload.put("windows", windows);
    if (edit) edit(payload);
    // Serialized once: the signature covers these bytes, and a second rendering would not be
    // certain to match them.
    const std::string text = payload.toString();
    test::writeFile(server_.www("/android/latest.json"), signer_.document(text));
    return text;
  }

 private:
  TestServer& server_;
  Signer& signer_;
};

class UpdaterTest : public ::testing::Test {
 protected:
  // The key is set through a static function and so outlives the fixture; TearDown has to undo it
  // for later tests.
  void SetUp() override { Updater::setUpdateKeyForTesting(signer.publicKeyBase64()); }
  void TearDown() override { Updater::setUpdateKeyForTesting(""); }

  // Every call works on the same home. A second Updater therefore knows only what the first one
  // left on disk, as after a restart.
  std::unique_ptr<Updater> make(const std::string& base) {
    auto u = std::make_unique<Updater>(droid::File(home.path()), base,
                                       std::make_shared<FakeTranslator>());
    u->setTimeoutsForTesting(5000, 5000);
    return u;
  }
  std::string store(const std::string& name) const { return home.file("updates/" + name); }
  // Serves for both highest-sequence.json and active.json. The text is unsigned, which lets a test
  // plant a state that no signed manifest backs.
  void writeRecord(const std::string& name, long long sequence,
                   const std::string& package = "devizu.orvek.client") {
    test::writeText(store(name),
                    Json::obj("schema", 1, "package", package, "sequence", sequence).toString());
  }
  long long record() const {
    return droid::JSONObject(test::readText(store("highest-sequence.json"))).getLong("sequence");
  }
  // Properly signed, so only the schema, package or sequence under test can make verify() refuse
  // it.
  std::vector<uint8_t> document(long long sequence,
                                const std::string& package = "devizu.orvek.client",
                                int schema = 1) {
    return signer.document(Json::obj("schema", schema, "package", package, "sequence", sequence,
                                     "files", droid::JSONObject())
                               .toString());
  }
  std::vector<std::string> events;
  Updater::Progress progress() {
    // Flattens a report into one string, such as "transport.update.verified 10/10", so that whole
    // runs compare as text.
    return [this](const std::string& text, long long done, long long total) {
      events.push_back(text + " " + std::to_string(done) + "/" + std::to_string(total));
    };
  }

  // The static is built on first use and shared by all tests of the fixture, so they all sign with
  // the same key.
  static Signer& signerInstance() {
    static Signer s;
    return s;
  }
  Signer& signer = signerInstance();
  // A new folder for each test, so no record or object carries over from another one.
  TempDir home;
};

// --- Manifest and trust ---------------------------------------------------------

TEST_F(UpdaterTest, SignatureCoversTheExactPayloadBytes) {
  auto u = make("https://h");
  const std::string payload =
      Json::obj("schema", 1, "package", "devizu.orvek.client", "sequence", 3).toString();
  const auto sig = signer.sign(bytesOf(payload));
  EXPECT_TRUE(Updater::signatureValid(bytesOf(payload), sig));
  auto changed = bytesOf(payload);
  // One flipped bit keeps the length, so only a check over the content can notice it.
  changed[5] ^= 1;
  EXPECT_FALSE(Updater::signatureValid(changed, sig));
  // A malformed signature is an answer of false, not an exception.
  EXPECT_FALSE(Updater::signatureValid(bytesOf(payload), {1, 2, 3}));
  droid::JSONObject doc;
  // Pairs the changed payload with the genuine signature of the original.
  doc.put("payload", droid::Base64::encode(changed, false, true));
  doc.put("signature", droid::Base64::encode(sig, false, true));
  EXPECT_EQ(failure<droid::SecurityException>([&] { u->verify(bytesOf(doc.toString())); }),
            "transport.update.signature");
  // An unusable key differs from a wrong signature: it throws instead of returning false, whatever
  // the message says.
  Updater::setUpdateKeyForTesting("AAAA");
  EXPECT_NE(failure<droid::GeneralSecurityException>(
                [&] { Updater::signatureValid(bytesOf(payload), sig); }),
            "<no failure>");
}

TEST_F(UpdaterTest, PayloadRulesAndSequences) {
  auto u = make("https://h");
  // Package, schema and sequence are checked separately: the next three documents each break just
  // one of them and fail with the same message.
  EXPECT_EQ(failure<droid::SecurityException>([&] { u->verify(document(1, "other")); }),
            "transport.update.manifest");
  EXPECT_EQ(
      failure<droid::SecurityException>([&] { u->verify(document(1, "devizu.orvek.client", 2)); }),
      "transport.update.manifest");
  EXPECT_EQ(failure<droid::SecurityException>([&] { u->verify(document(0)); }),
            "transport.update.manifest");
  EXPECT_EQ(u->verify(document(4)).getLong("sequence"), 4);
  // verify() alone must not raise the record. A manifest that was checked but never installed
  // would otherwise shut out the set in use.
  EXPECT_FALSE(std::filesystem::exists(store("highest-sequence.json")));  // not installed yet
  // With 9 on record, 7 is refused and 9 itself still passes: only lower sequences count as old.
  writeRecord("highest-sequence.json", 9);
  EXPECT_EQ(failure<droid::SecurityException>([&] { u->verify(document(7)); }),
            "transport.update.old");
  EXPECT_EQ(u->verify(document(9)).getLong("sequence"), 9);
  // The record catches up with a newer installed set before refusing.
  writeRecord("highest-sequence.json", 5);
  writeRecord("active.json", 8);
  // 6 is above the recorded 5 but below the installed 8, so it is refused only because the record
  // was raised first.
  EXPECT_EQ(failure<droid::SecurityException>([&] { u->verify(document(6)); }),
            "transport.update.old");
  EXPECT_EQ(record(), 8);
  u->rememberSequence(12);
  EXPECT_EQ(record(), 12);
}

TEST_F(UpdaterTest, DamagedSequenceRecordNeverLocksThePlayerOut) {
  auto u = make("https://h");
  for (const std::string bad :
       {"{\"schema\":1,\"package\":\"x\",\"sequence\":3}",
        "{\"schema\":1,\"package\":\"devizu.orvek.client\",\"sequence\":0}", "not json"}) {
    test::writeText(store("highest-sequence.json"), bad);
    // Another package, sequence 0 and text that is not JSON all count as damage. With no installed
    // set to fall back on, the record is removed and sequence 2 is accepted.
    EXPECT_EQ(u->verify(document(2)).getLong("sequence"), 2) << bad;
    EXPECT_FALSE(std::filesystem::exists(store("highest-sequence.json")));
  }
  // A missing record reads as 0, which is below every valid sequence.
  EXPECT_EQ(u->trustedSequence(droid::File(store("none"))), 0);
  // With an installed set, the damaged record is rewritten with its sequence.
  writeRecord("active.json", 6);
  test::writeText(store("highest-sequence.json"), "{}");
  // The empty record alone would let 5 through; the installed sequence 6 is what refuses it.
  EXPECT_EQ(failure<droid::SecurityException>([&] { u->verify(document(5)); }),
            "transport.update.old");
  EXPECT_EQ(record(), 6);
}

// --- Sync --------------------------------------------------------------------------

TEST_F(UpdaterTest, FullSyncThenIdenticalManifestFetchesNothing) {
  TestServer server(droid::JSONObject{});
  Publisher pub(server, signer);
  pub.files["/a.txt"] = bytesOf("alpha");
  pub.files["/b/c.txt"] = bytesOf("bravo");
  pub.files["/same.txt"] = bytesOf("alpha");  // one object for two paths
  pub.files["/empty"] = {};
  pub.sequence = 3;
  const std::string payload = pub.publish();
  auto u = make(server.base());
  // A leftover installer, which sync() is expected to delete.
  test::writeText(store("OrvekDevizu-Update.exe"), "old installer");
  // No manifest is loaded until a sync or a resume succeeds, and lookups fail until then.
  EXPECT_EQ(failure<droid::NullPointerException>([&] { u->file("/a.txt"); }), "manifest");
  EXPECT_FALSE(u->sync(progress(), true));
  EXPECT_FALSE(std::filesystem::exists(store("OrvekDevizu-Update.exe")));
  EXPECT_EQ(test::readText(u->file("/a.txt").getPath()), "alpha");
  // Files are stored by digest, so both paths lead to the same file on disk.
  EXPECT_EQ(u->file("/same.txt"), u->file("/a.txt"));
  EXPECT_EQ(test::readText(u->file("/b/c.txt").getPath()), "bravo");
  EXPECT_EQ(u->file("/empty").length(), 0);
  // Both forms are kept: the bare payload text, and the whole signed document that a later offline
  // start can verify again.
  EXPECT_EQ(test::readText(store("active.json")), payload);
  EXPECT_EQ(test::readText(store("active.signed")),
            test::readText(server.www("/android/latest.json")));
  EXPECT_EQ(record(), 3);
  // The start and the end; a download that outlasts the report interval
  // (a loaded machine) tells how far it is in between, never going back.
  ASSERT_GE(events.size(), 2u);
  // The total counts objects and not paths: 5 bytes of "alpha" once, 5 of "bravo" and none for the
  // empty file make 10.
  EXPECT_EQ(events.front(), "transport.update.updating(3) 0/10");
  EXPECT_EQ(events.back(), "transport.update.verified 10/10");
  int reached = 0;
  // The first and last events were compared above, so only the reports between them are parsed.
  for (size_t i = 1; i + 1 < events.size(); ++i) {
    int done = -1;
    ASSERT_EQ(std::sscanf(events[i].c_str(), "transport.update.downloading %d/10", &done), 1)
        << events[i];
    EXPECT_GE(done, reached) << events[i];
    EXPECT_LE(done, 10) << events[i];
    reached = done;
  }
  auto requests = server.requests();
  // One request for the manifest and one for the pack. Both ends of a range are included, so 0-9
  // is ten bytes.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(TestServer::header(requests[1], "Range"), "bytes=0-9");
  // Range offsets refer to the plain pack bytes, which a compressed reply would not line up with.
  EXPECT_EQ(TestServer::header(requests[1], "Accept-Encoding"), "identity");

  events.clear();
  auto again = make(server.base());
  EXPECT_FALSE(again->sync(progress(), true));
  EXPECT_EQ(events, (std::vector<std::string>{"transport.update.current 0/0"}));
  // The third request is the manifest; every object was already there.
  EXPECT_EQ(server.requests().size(), 3u);
  EXPECT_EQ(again->resumeInstalled().getLong("sequence"), 3);
}

TEST_F(UpdaterTest, NearRangesShareOneRequestAndFarOnesDoNot) {
  // The third object starts at 100 plus the gap, at 300000 or 200000. The two sizes lie on either
  // side of the point where Updater splits its requests.
  for (const long long gap : {299900LL, 199900LL}) {
    TestServer server(droid::JSONObject{});
    Publisher pub(server, signer);
    // Three objects whose digests sort first, middle, last, with the middle
    // one (the gap) already present.
    std::vector<uint8_t> first, middle, last;
    // Pack order follows the digests, so try contents until they sort as needed; about one seed in
    // six does.
    for (int seed = 0;; ++seed) {
      first = bytesOf(std::string(100, 'a') + std::to_string(seed));
      first.resize(100);
      first[99] = static_cast<uint8_t>(seed);
      middle.assign(static_cast<size_t>(gap), static_cast<uint8_t>(seed >> 8));
      middle[0] = static_cast<uint8_t>(seed);
      last = first;
      last[0] = 'z';
      if (shaOf(first) < shaOf(middle) && shaOf(middle) < shaOf(last)) break;
    }
    pub.files = {{"/1", first}, {"/2", middle}, {"/3", last}};
    pub.publish();
    // Placed under its own digest, the middle object counts as present and leaves a hole between
    // the two ranges still to fetch.
    test::writeFile(store("objects/" + shaOf(middle)), middle);
    auto u = make(server.base());
    ASSERT_FALSE(u->sync(progress(), false));
    std::vector<std::string> ranges;
    for (const auto& r : server.requests()) {
      // Leaves out the manifest request, which has no part in the merging.
      if (r.getString("path").rfind("/android/packs/", 0) == 0) {
        ranges.push_back(TestServer::header(r, "Range"));
      }
    }
    if (gap == 299900) {
      EXPECT_EQ(ranges, (std::vector<std::string>{"bytes=0-99", "bytes=300000-300099"}));
    } else {
      // The single range runs through the 199900 bytes already held: 100 + 199900 + 100 = 200100
      // bytes, the last at 200099.
      EXPECT_EQ(ranges, (std::vector<std::string>{"bytes=0-200099"}));
    }
    // Shows that the last object was cut from the right place in the reply, after the part to pass
    // over.
    EXPECT_EQ(Updater::hash(u->file("/3")), shaOf(last));
  }
}

TEST_F(UpdaterTest, FaultyPackRepliesAreRefused) {
  // The first two modes fail as a bad response, while the third is found out only by its content.
  const std::vector<std::pair<std::string, std::string>> modes = {
      {"full200", "transport.update.response"},
      {"wrongRange", "transport.update.response"},
      {"flip", "transport.update.corrupt"}};
  for (const auto& [mode, expected] : modes) {
    TestServer server(Json::obj("packMode", mode));
    Publisher pub(server, signer);
    pub.files["/a"] = bytesOf("some content");
    pub.publish();
    auto u = make(server.base());
    try {
      u->sync(progress(), false);
      // Reached only if sync() returned normally, which would mean that the faulty reply was
      // accepted.
      ADD_FAILURE() << mode;
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), expected) << mode;
    }
    EXPECT_FALSE(std::filesystem::exists(store("active.json")));
    // A leftover part would be continued by the next sync on top of refused bytes.
    EXPECT_FALSE(
        std::filesystem::exists(store("objects/" + shaOf(bytesOf("some content")) + ".part")));
  }
}

TEST_F(UpdaterTest, InterruptedSyncKeepsFinishedObjectsAndResumesThePart) {
  // The pack is 300 bytes, three objects of 100. A cut at 250 leaves two of them whole and 50
  // bytes of the third.
  TestServer server(Json::obj("packMode", "cutOnce", "cutAt", 250));
  Publisher pub(server, signer);
  for (int i = 0; i < 3; ++i) {
    pub.files["/f" + std::to_string(i)] = std::vector<uint8_t>(100, static_cast<uint8_t>('a' + i));
  }
  pub.publish();
  auto u = make(server.base());
  EXPECT_THROW(u->sync(progress(), false), droid::IOException);
  // Two whole objects and half of the third.
  const auto objects = pub.objects();
  // The map iterates in digest order, which is also the order in the pack, so a, b and c are its
  // first, second and third objects.
  auto it = objects.begin();
  const std::string a = it->first, b = (++it)->first, c = (++it)->first;
  EXPECT_TRUE(std::filesystem::exists(store("objects/" + a)));
  EXPECT_TRUE(std::filesystem::exists(store("objects/" + b)));
  EXPECT_EQ(std::filesystem::file_size(store("objects/" + c + ".part")), 50u);
  EXPECT_FALSE(std::filesystem::exists(store("active.json")));
  EXPECT_FALSE(u->sync(progress(), false));
  auto requests = server.requests();
  // The third object starts at 200 and its part holds 50 bytes, so the request goes on at 250.
  EXPECT_EQ(TestServer::header(requests.back(), "Range"), "bytes=250-299");
  // The digest covers both halves, so it proves that they were joined without a gap or an overlap.
  EXPECT_EQ(Updater::hash(droid::File(store("objects/" + c))), c);
  EXPECT_FALSE(std::filesystem::exists(store("objects/" + c + ".part")));
}

TEST_F(UpdaterTest, FileEntryRules) {
  struct Case {
    std::function<void(droid::JSONObject&)> edit;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {[](droid::JSONObject& p) {
         // One digest cannot have two sizes, whichever of the two paths is read first.
         p.getJSONObject("files").put("/dup", Json::obj("sha256", std::string(64, 'a'), "size", 1));
         p.getJSONObject("files").put("/dup2",
                                      Json::obj("sha256", std::string(64, 'a'), "size", 2));
       },
       "transport.update.metadata"},
      {[](droid::JSONObject& p) {
         // Digests must be lowercase; the same length in uppercase is refused.
         p.getJSONObject("files").put("/A", Json::obj("sha256", std::string(64, 'A'), "size", 1));
       },
       "transport.update.file"},
      {[](droid::JSONObject& p) {
         p.getJSONObject("files").put("/n", Json::obj("sha256", std::string(64, 'a'), "size", -1));
       },
       "transport.update.file"},
      {[](droid::JSONObject& p) {
         // Manifest paths are plain text. Escapes belong to lookups, where resourcePath() decodes
         // them.
         p.getJSONObject("files").put("/a%20b",
                                      Json::obj("sha256", std::string(64, 'a'), "size", 1));
       },
       "transport.update.path"},
      {[](droid::JSONObject& p) { p.remove("packs"); }, "transport.update.manifest"},
      {[](droid::JSONObject& p) { p.getJSONObject("packs").getJSONObject("full").put("size", 4); },
       "transport.update.manifest"},
      {[](droid::JSONObject& p) {
         // Size 0 adds nothing to the pack, so the sizes still add up, but the digest is not that
         // of empty content.
         p.getJSONObject("files").put("/z", Json::obj("sha256", std::string(64, 'b'), "size", 0));
       },
       "transport.update.corrupt"},
  };
  for (const auto& c : cases) {
    TestServer server(droid::JSONObject{});
    Publisher pub(server, signer);
    // Three bytes of content make a full pack of size 3, which the case that sets the size to 4
    // contradicts.
    pub.files["/a"] = bytesOf("abc");
    pub.edit = c.edit;
    pub.publish();
    auto u = make(server.base());
    EXPECT_EQ(failure<droid::SecurityException>([&] { u->sync(progress(), false); }), c.expected);
  }
}

TEST_F(UpdaterTest, DamagedObjectsAndDeltaPacks) {
  TestServer server(droid::JSONObject{});
  Publisher pub(server, signer);
  pub.files["/keep"] = bytesOf("kept content");
  pub.files["/old"] = bytesOf("old content");
  pub.sequence = 41;
  pub.publish();
  auto u = make(server.base());
  ASSERT_FALSE(u->sync(progress(), false));
  const std::string kept = shaOf(bytesOf("kept content"));
  const std::string old = shaOf(bytesOf("old content"));
  // A part that belongs to no listed object, for the next sync to clear away.
  test::writeText(store("objects/stale.part"), "x");

  // 42 drops /old and adds /new; the delta from 41 holds only /new.
  pub.files.erase("/old");
  pub.files["/new"] = bytesOf("new content");
  pub.sequence = 42;
  // These are the digests that sequence 41 installed; the delta pack leaves them out.
  pub.deltasFrom[41] = {kept, old};
  pub.publish();
  ASSERT_FALSE(u->sync(progress(), false));
  auto requests = server.requests();
  const std::string delta = requests.back().getString("path");
  // "new content" is 11 bytes, and the range 0-10 shows that nothing else was asked for.
  EXPECT_EQ(TestServer::header(requests.back(), "Range"), "bytes=0-10");
  EXPECT_FALSE(std::filesystem::exists(store("objects/" + old)));  // cleaned up
  EXPECT_FALSE(std::filesystem::exists(store("objects/stale.part")));
  EXPECT_EQ(test::readText(u->file("/new").getPath()), "new content");

  // A damaged object of the installed set (right length, wrong bytes) is
  // fetched again, from the full pack since the delta does not cover it.
  test::writeText(store("objects/" + kept), "KEPT CONTENT");
  pub.files["/more"] = bytesOf("more");
  pub.sequence = 43;
  // This delta skips the kept object as one that 42 already has, so it cannot supply a
  // replacement.
  pub.deltasFrom = {{42, {kept, shaOf(bytesOf("new content"))}}};
  pub.publish();
  std::filesystem::create_directories(store("archive-files"));
  // A stray file directly in the archive cache, which the sync is expected to remove.
  test::writeText(store("archive-files/readme.txt"), "stray");
  ASSERT_FALSE(u->sync(progress(), false));
  requests = server.requests();
  EXPECT_NE(requests.back().getString("path"), delta);
  EXPECT_EQ(test::readText(u->file("/keep").getPath()), "kept content");
  EXPECT_FALSE(std::filesystem::exists(store("archive-files/readme.txt")));

  // A right-length wrong object is trusted when the manifest did not change.
  test::writeText(store("objects/" + kept), "KEPT CONTENT");
  const size_t before = server.requests().size();
  ASSERT_FALSE(u->sync(progress(), false));
  // The one extra request is the manifest, so the altered object was neither noticed nor fetched.
  EXPECT_EQ(server.requests().size(), before + 1);
}

TEST_F(UpdaterTest, FailedSyncLeavesTheInstalledSetUsableOffline) {
  TestServer server(droid::JSONObject{});
  Publisher pub(server, signer);
  pub.files["/a"] = bytesOf("eight");
  pub.sequence = 8;
  pub.publish();
  auto u = make(server.base());
  ASSERT_FALSE(u->sync(progress(), false));
  // Both contents are 5 bytes long, so the sizes stay consistent and the missing pack is the only
  // obstacle.
  pub.files["/a"] = bytesOf("nine!");
  pub.sequence = 9;
  pub.edit = [](droid::JSONObject& p) {
    // Names a pack that was never written. The manifest itself verifies, so the failure comes only
    // after it has been accepted.
    p.getJSONObject("packs").getJSONObject("full").put("sha256", std::string(64, 'f'));
  };
  pub.publish();
  EXPECT_THROW(u->sync(progress(), false), droid::IOException);  // the pack is not there
  EXPECT_EQ(test::readText(u->file("/a").getPath()), "eight");
  // Had the record moved to 9, the installed set at 8 would count as old at the next start.
  EXPECT_EQ(record(), 8);
  // Nothing is expected to answer at this address, so the start has only the disk to work from.
  auto restarted = make("https://127.0.0.1:1");
  EXPECT_EQ(restarted->resumeInstalled().getLong("sequence"), 8);
  // A pair mixed by an older client's switch, cut between its two moves (the
  // payload text at 13, the signed manifest at 8), is repaired from what verifies.
  const std::string installedText = test::readText(store("active.json"));
  writeRecord("active.json", 13);
  auto cut = make("https://127.0.0.1:1");
  EXPECT_EQ(cut->resumeInstalled().getLong("sequence"), 8);
  // The payload text was rebuilt from the signed manifest, byte for byte as it was first
  // installed.
  EXPECT_EQ(test::readText(store("active.json")), installedText);
  EXPECT_EQ(test::readText(cut->file("/a").getPath()), "eight");
  // A signed manifest below the record is still refused.
  writeRecord("active.json", 13);
  writeRecord("highest-sequence.json", 13);
  auto old = make("https://127.0.0.1:1");
  // With 13 on record the signed 8 is too old, and the unsigned text at 13 does not make up for
  // it.
  EXPECT_EQ(failure<droid::SecurityException>([&] { old->resumeInstalled(); }),
            "transport.update.old");
  // A refused resume leaves no manifest loaded, so nothing can be looked up.
  EXPECT_EQ(failure<droid::NullPointerException>([&] { old->file("/a"); }), "manifest");
}

TEST_F(UpdaterTest, SwitchInterruptedAtEveryStepLeavesAWholePair) {
  TestServer server(droid::JSONObject{});
  Publisher pub(server, signer);
  pub.files["/a"] = bytesOf("one");
  pub.sequence = 1;
  pub.publish();
  ASSERT_FALSE(make(server.base())->sync(progress(), false));
  pub.files["/a"] = bytesOf("two");
  pub.sequence = 2;
  pub.publish();
  // Count the steps of the second switch, then fail each of them in turn.
  std::vector<std::string> steps;
  {
    TempDir probeHome;
    // The counting run works on a copy, so the real home stays at sequence 1 for the rounds below.
    std::filesystem::copy(home.path(), probeHome.path(), std::filesystem::copy_options::recursive);
    auto probe = std::make_unique<Updater>(droid::File(probeHome.path()), server.base(),
                                           std::make_shared<FakeTranslator>());
    // Only records the names; the hook fails nothing here, so the list covers a complete switch.
    probe->setFaultForTesting([&](const std::string& step) { steps.push_back(step); });
    ASSERT_FALSE(probe->sync(progress(), false));
  }
  ASSERT_GE(steps.size(), 6u);  // write, sync and rename of both files at least
  const std::string before = home.path() + "-before";
  std::filesystem::copy(home.path(), before, std::filesystem::copy_options::recursive);
  std::set<long long> resumed;
  for (const std::string& failing : steps) {
    SCOPED_TRACE(failing);
    // Each round starts again from the saved state, because the one before may already have
    // switched to 2.
    std::filesystem::remove_all(home.path());
    std::filesystem::copy(before, home.path(), std::filesystem::copy_options::recursive);
    auto u = make(server.base());
    u->setFaultForTesting([&](const std::string& step) {
      // Fails only at the chosen step, so the steps before it really happen on disk.
      if (step == failing) throw droid::IOException("No space left on device");
    });
    EXPECT_EQ(failure<droid::IOException>([&] { u->sync(progress(), false); }),
              "No space left on device");
    // Lists the updates folder itself; no temporary .next file may outlive a failed switch.
    for (const auto& entry : std::filesystem::directory_iterator(store(""))) {
      EXPECT_NE(entry.path().extension(), ".next") << entry.path();
    }
    // An offline start accepts what is there: the old pair or the new one.
    auto restarted = make("https://127.0.0.1:1");
    const long long sequence = restarted->resumeInstalled().getLong("sequence");
    // Either sequence will do, but the content and active.json must agree with it.
    EXPECT_EQ(test::readText(restarted->file("/a").getPath()), sequence == 1 ? "one" : "two");
    EXPECT_EQ(droid::JSONObject(test::readText(store("active.json"))).getLong("sequence"),
              sequence);
    resumed.insert(sequence);
  }
  std::filesystem::remove_all(before);
  // Early failures must leave 1 and late ones 2. Seeing both shows that the faults fall on either
  // side of the point where the new set takes over.
  EXPECT_EQ(resumed, (std::set<long long>{1, 2}));
}

TEST_F(UpdaterTest, TricklingManifestEndsAndFreesTheUpdateLock) {
  droid::JSONObject routes;
  routes.put("/android/latest.json", droid::JSONArray("[{\"mode\":\"trickle\"}]"));
  TestServer server(Json::obj("routes", routes));
  auto u = make(server.base());
  // Shortens the second limit to 2000 ms, since a reply that keeps trickling does not end by
  // itself in good time.
  u->setTimeoutsForTesting(5000, 2000);
  const auto began = std::chrono::steady_clock::now();
  EXPECT_EQ(failure<droid::SocketTimeoutException>([&] { u->sync(progress(), false); }), "timeout");
  EXPECT_LE(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(), 6.0);
  bool free = false;
  // Tried from another thread, because the thread that ran sync() could not tell a lock it still
  // holds from a free one. The join makes the result ready to read.
  std::thread([&] {
    free = Updater::updateLock.try_lock();
    if (free) Updater::updateLock.unlock();
  }).join();
  EXPECT_TRUE(free);
}

// --- Resource lookup ----------------------------------------------------------------

TEST(ResourcePath, Table) {
  // Lookups take URL-style paths: escapes are decoded, repeated leading slashes collapse and a
  // query is dropped.
  EXPECT_EQ(Updater::resourcePath("/a%20b.png"), "/a b.png");
  EXPECT_EQ(Updater::resourcePath("///x"), "/x");
  EXPECT_EQ(Updater::resourcePath("/x?v=2"), "/x");
  EXPECT_EQ(Updater::resourcePath("/a:b"), "/a:b");
  EXPECT_EQ(Updater::resourcePath("/çã.webp"), "/çã.webp");
  // The index is that of the offending character counted from 0, here the percent sign.
  EXPECT_EQ(failure<URISyntaxException>([] { Updater::resourcePath("/x%2"); }),
            "Malformed escape pair at index 2: /x%2");
  EXPECT_EQ(failure<URISyntaxException>([] { Updater::resourcePath("/x y"); }),
            "Illegal character in path at index 2: /x y");
  EXPECT_EQ(failure<URISyntaxException>([] { Updater::resourcePath("/a\\b"); }),
            "Illegal character in path at index 2: /a\\b");
  // Schemes, hosts, dot segments, relative and empty paths are all refused. The checks also see
  // the decoded text, since %2F and %5C only then become separators.
  for (const std::string bad :
       {"file:/x", "c:/x", "//host/x", "/a/./b", "/a/../b", "/a%2F..%2Fb", "", "x", "/a%5Cb"}) {
    EXPECT_EQ(failure<droid::SecurityException>([&] { Updater::resourcePath(bad); }),
              "Caminho de recurso inválido.")
        << bad;
  }
}

TEST_F(UpdaterTest, ArchivesExtractOnceAndStayInsideTheirCache) {
  TestServer server(droid::JSONObject{});
  Publisher pub(server, signer);
  // Holds a file, a folder entry and a name with a colon, the last of which is refused below
  // although the archive contains it.
  pub.files["/sheets.zip"] = makeZip({{"c/1.webp", "one"}, {"c/dir/", ""}, {"x:y", "colon"}});
  pub.files["/other.zip"] = makeZip({{"b/c.png", "c"}});
  pub.files["/plain.png"] = bytesOf("plain");
  pub.archives = Json::obj("/sheets/", "/sheets.zip");
  pub.publish();
  auto u = make(server.base());
  ASSERT_FALSE(u->sync(progress(), false));
  const droid::File one = u->file("/sheets/c/1.webp");
  EXPECT_EQ(test::readText(one.getPath()), "one");
  // The cache folder is named by the archive's digest, so a changed archive extracts into a folder
  // of its own.
  EXPECT_NE(one.getPath().find("archive-files/" + shaOf(pub.files["/sheets.zip"]) + "/c/1.webp"),
            std::string::npos);
  test::writeText(one.getPath(), "cached");  // extraction happens once
  EXPECT_EQ(test::readText(u->file("/sheets/c/1.webp").getPath()), "cached");
  EXPECT_EQ(failure<droid::IOException>([&] { u->file("/sheets/c/2.webp"); }),
            "Missing or invalid archived resource: /sheets/c/2.webp");
  // The archive has this name only as a folder, which does not count as a resource.
  EXPECT_EQ(failure<droid::IOException>([&] { u->file("/sheets/c/dir"); }),
            "Missing or invalid archived resource: /sheets/c/dir");
  EXPECT_EQ(failure<droid::SecurityException>([&] { u->file("/sheets/x:y"); }),
            "Invalid archived resource path");
  // %00 decodes to a zero character, which would end the name early in C file calls.
  EXPECT_EQ(failure<droid::SecurityException>([&] { u->file("/sheets/a%00b"); }),
            "Invalid archived resource path");
  EXPECT_EQ(failure<droid::FileNotFoundException>([&] { u->file("/nowhere.png"); }),
            "transport.update.missing(/nowhere.png)");
  EXPECT_TRUE(u->holds("/plain.png"));
  // holds() answers for paths the manifest lists itself, not for names inside an archive.
  EXPECT_FALSE(u->holds("/sheets/c/1.webp"));
  // A link inside the cache that leads out of it is refused.
  const std::string cache = store("archive-files/" + shaOf(pub.files["/sheets.zip"]));
  std::filesystem::create_directory_symlink(home.mkdirs("outside"), cache + "/link");
  // The target file does not exist, yet the error is about the path: the link is rejected before
  // any search for the entry.
  EXPECT_EQ(failure<droid::SecurityException>([&] { u->file("/sheets/link/z.png"); }),
            "Invalid archived resource path");
  // A listed object that is gone.
  std::filesystem::remove(u->file("/plain.png").getPath());
  EXPECT_EQ(failure<droid::FileNotFoundException>([&] { u->file("/plain.png"); }),
            "transport.update.missing_file(/plain.png)");

  pub.archives = Json::obj("/a/", "/sheets.zip", "/a/b/", "/other.zip");
  pub.sequence = 2;
  pub.publish();
  ASSERT_FALSE(u->sync(progress(), false));
  // Both prefixes match /a/b/c.png; the lookup is refused rather than given to the longer one.
  EXPECT_EQ(failure<droid::SecurityException>([&] { u->file("/a/b/c.png"); }),
            "Ambiguous resource archive");
  // Without its closing slash the prefix is invalid. The sync still succeeds, and the error
  // appears only at a lookup.
  pub.archives = Json::obj("/a", "/sheets.zip");
  pub.sequence = 3;
  pub.publish();
  ASSERT_FALSE(u->sync(progress(), false));
  EXPECT_EQ(failure<droid::SecurityException>([&] { u->file("/a/b"); }),
            "Invalid resource archive prefix");
}

TEST_F(UpdaterTest, NamedSyncsOnlyForWhatTheSetLacks) {
  TestServer server(droid::JSONObject{});
  Publisher pub(server, signer);
  pub.files["/a"] = bytesOf("a");
  pub.publish();
  auto u = make(server.base());
  ASSERT_FALSE(u->sync(progress(), false));
  const size_t before = server.requests().size();
  EXPECT_EQ(test::readText(u->named("/a").getPath()), "a");
  // The installed set has /a, so not even the manifest was asked for.
  EXPECT_EQ(server.requests().size(), before);
  pub.files["/b"] = bytesOf("b");
  pub.sequence = 2;
  pub.publish();
  // Missing from the installed set, so named() syncs to sequence 2 first and then finds it.
  EXPECT_EQ(test::readText(u->named("/b").getPath()), "b");
  // Still missing after another sync, which ends in the usual error for an unlisted path.
  EXPECT_EQ(failure<droid::FileNotFoundException>([&] { u->named("/c"); }),
            "transport.update.missing(/c)");
}

// --- Client release -------------------------------------------------------------------

TEST_F(UpdaterTest, ClientReleaseBlockRules) {
  auto u = make("https://127.0.0.1:1");  // nothing may be asked of the network
  auto block = [](long long code, const std::string& version, long long size) {
    return Json::obj("code", code, "version", version, "size", size, "sha256",
                     std::string(64, 'a'));
  };
  // One below and one above this build's code 70. Both return false, and both clear away a
  // leftover installer.
  for (long long code : {69LL, 71LL}) {
    test::writeText(store("OrvekDevizu-Update.exe"), "left over");
    EXPECT_FALSE(u->installWindowsUpdate(block(code, "9.9", 10), progress()));
    EXPECT_FALSE(std::filesystem::exists(store("OrvekDevizu-Update.exe")));
  }
  EXPECT_FALSE(u->installWindowsUpdate(block(70, "1.0.74", 10), progress()));
  // The same code with another version contradicts itself and is refused.
  EXPECT_EQ(failure<droid::SecurityException>(
                [&] { u->installWindowsUpdate(block(70, "1.0.73", 10), progress()); }),
            "transport.update.manifest");
  // A size must be from 1 to 134217728 bytes (128 MiB); these two lie just outside, and the limit
  // itself passes below.
  for (long long size : {0LL, 134217729LL}) {
    EXPECT_EQ(failure<droid::SecurityException>(
                  [&] { u->installWindowsUpdate(block(71, "x", size), progress()); }),
              "transport.update.manifest");
  }
  EXPECT_FALSE(u->installWindowsUpdate(block(71, "x", 134217728), progress()));
  // None of these calls may report progress, not even the ones that accept the block.
  EXPECT_TRUE(events.empty());
}

TEST_F(UpdaterTest, InstallerDownloadIsVerified) {
  const std::vector<uint8_t> stub = bytesOf("#!stub installer\n");
  const std::string sha = shaOf(stub);
  const auto block = Json::obj("code", 71, "version", "1.0.75", "size",
                               static_cast<long long>(stub.size()), "sha256", sha);
  // Only the plain reply is accepted; the other two modes end in a response error.
  for (const std::string mode : {"ok", "chunked", "leadingZero"}) {
    TestServer server(Json::obj("objectMode", mode));
    test::writeFile(server.www("/android/objects/" + sha), stub);
    auto u = make(server.base());
    if (mode == "ok") {
      const droid::File installer = u->downloadInstaller(block, progress());
      EXPECT_EQ(installer.getName(), "OrvekDevizu-Update.exe");
      EXPECT_EQ(Updater::hash(installer), sha);
      // The stub is 17 bytes long, so the last report shows the whole file.
      EXPECT_EQ(events.back(), "main.update.preparing 17/17");
      // The installer does not stay among the resource objects.
      EXPECT_FALSE(std::filesystem::exists(store("objects/" + sha)));
    } else {
      EXPECT_EQ(failure<droid::IOException>([&] { u->downloadInstaller(block, progress()); }),
                "transport.update.response")
          << mode;
    }
  }
  TestServer server(droid::JSONObject{});
  // The same length with one letter changed, so only the digest can tell it apart.
  test::writeFile(server.www("/android/objects/" + sha), bytesOf("#!Stub installer\n"));
  auto u = make(server.base());
  EXPECT_EQ(failure<droid::SecurityException>([&] { u->downloadInstaller(block, progress()); }),
            "transport.update.corrupt");
}

TEST(UpdaterConstruction, NeedsATranslator) {
  TempDir home;
  // The constructor takes a pointer to a type with getFilesDir(), here a local struct, and puts
  // updates/ inside that folder.
  struct FakeContext {
    std::string dir;
    std::string getFilesDir() const { return dir; }
  } context{home.path()};
  Updater fromContext(&context, "https://h", std::make_shared<FakeTranslator>());
  EXPECT_EQ(fromContext.updates().getPath(), home.path() + "/updates");
  // The constructor creates the folders itself, before any sync.
  EXPECT_TRUE(std::filesystem::is_directory(home.path() + "/updates/objects"));
  EXPECT_EQ(failure<droid::IllegalArgumentException>(
                [&] { Updater(droid::File(home.path()), "https://h", nullptr); }),
            "Updater language is required");
}

}  // namespace
}  // namespace orvek
