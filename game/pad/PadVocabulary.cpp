// The names of controls, actions and families, and the glyphs of controls.
#include <algorithm>

#include "droid/lang/exceptions.h"
#include "game/pad/PadModel.h"

namespace orvek::PadModel {

namespace {

// Holds the fixed lists of controls and actions, the rules for which control may carry which
// action, and the drawing of a control as tokens. Controls are plain strings: a name from buttons,
// directions or wholes, or a name with the raw prefix, with a plus joining a modifier to its
// partner. The position of a name in buttons is shared by the label, colour and shape tables, so
// these must change together. glyph takes a binding key apart and symbol turns each part into one
// token, which plain can flatten to text.
constexpr uint32_t kNeutral = 0xffe3c588;
constexpr std::string_view kRaw = "raw:";

// Gives the position of the first exact match, or -1. Callers use the position as an index into
// parallel tables, not just as a yes or no.
template <class List>
int indexOf(const List& list, std::string_view name) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == name) return static_cast<int>(i);
  return -1;
}

// The label of each button by index, per family; an empty label is drawn
// as the button's face shape.
using Labels = std::array<std::string_view, 13>;
// Columns follow the order of buttons, so the switch row starts with B because south comes first.
// The row with the empty key serves families that have no row of their own and must stay.
const std::map<std::string, Labels, std::less<>>& labels() {
  static const std::map<std::string, Labels, std::less<>> table = {
      {"xbox", {"A", "B", "X", "Y", "LB", "RB", "LT", "RT", "LS", "RS", "Menu", "View", "O"}},
      {"playstation",
       {"", "", "", "", "L1", "R1", "L2", "R2", "L3", "R3", "Options", "Create", "PS"}},
      {"switch", {"B", "A", "Y", "X", "L", "R", "ZL", "ZR", "LS", "RS", "+", "\u2212", "Home"}},
      {"", {"A", "B", "X", "Y", "L1", "R1", "L2", "R2", "L3", "R3", "Start", "Select", "O"}},
  };
  return table;
}

}  // namespace

// The order is part of the contract: the first four are the face buttons, which alone have a shape
// and a colour of their own. A new name needs a new column in Labels.
const std::vector<std::string>& buttons() {
  static const std::vector<std::string> list = {"south", "east",   "west", "north", "lb",
                                                "rb",    "lt",     "rt",   "l3",    "r3",
                                                "start", "select", "home"};
  return list;
}

// Each name is a whole, a dot and a direction word; wholeOf and directionOf cut at that dot.
const std::vector<std::string>& directions() {
  static const std::vector<std::string> list = {"dpad.up", "dpad.down", "dpad.left", "dpad.right",
                                                "ls.up",   "ls.down",   "ls.left",   "ls.right",
                                                "rs.up",   "rs.down",   "rs.left",   "rs.right"};
  return list;
}

const std::vector<std::string>& wholes() {
  static const std::vector<std::string> list = {"ls", "rs", "dpad"};
  return list;
}

const std::vector<std::string>& categories() {
  static const std::vector<std::string> list = {"move", "combat", "interaction"};
  return list;
}

// Built on the first call and then shared. The loops give spell.1 to spell.5 and slot.1 to
// slot.11. The ids up, down, left and right are the words the router compares against to tell
// walking from other actions.
const std::vector<Action>& actions() {
  static const std::vector<Action> list = [] {
    std::vector<Action> out;
    for (const char* id : {"move", "up", "down", "left", "right"}) out.push_back({id, "move"});
    for (const char* id : {"attack", "cancel", "heal", "speed"}) out.push_back({id, "combat"});
    for (int i = 1; i <= 5; ++i) out.push_back({"spell." + std::to_string(i), "combat"});
    for (int i = 1; i <= 11; ++i) out.push_back({"slot." + std::to_string(i), "combat"});
    for (const char* id : {"follow", "pvp"}) out.push_back({id, "combat"});
    for (const char* id :
         {"loot", "interact", "bag", "mapToggle", "zoomIn", "zoomOut", "chat", "skills", "menu",
          "party", "mail", "ranking", "events", "profile", "shortcutsToggle"})
      out.push_back({id, "interaction"});
    return out;
  }();
  return list;
}

