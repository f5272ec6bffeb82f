// The lobby's creation page: sex, name, class and look (in the appearance
// editor's overlay) of a new character, and the one request that creates it
// and enters the world.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "droid/lang/casemap.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/lang/system.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/grid_layout.h"
#include "droid/view/text_view.h"
#include "game/art/CharacterArt.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/diag/FailureLog.h"
#include "game/i18n/I18n.h"
#include "game/login/LoginUI.h"
#include "game/login/LoginUIKit.h"
#include "game/net/Api.h"
#include "game/screens/CharacterEditor.h"
#include "game/session/GameContext.h"
#include "game/session/GameState.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

using droid::LayoutParams;

namespace {

// The classes the client knows, with the key of their role text.
const std::pair<const char*, const char*> ROLES[] = {
    {"guerreiro", "auth.role.guerreiro"}, {"mago", "auth.role.mago"},
    {"arqueiro", "auth.role.arqueiro"},   {"ladino", "auth.role.ladino"},
    {"sacerdote", "auth.role.sacerdote"}, {"paladino", "auth.role.paladino"},
};

}  // namespace

std::string LoginUI::role(const std::string& classId) {
  for (const auto& [id, key] : ROLES) {
    if (classId == id) return activity->t(key);
  }
  throw droid::IllegalArgumentException(activity->t("auth.unknown_class"));
}

void LoginUI::showCreation() {
  if (characterList && characterList.length() > 5) {
    statusKey(Api::errorKey("Esta conta já possui 6 personagens."), true);
    return;
  }
  rememberFields();
  mode = "create";
  creationSex = defaultSex;
  busy = false;
  status("", false);
  selectedClass.clear();
  characterName.clear();
  appearanceOpen = false;
  look = CharacterLook{0, 0, 100, 100};
  appearanceEditor.reset();
  render();
}

void LoginUI::keyboardChoice(droid::Button& choice) {
  // Tab and Shift+Tab stop at the button as at a field, and Enter or Space
  // press it; a pointer press still chooses at once, leaving the caret in
  // the field that has it.
  choice.setFocusable(true);
  choice.setFocusableInTouchMode(true);
  choice.setOnTouchListener([](droid::View* view, droid::MotionEvent& event) {
    const int action = event.getActionMasked();
    if (action == droid::MotionEvent::ACTION_DOWN) {
      view->setFocusableInTouchMode(false);
    } else if (action == droid::MotionEvent::ACTION_UP ||
               action == droid::MotionEvent::ACTION_CANCEL) {
      const std::weak_ptr<droid::View> weak = view->weak_from_this();
      view->post(droid::Runnable([weak] {
        if (const auto held = weak.lock()) held->setFocusableInTouchMode(true);
      }));
    }
    return false;
  });
  // The focused choice underlines its caption, as a link shows the keyboard
  // where it stands.
  choice.setOnFocusChangeListener([](droid::View* view, bool focused) {
    if (auto* button = dynamic_cast<droid::TextView*>(view)) {
      const int flags = button->paint.getFlags() & ~droid::Paint::UNDERLINE_TEXT_FLAG;
      button->setPaintFlags(focused ? flags | droid::Paint::UNDERLINE_TEXT_FLAG : flags);
    }
  });
  choice.setOnKeyListener([](droid::View* view, int keyCode, droid::KeyEvent& event) {
    if (keyCode != droid::KeyEvent::KEYCODE_TAB) return false;
    if (event.getAction() == droid::KeyEvent::ACTION_DOWN) {
      if (auto* button = dynamic_cast<droid::TextView*>(view))
        button->onEditorAction(event.isShiftPressed() ? 7 : 5);  // previous, next
    }
    return true;
  });
}

