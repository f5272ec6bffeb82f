#pragma once
// Test support of the network client: a temporary folder, the loopback test
// server (tests/server/orvek_test_server.py) run as a child process, a
// Translator that knows chosen keys, and an RSA-3072 signer for manifests.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "droid/content/openssl_once.h"
#include "droid/data/codec.h"
#include "droid/data/io.h"
#include "droid/data/json.h"
#include "droid/lang/unicode.h"
#include "game/net/Http.h"
#include "game/net/Translator.h"
#include "support/temp_dir.h"

extern char** environ;

namespace orvek::test {

using testing_support::TempDir;

inline void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  droid::Files::write(droid::File(path), bytes);
}
inline void writeText(const std::string& path, const std::string& text) {
  writeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}
inline std::string readText(const std::string& path) {
  return droid::Files::readString(droid::File(path));
}

// A loopback server script run as a child process: its standard input is
// held open (the script ends when it closes) and its first line of output,
// which it prints once it listens, is kept. The destructor closes standard
// input, waits up to 10 s for the child to end and kills it after that.
class ChildServer {
 public:
  explicit ChildServer(std::vector<std::string> args) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    if (rc != 0) {
      close(out[0]);
      throw std::runtime_error("posix_spawn");
    }
    // Certificates and keys are made before the first line.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (firstLine.find('\n') == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      pollfd p{out[0], POLLIN, 0};
      if (poll(&p, 1, 1000) < 0) break;
      if (!(p.revents & (POLLIN | POLLHUP))) continue;
      char c[64];
      const ssize_t n = ::read(out[0], c, sizeof c);
      if (n <= 0) break;
      firstLine.append(c, static_cast<size_t>(n));
    }
    close(out[0]);
  }
  ~ChildServer() {
    close(stdin_);
    for (int i = 0; i < 200; ++i) {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  ChildServer(const ChildServer&) = delete;
  ChildServer& operator=(const ChildServer&) = delete;

  std::string firstLine;

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
};

// The test server on a free port of 127.0.0.1, alive as long as this object.
class TestServer {
 public:
  explicit TestServer(const droid::JSONObject& script) {
    writeText(dir.file("script.json"), script.toString());
    dir.mkdirs("www/android/packs");
    dir.mkdirs("www/android/objects");
    server_ = std::make_unique<ChildServer>(std::vector<std::string>{
        "/usr/bin/python3", std::string(ORVEK_SOURCE_DIR) + "/tests/server/orvek_test_server.py",
        dir.path()});
    // The first line is "PORT <n>".
    const std::string& line = server_->firstLine;
    if (line.rfind("PORT ", 0) != 0) throw std::runtime_error("test server did not start");
    port = std::atoi(line.c_str() + 5);
    plain_ = script.optBoolean("plain", false);
    if (!plain_) HttpURLConnection::trustCertificatesForTesting(dir.file("ca.pem"));
  }

  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  std::string base() const {
    return std::string(plain_ ? "http" : "https") + "://127.0.0.1:" + std::to_string(port);
  }
  // Every request so far: {"method", "path", "headers": [[name, value]...], "body"}.
  std::vector<droid::JSONObject> requests() const {
    std::vector<droid::JSONObject> out;
    if (!std::filesystem::exists(dir.file("requests.log"))) return out;
    const std::string text = readText(dir.file("requests.log"));
    size_t start = 0;
    while (start < text.size()) {
      const size_t end = text.find('\n', start);
      out.emplace_back(text.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return out;
  }
  static std::string header(const droid::JSONObject& request, const std::string& name,
                            const std::string& fallback = "<none>") {
    const droid::JSONArray headers = request.getJSONArray("headers");
    for (int i = 0; i < headers.length(); ++i) {
      const droid::JSONArray h = headers.getJSONArray(i);
      std::string key = h.getString(0);
      if (strcasecmp(key.c_str(), name.c_str()) == 0) return h.getString(1);
    }
    return fallback;
  }
  std::string www(const std::string& path) const { return dir.file("www" + path); }

  TempDir dir;
  int port = 0;

 private:
  std::unique_ptr<ChildServer> server_;
  bool plain_ = false;
};

// A port of 127.0.0.1 that is bound but never listened on: connections to it
// are refused, and no other test can take it while this object lives.
class RefusingPort {
 public:
  RefusingPort() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
      throw std::runtime_error("bind");
    }
    port = ntohs(a.sin_port);
  }
  ~RefusingPort() { close(fd_); }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  int port = 0;

 private:
  int fd_ = -1;
};

// Knows the keys it is given; every text is "T[" key args "]".
class FakeTranslator : public Translator {
 public:
  explicit FakeTranslator(std::vector<std::string> known = {}) {
    for (auto& k : known) known_[k] = true;
  }
  bool has(const std::string& key) const override { return known_.count(key) > 0; }
  std::string t(const std::string& key, const std::vector<droid::Obj>& args) const override {
    return PassThroughTranslator().t(key, args);
  }

 private:
  std::map<std::string, bool> known_;
};

// An RSA-3072 key made for this test process.
class Signer {
 public:
  Signer() {
    droid::openSslOnce();
    key_ = EVP_RSA_gen(3072);
    if (!key_) throw std::runtime_error("EVP_RSA_gen");
  }
  ~Signer() { EVP_PKEY_free(key_); }
  Signer(const Signer&) = delete;
  Signer& operator=(const Signer&) = delete;

  std::string publicKeyBase64() const {
    unsigned char* der = nullptr;
    const int n = i2d_PUBKEY(key_, &der);
    std::vector<uint8_t> bytes(der, der + n);
    OPENSSL_free(der);
    return droid::Base64::encode(bytes, false, true);
  }
  std::vector<uint8_t> sign(const std::vector<uint8_t>& data) const {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    size_t size = 0;
    EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, key_);
    EVP_DigestSign(ctx, nullptr, &size, data.data(), data.size());
    std::vector<uint8_t> out(size);
    EVP_DigestSign(ctx, out.data(), &size, data.data(), data.size());
    EVP_MD_CTX_free(ctx);
    out.resize(size);
    return out;
  }
  // {"payload": Base64(payload), "signature": Base64(signature)} as bytes.
  std::vector<uint8_t> document(const std::string& payload) const {
    const std::vector<uint8_t> bytes(payload.begin(), payload.end());
    droid::JSONObject doc;
    doc.put("payload", droid::Base64::encode(bytes, false, true));
    doc.put("signature", droid::Base64::encode(sign(bytes), false, true));
    const std::string text = doc.toString();
    return std::vector<uint8_t>(text.begin(), text.end());
  }

 private:
  EVP_PKEY* key_ = nullptr;
};

}  // namespace orvek::test
