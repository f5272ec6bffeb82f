// Overhead labels of the drawn actors and the table of display names.
#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "droid/lang/exceptions.h"
#include "game/character/OriginTitle.h"
#include "game/character/StaffTitle.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/common/Saturated.h"
#include "game/diag/KindLog.h"
#include "game/i18n/I18n.h"
#include "game/labels/GuildLabels.h"
#include "game/labels/NativeStatusIcons.h"
#include "game/net/Translator.h"
#include "game/net/Updater.h"
#include "game/world/WorldView.h"

namespace orvek {

namespace {

// The longest name an overhead label shows, in UTF-16 units: the longest a
// character may take, so that a label stays within a few tiles of its actor.
constexpr int kLabelUnits = 32;

constexpr std::array<std::pair<const char*, int>, 11> kServiceHints = {{
    {"bank", 3},
    {"food", 4},
    {"potions", 5},
    {"seller", 6},
    {"travel", 7},
    {"blessings", 8},
    {"arena", 9},
    {"eventHerald", 10},
    {"questKeeper", 11},
    {"marketBroker", 12},
    {"diamondShop", 13},
}};

const Translator& translations(const std::shared_ptr<Updater>& updater) {
  static const PassThroughTranslator none;
  return updater && updater->translator() ? *updater->translator() : none;
}

std::shared_ptr<const I18n> language(const std::shared_ptr<Updater>& updater) {
  return updater ? std::dynamic_pointer_cast<const I18n>(updater->translator()) : nullptr;
}

}  // namespace

WorldView::Label::Label(std::string idIn, std::string nameIn, float xIn, float yIn, float hpIn,
                        float maxHpIn, bool npcIn)
    : id(std::move(idIn)),
      name(std::move(nameIn)),
      kind(npcIn ? "npc" : "player"),
      x(xIn),
      y(yIn),
      hp(hpIn),
      maxHp(maxHpIn),
      npc(npcIn) {}

bool WorldView::saysTheSame(const Label& a, const Label& b) {
  // Every field the name renderer reads but the place of the frame.
  return a.hp == b.hp && a.maxHp == b.maxHp && a.level == b.level && a.npc == b.npc &&
         a.hint == b.hint && a.secondHint == b.secondHint && a.warSide == b.warSide &&
         a.warRank == b.warRank && a.staffGroup == b.staffGroup && a.originTitle == b.originTitle &&
         a.id == b.id && a.name == b.name && a.kind == b.kind && a.typeId == b.typeId &&
         a.speechKey == b.speechKey && a.skull == b.skull;
}

void WorldView::giveRoom(Label& label) {
  for (std::string* text : {&label.speechKey, &label.typeId, &label.id, &label.name})
    if (text->capacity() < kLabelTextRoom) text->reserve(kLabelTextRoom);
}

WorldView::Label& WorldView::newLabel(std::vector<Label>& out, const std::string& id,
                                      const std::string& name, float x, float y, float hp,
                                      float maxHp, bool npc, const KeptLabel* previous) {
  Label* spare = previous ? takeSpareOf(out, *previous) : nullptr;
  if (spare == nullptr && spareLabels_.empty()) {
    Label& label = out.emplace_back(id, name, x, y, hp, maxHp, npc);
    giveRoom(label);
    return label;
  }
  if (spare == nullptr) {
    spare = &out.emplace_back(std::move(spareLabels_.back()));
    spareLabels_.pop_back();
  }
  Label& label = *spare;
  // As the constructor and the members' defaults make it, the texts in
  // their own room.
  label.id = id;
  label.name = name;
  label.kind = npc ? "npc" : "player";
  label.typeId.clear();
  label.speechKey.clear();
  label.skull.clear();
  label.level = label.staffGroup = label.warRank = 0;
  label.warSide = label.hint = label.secondHint = -1;
  label.x = x;
  label.y = y;
  label.hp = hp;
  label.maxHp = maxHp;
  label.body = {};
  label.npc = npc;
  label.originTitle = false;
  label.hidden = false;
  label.keptVersion = 0;
  label.measure.reset();
  return label;
}

WorldView::Label& WorldView::copyLabel(std::vector<Label>& out, const Label& made, float x,
                                       float y) {
  Label* label = nullptr;
  if (spareLabels_.empty()) {
    label = &out.emplace_back(made);
    giveRoom(*label);
  } else {
    label = &out.emplace_back(std::move(spareLabels_.back()));
    spareLabels_.pop_back();
    // A spare copied from the same kept label holds its texts already.
    if (made.keptVersion == 0 || label->keptVersion != made.keptVersion) *label = made;
  }
  label->x = x;
  label->y = y;
  label->body = {};
  label->hidden = false;
  return *label;
}

WorldView::Label* WorldView::takeSpareOf(std::vector<Label>& out, const KeptLabel& kept) {
  if (spareLabels_.empty()) return nullptr;
  if (spareLabels_.back().keptVersion == kept.version) {
    Label& label = out.emplace_back(std::move(spareLabels_.back()));
    spareLabels_.pop_back();
    return &label;
  }
  // Its copy of the last pass, when that is still a spare and not the last
  // one: the last spare takes its place, and its kept label is told.
  const LabelMeasure& measure = kept.measure;
  if (measure.copiedIn == 0 || measure.copiedIn + 1 != labelFrames_ ||
      measure.copiedAt >= spareFrom_)
    return nullptr;
  const size_t at = spareBase_ + (spareFrom_ - 1 - measure.copiedAt);
  if (at + 1 >= spareLabels_.size() || spareLabels_[at].keptVersion != kept.version) return nullptr;
  Label& label = out.emplace_back(std::move(spareLabels_[at]));
  Label& moved = spareLabels_[at] = std::move(spareLabels_.back());
  spareLabels_.pop_back();
  // (A spare whose kept label was copied again since is found by its
  // version alone, as any other.)
  if (moved.measure && moved.measure->copiedIn == measure.copiedIn)
    moved.measure->copiedAt = measure.copiedAt;
  return &label;
}

WorldView::Label& WorldView::copyLabel(std::vector<Label>& out,
                                       const std::shared_ptr<KeptLabel>& kept, float x, float y) {
  LabelMeasure& measure = kept->measure;
  Label* label = takeSpareOf(out, *kept);
  if (label != nullptr) {
    label->x = x;
    label->y = y;
    label->body = {};
    label->hidden = false;
  } else {
    label = &copyLabel(out, kept->label, x, y);
  }
  if (label->measure.get() != &measure)
    label->measure = std::shared_ptr<LabelMeasure>(kept, &measure);
  measure.copiedIn = labelFrames_;
  measure.copiedAt = out.size() - 1;
  return *label;
}

void WorldView::spareTheLabels() {
  // The spares are taken from the back: the frame's labels come back in the
  // order they were made, so that a row drawn in the same place as in the
  // frame before finds its label there (see copyLabel). Of the spares the
  // last frame left over (from a frame with more labels), kKeptSpareLabels
  // stay.
  if (spareLabels_.size() > kKeptSpareLabels)
    spareLabels_.erase(spareLabels_.begin(),
                       spareLabels_.end() - static_cast<std::ptrdiff_t>(kKeptSpareLabels));
  spareBase_ = spareLabels_.size();
  spareFrom_ = labels_.size();
  for (auto label = labels_.rbegin(); label != labels_.rend(); ++label)
    spareLabels_.push_back(std::move(*label));
  labels_.clear();
  ++labelFrames_;
}

int WorldView::serviceHint(const std::string& service) {
  for (const auto& [text, code] : kServiceHints)
    if (service == text) return code;
  return -1;
}

void WorldView::setDisplayCatalog(const droid::JSONObject& catalogue) {
  auto table = std::make_shared<NativeNameRendererNames>();
  for (const char* section : {"monsters", "npcs"}) {
    for (const droid::JSONObject& entry : Json::list(Json::array(catalogue, section))) {
      const std::string id = entry.optString("id");
      std::string name = plaintext::cut(plaintext::text(entry, "name"), kLabelUnits);
      // An entry without a name costs only itself: its label shows its id.
      if (id.empty() || name.empty()) {
        unknown(std::string("Display actor name is missing in ") + section);
        if (id.empty()) continue;
        name = plaintext::cut(id, kLabelUnits);
      }
      table->names[std::string(section) + "/" + id] = std::move(name);
    }
  }
  const Translator& tr = translations(updater_);
  std::string masterTitle = tr.t("gvg.master", {});
  table->levelShort = tr.t("world.level_short", {});
  const std::shared_ptr<const I18n> i18n = language(updater_);
  table->locale = i18n ? i18n->locale() : droid::Locale(I18n::CODES[0]);
  static std::atomic<unsigned long long> tables{0};
  table->serial = ++tables;
  guildScene.masterTitle = std::move(masterTitle);
  names_.store(std::move(table));
}

const std::string& WorldView::labelName(const droid::JSONObject& actor) {
  const auto known = rowReadings_.find(actor.identity());
  if (known != rowReadings_.end() && known->second.named) return known->second.name;
  nameBuffer_ = plaintext::cut(actor.optString("name"), kLabelUnits);
  // A name too long to sit inside its string (15 bytes) is kept with the
  // row, so that the next frames read it without making it again.
  if (nameBuffer_.size() <= 15) return nameBuffer_;
  RowReading& reading = rowReadings_[actor.identity()];
  reading.name = nameBuffer_;
  reading.named = true;
  return reading.name;
}

void WorldView::label(const droid::JSONObject& actor, float x, float y, bool own,
                      std::vector<Label>& labels) {
  const SceneActor* scene = sceneOf(actor.identity());
  std::optional<ActorRead> unlisted;
  if (scene == nullptr) unlisted = ActorRead::of(actor);
  label(actor, scene, scene ? scene->reads() : *unlisted, x, y, own, labels);
}

void WorldView::label(const droid::JSONObject& actor, const SceneActor* scene, ActorRead& read,
                      float x, float y, bool own, std::vector<Label>& labels) {
  const std::string& kind = read.kindName;
  const auto name = [&]() -> const std::string& {
    if (!read.named) {
      read.labelName = labelName(actor);
      read.named = true;
    }
    return read.labelName;
  };
  // What a row's label says comes from the row: the frames after the first
  // copy it, unless it reads the language.
  const bool genesis = genesisIndicators.load();
  const bool pet = read.kind == ActorRead::Kind::Pet;
  if (pet && !read.hasName) return;
  if (scene && scene->label && scene->label->own == own && scene->label->genesis == genesis) {
    copyLabel(labels, scene->label, x, y);
    return;
  }
  const bool npc = kind == "npc";
  // The row's label of the frame before (its track's, or its own when it
  // reads the language anew), whose spare it is made over.
  const KeptLabel* previous = !scene                                ? nullptr
                              : scene->track && scene->track->label ? scene->track->label.get()
                                                                    : scene->label.get();
  Label& label =
      pet ? newLabel(labels, read.id, name(), x, y, 0.0f, 0.0f, false, previous)
          : newLabel(labels, read.id, name(), x, y, static_cast<float>(actor.optDouble("hp", 1)),
                     static_cast<float>(actor.optDouble("maxHp", 1)), npc, previous);
  const auto keep = [&] {
    if (!scene) return;
    Label& made = labels.back();
    const std::shared_ptr<KeptLabel>& before = scene->track ? scene->track->label : scene->label;
    if (before && before != scene->label && before->own == own && before->genesis == genesis &&
        saysTheSame(before->label, made)) {
      // A changed row of the id (moved, say) whose label reads as the one
      // kept before takes it again, and its measure with it.
      scene->label = before;
      made.keptVersion = before->version;
      made.measure = std::shared_ptr<LabelMeasure>(before, &before->measure);
      before->measure.copiedIn = labelFrames_;
      before->measure.copiedAt = labels.size() - 1;
      return;
    }
    // Made anew, never over one another row may hold (two rows of one id).
    const std::shared_ptr<KeptLabel> was = before;
    scene->label = std::make_shared<KeptLabel>();
    if (scene->track) scene->track->label = scene->label;
    KeptLabel& kept = *scene->label;
    labels.back().keptVersion = ++labelVersions_;
    kept.version = labels.back().keptVersion;
    kept.label = labels.back();
    kept.own = own;
    kept.genesis = genesis;
    // What the name renderer measured of the name the row's label showed
    // before holds while it shows the same one (a member hurt, say).
    if (was && was->measure.version == was->version && was->label.kind == kept.label.kind &&
        was->label.name == kept.label.name && was->label.typeId == kept.label.typeId) {
      kept.measure = was->measure;
      kept.measure.version = kept.version;
    }
    kept.measure.copiedIn = labelFrames_;
    kept.measure.copiedAt = labels.size() - 1;
    labels.back().measure = std::shared_ptr<LabelMeasure>(scene->label, &kept.measure);
  };
  if (pet) {
    label.kind = "pet";
    keep();
    return;
  }

  // War labels carry nothing but their side.
  const droid::JSONObject gvg = actor.optJSONObject("gvg");
  const int warSide = intOf(actor, "warSide", -1);
  if ((own && gvg && gvg.has("id")) || (!own && kind == "player" && warSide >= 0)) {
    label.kind = own ? "warSelf" : "warPlayer";
    label.warSide = warSide;
    keep();
    return;
  }

  if (npc) {
    // The indicator is 0..2 as sent; shown, it is one less (0 shows none).
    // A key past the short-string length, made once rather than per label.
    static const std::string kIndicator = "genesisIndicator";
    const int indicator = intOf(actor, kIndicator, 0);
    int shown = indicator - 1;
    if (indicator < 0 || indicator > 2 || !genesis) shown = -1;
    const int service = serviceHint(actor.optString("service"));
    if (service >= 0) {
      label.hint = service;
      label.secondHint = shown;
    } else {
      label.hint = shown;
      label.secondHint = -1;
    }
  }

  label.kind = own ? "player" : kind;
  if (label.kind == "player") {
    OverheadSpeech::key(actor, label.speechKey);
  } else if (label.kind == "monster") {
    label.speechKey = "monster:";
    label.speechKey += actor.optString("id");
  }
  label.typeId = actor.optString("typeId");
  label.level = intOf(actor, "level", 1);

  if (label.kind == "player") {
    label.skull = NativeStatusIcons::skull(actor);
    titles(actor, own, label);
  }

  const droid::JSONObject style = actor.optJSONObject("warStyle");
  if (GuildLabels::kind(actor).empty() && !style) {
    keep();
    return;
  }

  if (!GuildLabels::kind(actor).empty()) {
    label.kind = "gvg";
    const std::shared_ptr<const I18n> i18n = language(updater_);
    if (i18n) label.name = GuildLabels::name(*i18n, actor);
    label.name += " · " + std::to_string(actor.optLong("gvgPoints", 0)) + " pts";
  }

  if (style) {
    const Translator& tr = translations(updater_);
    if (style.optBoolean("title", false)) label.name += " · " + tr.t("gvg.veteran", {});
    const int rank = intOf(style, "rank", 0);
    if (rank > 0) {
      label.warRank = rank;
      const std::shared_ptr<const I18n> i18n = language(updater_);
      const std::string code = i18n ? i18n->code() : I18n::CODES[0];
      const char* key = code == "en" ? "rankTitleEn" : code == "es" ? "rankTitleEs" : "rankTitle";
      label.name += " · " + style.optString(key);
    }
  }
}

void WorldView::titles(const droid::JSONObject& actor, bool own, Label& label) {
  try {
    label.staffGroup = StaffTitle::group(actor);
    label.originTitle = OriginTitle::worn(actor, own);
  } catch (const droid::IllegalStateException& e) {
    // One bad title costs the actor both, never the frame.
    label.staffGroup = 0;
    label.originTitle = false;
    // One line for every such actor, the value cut.
    unknown("titles", plaintext::cut(e.what(), KindLog::kQuoted) + " (" +
                          plaintext::cut(label.id, plaintext::kNameUnits) + ")");
  }
}

}  // namespace orvek