namespace {

// Whether a line of the caption's layout ends inside a word.
bool breaksAWord(const droid::TextView& caption) {
  if (!caption.layout) return false;
  const droid::StaticLayout& layout = *caption.layout;
  const std::u16string& units = layout.impl().utf16;
  const auto blank = [](char16_t c) { return c == u' ' || c == u'-' || c == u'\n'; };
  for (int line = 0; line + 1 < layout.getLineCount(); ++line) {
    const auto end = static_cast<size_t>(layout.getLineEnd(line));
    if (end > 0 && end < units.size() && !blank(units[end - 1]) && !blank(units[end])) {
      return true;
    }
  }
  return false;
}

// Whether a word of the caption, at its size, is wider than its text's room
// less `taken` pixels.
bool aWordOverruns(const droid::TextView& caption, int taken) {
  const int room = caption.getMeasuredWidth() - caption.getCompoundPaddingLeft() -
                   caption.getCompoundPaddingRight() - taken;
  const std::string& words = caption.text.toString();
  size_t start = 0;
  while (start < words.size()) {
    const size_t end = std::min(words.find(' ', start), words.size());
    if (caption.paint.measureText(words, static_cast<int>(start), static_cast<int>(end)) >
        static_cast<float>(room)) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

bool LoginUI::ChoiceRow::broken() const {
  // A chosen choice shows a check mark, made at the captions' own size,
  // beside its caption: every caption is read as if it held one, so that
  // choosing never changes the row's arrangement or its captions' size.
  const int mark = CartoonSkin::choiceMarkRoom(size);
  for (int i = 0; i < getChildCount(); ++i) {
    if (auto* caption = dynamic_cast<droid::TextView*>(getChildAt(i))) {
      const int marked = caption->getCompoundPaddingRight() - caption->getPaddingRight();
      if (breaksAWord(*caption) || aWordOverruns(*caption, std::max(0, mark - marked))) {
        return true;
      }
    }
  }
  return false;
}

void LoginUI::ChoiceRow::arrange(int orientation, float textSize) {
  // Only what changes is set: a measure that keeps the arrangement asks for
  // no layout again.
  if (getOrientation() != orientation) setOrientation(orientation);
  const bool across = orientation == HORIZONTAL;
  for (int i = 0; i < getChildCount(); ++i) {
    droid::View* child = getChildAt(i);
    auto* p = dynamic_cast<droid::LinearLayout::LayoutParams*>(child->getLayoutParams().get());
    const int width = across ? 0 : LayoutParams::MATCH_PARENT;
    const int left = across && i > 0 ? gap : 0;
    const int top = !across && i > 0 ? gap : 0;
    if (p && (p->width != width || p->leftMargin != left || p->topMargin != top)) {
      p->width = width;
      p->weight = across ? 1.0f : 0.0f;
      p->setMargins(left, top, 0, 0);
    }
    if (auto* caption = dynamic_cast<droid::TextView*>(child);
        caption && caption->effectiveTextSize() != textSize) {
      caption->setTextSize(0, textSize);
    }
  }
}

void LoginUI::ChoiceRow::onMeasure(int widthSpec, int heightSpec) {
  for (int i = 0; i < getChildCount() && size == 0; ++i) {
    if (auto* caption = dynamic_cast<droid::TextView*>(getChildAt(i))) {
      size = caption->effectiveTextSize();
    }
  }
  arrange(HORIZONTAL, size);
  droid::LinearLayout::onMeasure(widthSpec, heightSpec);
  // A measure without a width to keep to asks how wide the row would be; one
  // that leaves a caption no room at all has nothing to fit into.
  if (droid::MeasureSpec::getMode(widthSpec) == droid::MeasureSpec::UNSPECIFIED) return;
  for (int i = 0; i < getChildCount(); ++i) {
    if (auto* caption = dynamic_cast<droid::TextView*>(getChildAt(i));
        caption && caption->getMeasuredWidth() - caption->getCompoundPaddingLeft() -
                           caption->getCompoundPaddingRight() <=
                       0) {
      return;
    }
  }
  // Half a pixel smaller at a time, while a word is broken and the floor
  // allows; then one above the other.
  for (float smaller = std::floor(size * 2 - 1) / 2; broken() && smaller >= floor;
       smaller -= 0.5f) {
    arrange(HORIZONTAL, smaller);
    droid::LinearLayout::onMeasure(widthSpec, heightSpec);
  }
  if (broken()) {
    arrange(VERTICAL, size);
    droid::LinearLayout::onMeasure(widthSpec, heightSpec);
  }
}

void LoginUI::sexChoice(droid::LinearLayout* layout, bool registration) {
  add(layout, text(activity->t("auth.character_sex"), 13, skin->palette.label, 900),
      layout == content.get() ? 12 : (compact ? 5 : 0));
  std::string& target = registration ? registrationSex : creationSex;
  auto line = std::make_shared<ChoiceRow>(activity, 11.0f, dp(8));
  line->setGravity(droid::Gravity::CENTER_VERTICAL);
  int index = 0;
  for (const char* value : {"female", "male"}) {
    const std::string sex = value;
    std::shared_ptr<droid::Button> choice =
        skin->choice(activity->t(std::string("realmShop.") + value), target == sex,
                     droid::Runnable([this, sex, registration] {
                       rememberFields();
                       (registration ? registrationSex : creationSex) = sex;
                       render();
                     }));
    keyboardChoice(*choice);
    busyControls.push_back(choice);
    auto p = params(0, LayoutParams::WRAP_CONTENT, 1);
    p->setMargins(index == 1 ? dp(8) : 0, 0, 0, 0);
    line->addView(choice, p);
    ++index;
  }
  add(layout, line, 5);
}

void LoginUI::creation() {
  const bool returnable = characterList && characterList.length() > 0;
  droid::LinearLayout* form = content.get();
  std::shared_ptr<droid::LinearLayout> right;
  // A low card narrower than this gives the sex and the name the form's
  // whole width, one above the other, and its classes two rows, so that no
  // name is broken and no hint cut.
  const droid::DisplayMetrics& metrics = activity->getResources().getDisplayMetrics();
  const bool narrow = static_cast<float>(metrics.widthPixels) / metrics.density < 900;
  if (compact && narrow) {
    compactTitle(activity->t("auth.create_character_heading"));
    sexChoice(content.get(), false);
  } else if (compact) {
    compactTitle(activity->t("auth.create_character_heading"));
    std::shared_ptr<droid::LinearLayout> left = column();
    right = column();
    sexChoice(left.get(), false);
    add(content.get(), columns(left, right), 6);
    form = right.get();
  } else {
    sexChoice(content.get(), false);
    if (returnable) {
      add(content.get(), yourCharacters(), 0);
      gap(content.get(), 18);
    }
    heading(activity->t("auth.new_hero"), activity->t("auth.create_character_heading"),
            activity->t("auth.six_classes"));
  }
  nameField = field(form, activity->t("auth.character_name"),
                    activity->t("auth.character_name_hint"), false, 32);
  nameField->setText(characterName);
  add(form, text(activity->t("auth.character_name_rules"), 12, skin->palette.help, 700),
      compact ? 4 : 7);

  add(content.get(), text(activity->t("auth.choose_class"), 13, skin->palette.label),
      compact ? 10 : 18);
  const int columnsCount = compact && !narrow ? 6 : 3;
  auto grid = std::make_shared<droid::GridLayout>(activity);
  grid->setColumnCount(columnsCount);
  int position = 0;
  for (const droid::JSONObject& record :
       Json::list(Json::array(activity->state().catalog, "classes"))) {
    if (record.optBoolean("administrativeOnly", false)) continue;
    const std::string id = Json::text(record, "id");
    // The cards name each class in the grammatical gender of the sex chosen above them.
    const std::string gendered = activity->state().className(id, creationSex, *activity->i18n);
    const std::string name = gendered.empty() ? plaintext::name(record, "name") : gendered;
    std::string roleText;
    try {
      roleText = droid::jstr::toUpperCase(role(id), activity->i18n->locale());
    } catch (const droid::IllegalArgumentException&) {
      // A class this client does not know is offered by its name alone.
      droid::Log::w("OrvekLogin", "class without a role text: " + id);
    }
    auto cell = std::make_shared<droid::FrameLayout>(activity);
    std::shared_ptr<droid::LinearLayout> card = column();
    card->setGravity(droid::Gravity::CENTER);
    card->setPadding(dp(4), dp(8), dp(4), dp(12));
    card->setMinimumHeight(dp(compact ? 112 : 140));
    card->addView(portrait(look), params(dp(compact ? 48 : 66), dp(compact ? 56 : 77)));
    std::shared_ptr<droid::TextView> title = text(name, 15, skin->palette.ink);
    title->setGravity(droid::Gravity::CENTER);
    add(card.get(), title, 5);
    if (!roleText.empty()) {
      std::shared_ptr<droid::TextView> roleView = text(roleText, 11, skin->palette.help);
      roleView->setGravity(droid::Gravity::CENTER);
      // A role wider than a narrow card takes a second line, clear of the
      // card's outline, rather than a smaller size.
      roleView->setPadding(dp(4), 0, dp(4), 0);
      roleView->setMaxLines(2);
      add(card.get(), roleView, 3);
    }
    card->setClickable(true);
    card->setFocusable(true);
    card->contentDescription = activity->t("auth.character_accessibility", name, roleText);
    card->setOnClickListener([this, id](droid::View*) { selectClass(id); });
    busyControls.push_back(card);
    cell->addView(card, std::make_shared<droid::FrameLayout::LayoutParams>(
                            LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
    std::shared_ptr<droid::ImageView> check = checkMark();
    auto checkParams = std::make_shared<droid::FrameLayout::LayoutParams>(
        dp(20), dp(20), droid::Gravity::TOP | droid::Gravity::RIGHT);
    // Clear of the card's outline where its top right corner rounds off:
    // the mark fills its box, so at 7 and 8 its tip met the outline.
    checkParams->setMargins(0, dp(10), dp(10), 0);
    cell->addView(check, checkParams);
    classCards[id] = card;
    classChecks[id] = check;
    auto cellParams =
        std::make_shared<droid::GridLayout::LayoutParams>(0, LayoutParams::WRAP_CONTENT);
    cellParams->rowSpec.start = position / columnsCount;
    cellParams->columnSpec.start = position % columnsCount;
    cellParams->columnSpec.weight = 1;
    cellParams->setMargins(dp(3), dp(4), dp(3), dp(4));
    grid->addView(cell, cellParams);
    ++position;
  }
  add(content.get(), grid, compact ? 4 : 7);
  classDescription = text(activity->t("auth.choose_class_detail"), 13, skin->palette.help, 700);
  classDescription->setMinHeight(dp(compact ? 20 : 44));
  // A class's description keeps to the room above the look and the create
  // button, however long the server's text.
  classDescription->setMaxLines(2);
  classDescription->setEllipsize(droid::TextUtils::END);
  add(content.get(), classDescription, compact ? 6 : 13);
  messageArea();

  // The new character as it will look.
  std::shared_ptr<droid::LinearLayout> preview = row();
  auto holder = std::make_shared<droid::FrameLayout>(activity);
  holder->setBackground(skin->field());
  holder->setPadding(dp(6), dp(6), dp(6), dp(6));
  holder->addView(portrait(look), std::make_shared<droid::FrameLayout::LayoutParams>(
                                      LayoutParams::MATCH_PARENT, LayoutParams::MATCH_PARENT));
  preview->addView(holder, params(dp(compact ? 52 : 76), dp(compact ? 52 : 76)));
  std::shared_ptr<droid::Button> appearance =
      button(activity->t("character.pc.title"), false, droid::Runnable([this] {
               rememberFields();
               chooseAppearance();
             }));
  appearance->setTag(droid::Obj("create.appearance"));
  auto appearanceParams = params(0, LayoutParams::WRAP_CONTENT, 1);
  appearanceParams->setMargins(dp(10), 0, 0, 0);
  preview->addView(appearance, appearanceParams);

  std::shared_ptr<droid::Button> create =
      button(activity->t("auth.create_enter"), true, droid::Runnable([this] { createAndEnter(); }));
  create->contentDescription = activity->t("auth.create_enter");
  primaryButton = create;
  if (compact) {
    std::shared_ptr<droid::LinearLayout> bottom = row();
    bottom->addView(preview, params(0, LayoutParams::WRAP_CONTENT, 1));
    if (returnable) {
      // The link keeps the create button's distance from the appearance
      // button, so that the two never touch.
      auto linkParams = params(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT);
      linkParams->setMargins(dp(12), 0, 0, 0);
      bottom->addView(yourCharacters(), linkParams);
    }
    auto createParams = params(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT);
    createParams->setMargins(dp(12), 0, 0, 0);
    bottom->addView(create, createParams);
    add(content.get(), bottom, 8);
  } else {
    add(content.get(), preview, 10);
    add(content.get(), create, 18);
  }

  nameField->watchers.push_back(std::make_shared<TextChanged>([this](const droid::CharSequence&) {
    characterName = textOf(nameField);
    refreshPrimary();
  }));
  doneTriggers(nameField.get(), create.get());
  selectClass(selectedClass);
}

void LoginUI::selectClass(const std::string& id) {
  selectedClass = id;
  for (const auto& [classId, card] : classCards) {
    const bool selected = classId == id;
    card->setSelected(selected);
    CartoonSkin::pressOn(card.get(),
                         selected ? skin->chunky(CartoonSkin::Kind::Gold, 18, 4) : skin->card());
  }
  for (const auto& [classId, check] : classChecks) {
    check->setVisibility(classId == id ? droid::View::VISIBLE : droid::View::INVISIBLE);
  }
  if (!id.empty() && classDescription) {
    const droid::JSONObject record =
        Json::find(Json::array(activity->state().catalog, "classes"), id);
    classDescription->setText(plaintext::paragraph(record, "description"));
  }
  refreshPrimary();
}

void LoginUI::appearanceWindow() {
  const bool wide = activity->getResources().getConfiguration().orientation == 2;
  const CharacterEditor::State state =
      appearanceEditor ? appearanceEditor->state : CharacterEditor::State{look, 0, true};
  std::shared_ptr<droid::LinearLayout> panel =
      window(activity->t("character.pc.title"), "", wide ? 780 : 420);
  appearanceEditor = std::make_shared<CharacterEditor>(activity, skin, state, wide,
                                                       activity->t("character.pc.use"),
                                                       [this](const CharacterLook& chosen) {
                                                         appearanceOpen = false;
                                                         look = chosen;
                                                         appearanceEditor.reset();
                                                         render();
                                                       });
  add(panel.get(), appearanceEditor, 14);
  add(panel.get(),
      button(activity->t("auth.email_back"), false, droid::Runnable([this] { closeAppearance(); })),
      10);
}

void LoginUI::chooseAppearance() {
  appearanceOpen = true;
  render();
}

void LoginUI::closeAppearance() {
  appearanceOpen = false;
  appearanceEditor.reset();
  render();
}

void LoginUI::createAndEnter() {
  rememberFields();
  if (busy || selectedClass.empty()) return;
  const std::string name = droid::jstr::trim(characterName);
  if (droid::jstr::length(name) < 3) return;
  if (creationSex.empty()) {
    statusKey("auth.character_sex", true);
    return;
  }
  hideKeyboard();
  setBusy(true);
  statusKey("auth.creating_character", false);
  request("/api/game/characters",
          Json::obj("classId", selectedClass, "name", name, "sex", creationSex, "wardrobe",
                    CharacterArt::json(look)),
          [this](droid::JSONObject reply, std::exception_ptr failure) {
            entryReply(reply, failure, true);
          });
}

}  // namespace orvek
