#pragma once
// Frames of the game port: a six-byte header (big-endian u16 type, u32
// payload length) followed by one MessagePack map. `frame` encodes a whole
// frame from a JSON object; `unpack` decodes one payload back into an object
// and refuses anything that is not exactly one well-formed map. Every failure
// is a droid::IOException; nothing partial is returned. Stateless and safe
// from any thread.

#include <cstdint>
#include <string>
#include <vector>

#include "droid/data/json.h"
#include "droid/data/streams.h"

namespace orvek {

class Wire {
 public:
  Wire() = delete;

  // The complete frame, header included.
  static std::vector<uint8_t> frame(int type, const droid::JSONObject& message);
  // The map held by one payload (the bytes after the header).
  static droid::JSONObject unpack(const std::vector<uint8_t>& payload);

  // The six-byte header that precedes every payload.
  struct Header {
    int type;         // 0 to 65535
    uint64_t length;  // payload bytes
  };
  static Header header(const uint8_t* bytes);

  // The deepest level a value may be read at: the payload's map is level 0.
  static constexpr int MAX_DEPTH = 64;

  // Appends MessagePack encodings to its byte vector.
  class Out : public droid::ByteArrayOutputStream {
   public:
    void value(const droid::Obj& value);
    void text(const std::string& text);

   private:
    void head(uint8_t type, uint64_t number, int bytes);
  };

  // Reads values from one payload.
  //
  // Every member and element that a decode makes counts one against the
  // payload's budget, and every map and array a further CONTAINER_COST (the
  // memory a container takes beyond its place in its parent). The budget is
  // BUDGET_PER_BYTE per payload byte plus BUDGET_FLOOR, so a payload whose
  // values would take far more memory than its own bytes (millions of empty
  // arrays) is refused as truncated before that memory is taken.
  class In {
   public:
    explicit In(const std::vector<uint8_t>& bytes)
        : bytes(bytes),
          budget_(static_cast<int64_t>(bytes.size()) * BUDGET_PER_BYTE_NUM / BUDGET_PER_BYTE_DEN +
                  BUDGET_FLOOR) {}

    static constexpr int64_t CONTAINER_COST = 32;
    static constexpr int64_t BUDGET_PER_BYTE_NUM = 3;
    static constexpr int64_t BUDGET_PER_BYTE_DEN = 2;
    static constexpr int64_t BUDGET_FLOOR = 65536;

    // Each decodes one value into `out`, which holds nothing before.
    void value(int depth, droid::Obj& out);
    void map(long long count, int depth, droid::Obj& out);
    void array(long long count, int depth, droid::Obj& out);

    const std::vector<uint8_t>& bytes;
    int32_t position = 0;

   private:
    uint64_t number(int size);
    std::string string(uint64_t length);
    void string(uint64_t length, droid::Obj& out);
    // The number check of a decoded double, failing as the decode does.
    static void check(const droid::Obj& number);
    // Fails unless `count` bytes are left.
    void need(uint64_t count) const;
    // Takes a container of `count` members or elements from the budget and
    // returns how many of them to make room for at once.
    size_t charge(long long count);

    int64_t budget_;
  };
};

}  // namespace orvek