bool known(std::string_view action) {
  for (const Action& a : actions())
    if (a.id == action) return true;
  return false;
}

// An unknown action gives an empty category rather than an error.
std::string category(std::string_view action) {
  for (const Action& a : actions())
    if (a.id == action) return a.category;
  return "";
}

// Tests the prefix only; rawButton and rawDirection check what follows it.
bool raw(std::string_view control) { return control.size() >= 4 && control.starts_with(kRaw); }

std::string rawName(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, 3) == "\u2212") {
      out += '-';
      i += 2;
    } else if (text[i] != ' ') {
      out += text[i];
    }
  }
  return out;
}

bool rawButton(std::string_view control) {
  // Six characters are the prefix, the B and at least one more: raw:B12 passes and raw:B does not.
  // Refusing a plus keeps a combination that begins with a raw button from passing as a single
  // button.
  return control.size() >= 6 && control.starts_with(kRaw) && control[4] == 'B' &&
         control.find('+') == std::string_view::npos;
}

bool rawDirection(std::string_view control) {
  if (control.size() < 6 || !control.starts_with(kRaw)) return false;
  // An axis needs its sign, as each end is a control of its own: raw:A1+ and raw:A1- pass, raw:A1
  // does not. A plus can therefore belong to a name as well as join two.
  if (control[4] == 'A') return control.back() == '+' || control.back() == '-';
  return control[4] == 'D';
}

bool button(std::string_view control) {
  return indexOf(buttons(), control) >= 0 || rawButton(control);
}

bool direction(std::string_view control) {
  return indexOf(directions(), control) >= 0 || rawDirection(control);
}

bool whole(std::string_view control) { return indexOf(wholes(), control) >= 0; }

// ls.left gives ls; anything outside directions, raw names and wholes included, gives an empty
// view. The result points into the argument and must not outlive it.
std::string_view wholeOf(std::string_view control) {
  if (indexOf(directions(), control) < 0) return {};
  return control.substr(0, control.find('.'));
}

// dpad.up gives up, which is also an action id, so the router can use the word directly as the
// action of a bound dpad.
std::string_view directionOf(std::string_view control) {
  if (indexOf(directions(), control) < 0) return {};
  return control.substr(control.find('.') + 1);
}

bool modifier(std::string_view control) {
  return indexOf(MODIFIERS, control) >= 0 || rawButton(control);
}

bool validControl(std::string_view control) {
  // A raw name is settled here and is not looked up in the lists.
  if (control.starts_with(kRaw)) return rawButton(control) || rawDirection(control);
  return indexOf(buttons(), control) >= 0 || indexOf(directions(), control) >= 0 || whole(control);
}

// Must build the same form as the keys of the bindings, since the router finds a pair by exact
// string. It does not check either half.
std::string combo(std::string_view modifier, std::string_view control) {
  std::string out;
  out.reserve(modifier.size() + 1 + control.size());
  out.append(modifier).append("+").append(control);
  return out;
}

bool accepts(std::string_view action, std::string_view control) {
  if (!known(action)) return false;
  const auto [mod, base] = split(control);
  if (!validControl(base)) return false;
  // move and wholes belong together: move fits ls but not ls.up, and the next line refuses up on
  // ls. A whole cannot be part of a combination either way.
  if (action == "move") return mod.empty() && whole(base);
  if (whole(base)) return false;
  if (mod.empty()) return true;
  return modifier(mod) && validControl(mod) && mod != base;
}

