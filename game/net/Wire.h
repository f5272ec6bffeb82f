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
#include "game/common/PlainText.h"

namespace droid::detail {
class JsonFill;
}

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
  // The most UTF-16 units of a text value a payload yields: the longest
  // text a window lays out. A longer one is cut to TEXT_UNITS - 1 units
  // (never inside a character) and ends in "…"; member names stay whole.
  static constexpr size_t TEXT_UNITS = plaintext::kTextUnits;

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
  // A decode takes what its values cost in memory from the payload's budget
  // as they are made, counted as the containers really take it: every
  // element its slot (ELEMENT_COST), every member its entry (MEMBER_COST),
  // a map of many members its key index, every map its block's header
  // (MAP_COST) and every array its own record (ARRAY_COST), and every text
  // that does not fit inside its value its bytes. The budget is
  // BUDGET_PER_BYTE for each payload byte plus BUDGET_FLOOR: a payload that
  // the frame limit admits decodes whenever its decoded form stays within
  // that bound, and one whose values would take more (millions of empty
  // arrays, or of one-byte numbers, each a whole value) is refused as over
  // the decoding budget before that memory is taken. A game state takes
  // about eight times its bytes; small ones are far under the floor
  // whatever their shape.
  class In {
   public:
    explicit In(const std::vector<uint8_t>& bytes)
        : bytes(bytes),
          budget_(static_cast<int64_t>(bytes.size()) * BUDGET_PER_BYTE + BUDGET_FLOOR) {}

    // A map's block header and an array's record with its shared count.
    static const int64_t MAP_COST;
    static const int64_t ARRAY_COST;
    // An element's value and its share of the chunk it lies in.
    static constexpr int64_t ELEMENT_COST = sizeof(droid::Obj) + 8;
    // A member's name (16 bytes) and value.
    static constexpr int64_t MEMBER_COST = 16 + sizeof(droid::Obj);
    // What a refusal for the budget says.
    static constexpr const char* OVER_BUDGET = "Mensagem acima do orçamento de decodificação.";
    static constexpr int64_t BUDGET_PER_BYTE = 8;
    static constexpr int64_t BUDGET_FLOOR = int64_t{8} << 20;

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
    // The place of the next member's value in a map being filled, its name
    // read.
    droid::Obj& slot(droid::detail::JsonFill& fill, int depth);
    // The number check of a decoded double, failing as the decode does.
    static void check(const droid::Obj& number);
    // Fails unless `count` bytes are left.
    void need(uint64_t count) const;
    // Takes a container of `ownBytes` and `count` members or elements of
    // `slotBytes` each from the budget and returns how many of them to make
    // room for.
    size_t charge(long long count, int64_t slotBytes, int64_t ownBytes);
    // Takes a text of `length` bytes from the budget.
    void chargeText(uint64_t length);

    int64_t budget_;
  };
};

}  // namespace orvek