// The names returned are row keys of labels; the empty name for other vendors selects the fallback
// row.
std::string family(int vendorId) {
  switch (vendorId) {
    case 0x045E:
      return "xbox";
    case 0x054C:
      return "playstation";
    case 0x057E:
      return "switch";
    default:
      return "";
  }
}

// A known family wins over the connection, which is used only when it is one of the two listed.
std::string model(const std::string& family, const std::string& connection) {
  if (!family.empty()) return family;
  if (connection == "bluetooth" || connection == "usb") return connection;
  return "generic";
}

uint32_t color(std::string_view control, std::string_view family) {
  static constexpr std::array<uint32_t, 4> playstation = {0xff80aaff, 0xfff18585, 0xfff29ad0,
                                                          0xff8ee2ad};
  static constexpr std::array<uint32_t, 4> other = {0xff8ee2ad, 0xfff18585, 0xff80aaff, 0xffe6c46c};
  const int i = indexOf(buttons(), control);
  // Also covers directions, wholes and raw names, for which indexOf gives -1, and keeps i inside
  // the four-entry tables.
  if (i < 0 || i > 3) return kNeutral;
  return family == "playstation" ? playstation[i] : other[i];
}

Token symbol(const std::string& control, const std::string& family, const Translator& translator) {
  static constexpr std::array<Token::Kind, 4> shapes = {Token::Cross, Token::Circle, Token::Square,
                                                        Token::Triangle};
  if (const int i = indexOf(buttons(), control); i >= 0) {
    const auto row = labels().find(family);
    const Labels& names = row != labels().end() ? row->second : labels().find("")->second;
    const uint32_t c = color(control, family);
    // Only the first four columns have empty labels, which keeps the index into shapes within its
    // four entries.
    if (!names[i].empty()) return {Token::Text, std::string(names[i]), c};
    return {shapes[i], "", c};
  }
  // A stick direction uses the short name, as an arrow follows it; a whole stick further down uses
  // the full one.
  if (const std::string_view w = wholeOf(control); !w.empty()) {
    const std::string name = w == "dpad" ? translator("pad.glyph.dpad")
                                         : translator("pad.glyph." + std::string(w) + ".short");
    const std::string_view way = directionOf(control);
    const char* arrow = way == "up"     ? "\u2191"
                        : way == "down" ? "\u2193"
                        : way == "left" ? "\u2190"
                                        : "\u2192";
    return {Token::Text, name + " " + arrow, kNeutral};
  }
  if (whole(control)) return {Token::Text, translator("pad.glyph." + control), kNeutral};
  if (control.starts_with(kRaw)) return {Token::Text, control.substr(kRaw.size()), kNeutral};
  // Reached by an empty name or a pair such as lb+south, so callers must take a combination apart
  // first, as glyph does.
  throw droid::IllegalArgumentException("Unknown controller input: " + control);
}

std::vector<Token> glyph(const std::string& control, const std::string& family,
                         const Translator& translator) {
  std::vector<Token> out;
  if (control.empty()) return out;
  const auto [mod, base] = parse(control);
  // A combination becomes three tokens: modifier, separator and control. A single control gives
  // one, and an empty binding none.
  if (!mod.empty()) {
    out.push_back(symbol(mod, family, translator));
    out.push_back({Token::Text, " + ", kNeutral});
  }
  out.push_back(symbol(base, family, translator));
  return out;
}

// Shapes have no text of their own, so each gets a similar character; colours are lost.
std::string plain(const std::vector<Token>& tokens) {
  std::string out;
  for (const Token& t : tokens) {
    switch (t.kind) {
      case Token::Text:
        out += t.text;
        break;
      case Token::Cross:
        out += "\u2715";
        break;
      case Token::Circle:
        out += "\u25cb";
        break;
      case Token::Square:
        out += "\u25a1";
        break;
      case Token::Triangle:
        out += "\u25b3";
        break;
      default:
        break;
    }
  }
  return out;
}

}  // namespace orvek::PadModel
