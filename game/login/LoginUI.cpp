/*
 * Shows the screens before the game: sign-in, registration, password reset and the signed-in
 * account pages with their windows. The page is a function of the members: an event first saves
 * the typed texts with rememberFields(), then changes the mode or a flag, and render() builds a
 * whole new view tree from them. Requests follow one path: check the input, setBusy(true), send,
 * and let the reply update the members and the status line. A successful sign-in hands over to
 * prepareCatalog(), and signedOut() clears the account's state and returns to the sign-in page.
 * CardFit, TabsPlace and FormColumn make the card fit the screen and hold the tabs still between
 * pages.
 */
#include "game/login/LoginUI.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <utility>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/drawable.h"
#include "droid/graphics/geometry.h"
#include "droid/graphics/text.h"
#include "droid/lang/jstr.h"
#include "droid/lang/system.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/linear_layout.h"
#include "droid/view/scroll_view.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/diag/FailureLog.h"
#include "game/diag/StoredSetting.h"
#include "game/i18n/I18n.h"
#include "game/i18n/I18nCatalog.h"
#include "game/login/AccountEmail.h"
#include "game/login/AccountStatus.h"
#include "game/login/LoginUIKit.h"
#include "game/login/SavedLogin.h"
#include "game/net/Api.h"
#include "game/net/Updater.h"
#include "game/session/GameContext.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

using droid::LayoutParams;

namespace {

const char* const ARTWORK = "/game-assets/branding/orvek-devizu.webp";

// The plate of the artwork: between one and two times as wide as high.
class ArtworkPlate : public droid::FrameLayout {
 public:
  using droid::FrameLayout::FrameLayout;
  void onMeasure(int widthSpec, int heightSpec) override {
    // CardFit::natural() measures with a free height. The plate then asks for no room, so the
    // artwork does not push up the height the card needs.
    if (droid::MeasureSpec::getMode(heightSpec) == droid::MeasureSpec::UNSPECIFIED) {
      setMeasuredDimension(0, 0);
      return;
    }
    const int w = droid::MeasureSpec::getSize(widthSpec);
    const int h = droid::MeasureSpec::getSize(heightSpec);
    // In a cell of 900 by 300 the plate becomes 600 by 300, and in one of 200 by 300 it becomes
    // 200 by 200.
    const int width = std::min(w, 2 * h);
    const int height = std::min(width, h);
    droid::FrameLayout::onMeasure(
        droid::MeasureSpec::makeMeasureSpec(width, droid::MeasureSpec::EXACTLY),
        droid::MeasureSpec::makeMeasureSpec(height, droid::MeasureSpec::EXACTLY));
  }
};

}  // namespace

// --- CardFit ----------------------------------------------------------------------

LoginUI::CardFit::CardFit(droid::Context* context, std::shared_ptr<droid::View> card, int maxWidth,
                          int marginX, int marginY, bool fillHeight)
    : droid::FrameLayout(context),
      card(std::move(card)),
      scroller(std::make_shared<droid::ScrollView>(context)),
      maxWidth(maxWidth),
      marginX(marginX),
      marginY(marginY),
      fillHeight(fillHeight) {
  // A card shorter than its scroller fills it: the low card takes the
  // window's height.
  scroller->setFillViewport(true);
  // The plain name would be the constructor's parameter, which has been moved from and is empty by
  // now; the member needs the explicit this.
  scroller->addView(this->card, std::make_shared<droid::FrameLayout::LayoutParams>(
                                    LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
  addView(scroller, std::make_shared<droid::FrameLayout::LayoutParams>(LayoutParams::MATCH_PARENT,
                                                                       LayoutParams::WRAP_CONTENT));
}

// Names a view inside the card whose height may grow from min to max pixels when the card leaves
// room. onMeasure() sets that height anew on each pass.
void LoginUI::CardFit::art(std::shared_ptr<droid::View> view, int min, int max) {
  artView = std::move(view);
  artMin = min;
  artMax = max;
}

// The height the card wants at this width. The call leaves the card measured at that width, so the
// caller has to measure it again at the width it finally chooses.
int LoginUI::CardFit::natural(int width) {
  card->measure(droid::MeasureSpec::makeMeasureSpec(width, droid::MeasureSpec::EXACTLY),
                droid::MeasureSpec::makeMeasureSpec(0, droid::MeasureSpec::UNSPECIFIED));
  return card->getMeasuredHeight();
}

// Finds the scale and the size of the card in three steps: measure it at full size, give spare
// height to the artwork if it fits, or search for a smaller scale if it does not. The scroller is
// measured in unscaled pixels and onLayout() applies the scale.
void LoginUI::CardFit::onMeasure(int widthSpec, int heightSpec) {
  const int W = droid::MeasureSpec::getSize(widthSpec);
  const int H = droid::MeasureSpec::getSize(heightSpec);
  // The lower limit of 1 keeps the divisions and the measuring below valid when the margins are
  // larger than the window.
  const int avail = std::max(1, std::min(maxWidth, W - 2 * marginX));
  const int availH = std::max(1, H - 2 * marginY);
  // An earlier pass may have enlarged the artwork, so it goes back to its least height before the
  // card is measured.
  if (artView && artView->getLayoutParams()) artView->getLayoutParams()->height = artMin;
  int h = natural(avail);
  float cardWidth = static_cast<float>(avail);
  if (h <= availH) {
    if (artView && artView->getLayoutParams()) {
      // With 700 pixels of room, a card of 600 and an artwork of 96 to 180, the artwork takes
      // min(100, 84) = 84 more and the card ends at 684.
      const int extra = std::min(availH - h, artMax - artMin);
      if (extra > 0) {
        artView->getLayoutParams()->height = artMin + extra;
        h += extra;
      }
    }
    scale = 1.0f;
  } else {
    // The card shrinks to fit, but never so far that its smallest text is
    // drawn under the smallest size; past that it scrolls in the room.
    const float least = NativeGameplayWindows::smallestText(card.get(), true);
    // The smallest scale that still keeps the text readable. A card without a measured text size
    // gives 1, so it is not shrunk and scrolls instead.
    const float readable =
        least > 0 ? std::min(1.0f, static_cast<float>(NativeGameplayWindows::SMALLEST) / least)
                  : 1.0f;
    // At scale t the card is laid out avail / t wide and drawn back at avail, so its text wraps
    // less. At 0.8, a width of 400 is laid out as 500, and a height of 700 there is drawn as 560.
    // The search starts at the scale that would fit without this gain and looks for a larger one
    // that also fits.
    float lo = static_cast<float>(availH) / static_cast<float>(h);
    float hi = 1.0f;
    // Up to six halvings bring the interval down to a 64th of its start. They are skipped or cut
    // short once the lower end is readable.
    for (int i = 0; i < 6 && lo < readable; ++i) {
      const float t = (lo + hi) / 2;
      const int u = natural(static_cast<int>(std::floor(static_cast<float>(avail) / t + 0.5f)));
      if (static_cast<float>(u) * t <= static_cast<float>(availH)) {
        lo = t;
      } else {
        hi = t;
      }
    }
    scale = std::max(lo, readable);
    // The last trial may have measured another width than the chosen one, so the card is measured
    // once more at the final scale.
    h = natural(static_cast<int>(std::floor(static_cast<float>(avail) / scale + 0.5f)));
    cardWidth = static_cast<float>(avail) / scale;
  }
  // The scroller's height: the card's, or the room's where the card is
  // taller than the room at its scale.
  const int room = static_cast<int>(std::floor(static_cast<float>(availH) / scale + 0.5f));
  if (fillHeight) h = std::max(h, room);
  const int width = static_cast<int>(std::floor(cardWidth + 0.5f));
  scroller->measure(
      droid::MeasureSpec::makeMeasureSpec(width, droid::MeasureSpec::EXACTLY),
      droid::MeasureSpec::makeMeasureSpec(std::min(h, room), droid::MeasureSpec::EXACTLY));
  // The fit itself takes the whole window; the card is placed inside it by onLayout().
  setMeasuredDimension(W, H);
}

void LoginUI::CardFit::onLayout(bool, int left, int top, int right, int bottom) {
  const int w = scroller->getMeasuredWidth();
  const int h = scroller->getMeasuredHeight();
  // The offsets use the unscaled size and may be negative: a scroller 500 wide in a window of 416
  // starts at -42. Scaled by 0.8 around its centre it is drawn from 8 to 408, so the pivot below
  // has to stay in the middle.
  const int x = (right - left - w) / 2;
  int y = (bottom - top - h) / 2;
  // The remembered place holds just for a card drawn at full size that does not fill the height.
  // The limits keep it inside the vertical margins.
  if (place && !fillHeight && scale == 1.0f) {
    y = place->keep(right - left, bottom - top, y, marginY, bottom - top - marginY - h);
  }
  scroller->layout(x, y, x + w, y + h);
  scroller->setPivotX(static_cast<float>(w) * 0.5f);
  scroller->setPivotY(static_cast<float>(h) * 0.5f);
  scroller->setScaleX(scale);
  scroller->setScaleY(scale);
}

// --- TabsPlace, FormColumn ---------------------------------------------------------

int LoginUI::TabsPlace::keep(int w, int h, int centred, int lowest, int highest) {
  int at = centred;
  // A negative top counts as nothing remembered. The limits are compared because std::clamp is
  // undefined when the lower one is above the upper one.
  if (top >= 0 && w == width && h == height && lowest <= highest) {
    at = std::clamp(top, lowest, highest);
  }
  width = w;
  height = h;
  top = at;
  return at;
}

// Lets the linear layout place the children first, then moves them all by one shift so that the
// tab row stands where it stood on the page before.
void LoginUI::FormColumn::onLayout(bool changed, int left, int top, int right, int bottom) {
  droid::LinearLayout::onLayout(changed, left, top, right, bottom);
  const std::shared_ptr<droid::View> anchor = tabs.lock();
  // The weak reference is empty on pages without tabs, and a row that belongs to another parent
  // says nothing about this layout.
  if (!anchor || anchor->getParent() != this) return;
  int first = INT_MAX;
  int last = INT_MIN;
  for (int i = 0; i < getChildCount(); ++i) {
    const droid::View* child = getChildAt(i);
    if (child->getVisibility() == GONE) continue;
    first = std::min(first, child->getTop());
    last = std::max(last, child->getBottom());
  }
  const int at = anchor->getTop();
  // The limits keep the children inside the padding. With height 400, padding 8, children from 60
  // to 340 and the tabs at 100, the tabs may stand from 48 to 152; a remembered 120 shifts
  // everything down by 20. The width is passed as 0, so only a change of height drops the
  // remembered place.
  const int kept = place->keep(0, bottom - top, at, at + getPaddingTop() - first,
                               at + (bottom - top - getPaddingBottom()) - last);
  const int shift = kept - at;
  if (shift == 0) return;
  for (int i = 0; i < getChildCount(); ++i) {
    droid::View* child = getChildAt(i);
    child->layout(child->getLeft(), child->getTop() + shift, child->getRight(),
                  child->getBottom() + shift);
  }
}

// --- ArtworkImage ------------------------------------------------------------------

void LoginUI::ArtworkImage::onMeasure(int widthSpec, int heightSpec) {
  const int width = droid::MeasureSpec::getSize(widthSpec);
  const int height = droid::MeasureSpec::getMode(heightSpec) == droid::MeasureSpec::UNSPECIFIED
                         ? 0
                         : droid::MeasureSpec::getSize(heightSpec);
  setMeasuredDimension(width, height);
}

void LoginUI::ArtworkImage::onLayout(bool changed, int l, int t, int r, int b) {
  droid::ImageView::onLayout(changed, l, t, r, b);
  const std::shared_ptr<droid::Drawable>& drawable = getDrawable();
  if (!drawable) return;
  const float W = static_cast<float>(getWidth());
  const float H = static_cast<float>(getHeight());
  const float iw = static_cast<float>(drawable->getIntrinsicWidth());
  const float ih = static_cast<float>(drawable->getIntrinsicHeight());
  if (iw <= 0 || ih <= 0 || W <= 0 || H <= 0) return;
  // The picture fills the width unless that would make it more than twice as high as the view; in
  // that case the height limits the scale and the sides stay free.
  const float s = std::min(2 * H / ih, W / iw);
  const float dy = H - ih * s;
  droid::Matrix matrix;
  matrix.setScale(s, s);
  // A picture lower than the view is centred, and a higher one is aligned to the bottom, so its
  // top is cut. A 300 by 300 picture in a view of 300 by 200 has scale 1 and dy -100, and min(-50,
  // -100) moves it up by 100.
  matrix.postTranslate(0.5f * (W - iw * s), std::min(0.5f * dy, dy));
  imageMatrix = matrix;
  configureBounds();
  invalidate();
}

// --- Construction and screens -------------------------------------------------------

LoginUI::LoginUI(GameContext* owner, Host* host) : activity(owner), host(host) {
  // The name is read before the saved password, which is looked up by it.
  accountName = StoredSetting::text(activity, *activity->preferences, "username", "");
  savedLogin =
      std::make_shared<SavedLogin>(*activity->preferences, droid::File(activity->getFilesDir()));
  password = savedLogin->password(accountName);
}

LoginUI::~LoginUI() = default;

int LoginUI::dp(float x) const { return activity->dp(x); }

void LoginUI::markScroll(CardFit& fit) const {
  // Inside the frame's rim at the card's right edge, clear of its corners.
  const int rim = dp(24);
  skin->keepScrollBar(*fit.scroller, rim + dp(6), static_cast<float>(dp(3)), 0, rim, rim, rim);
}

// The pages of a signed-in account; the remaining modes are "login", "register" and "reset".
bool LoginUI::lobbyMode() const {
  return mode == "characters" || mode == "create" || mode == "rename";
}

// Builds the whole screen anew from the members. Texts typed since the last rememberFields() are
// lost here, so a caller that wants to keep them saves them first.
void LoginUI::render() {
  // The field that has the typing keeps it in the new tree.
  std::shared_ptr<droid::EditText>* focused = nullptr;
  // The address of the member is kept and not the view: after the rebuild the same slot holds the
  // new field, which can then take the focus again.
  for (std::shared_ptr<droid::EditText>* field : inputs()) {
    if (*field && (*field)->isFocused()) focused = field;
  }
  // The message is translated again from its failure or its key, so it follows a change of
  // language. A plain text has neither and stays as it is.
  if (statusFailure) {
    statusText = activity->api->localizedError(statusFailure);
  } else if (!statusMessageKey.empty()) {
    statusText = activity->i18n->tv(statusMessageKey, statusMessageArgs);
  }
  // A page fills just the slots it uses. An empty slot tells rememberFields(), refreshPrimary()
  // and showStatus() that the control is not on the page.
  busyControls.clear();
  characterCards.clear();
  characterChecks.clear();
  classCards.clear();
  classChecks.clear();
  accountField.reset();
  passwordField.reset();
  confirmationField.reset();
  nameField.reset();
  emailField.reset();
  emailConfirmationField.reset();
  deleteNameField.reset();
  deletePasswordField.reset();
  primaryButton.reset();
  deleteCharacterButton.reset();
  deleteAccountButton.reset();
  statusView.reset();
  ruleView.reset();
  ruleKey.clear();
  if (root) {
    // The old tree may be the caller of this render: it goes only once the
    // call chain has returned.
    std::shared_ptr<droid::FrameLayout> old = root;
    activity->handler.post(droid::Runnable([old] {}));
  }
  skin = activity->windows().cartoon()->at(activity->getResources().getDisplayMetrics().density);
  const droid::DisplayMetrics& metrics = activity->getResources().getDisplayMetrics();
  const float widthDp = static_cast<float>(metrics.widthPixels) / metrics.density;
  const bool lobby = lobbyMode();
  // The signed-in pages have no tabs, so the kept place is dropped and the next sign-in page
  // starts centred.
  if (lobby) *tabsPlace = TabsPlace{};
  root = std::make_shared<droid::FrameLayout>(activity);
  root->setBackground(CartoonSkin::backdrop());
  const droid::Configuration& configuration = activity->getResources().getConfiguration();
  // Orientation 2 is landscape. Up to 899 dp of height the two-column compact card is used;
  // otherwise the width decides, from 760 dp on, whether artwork and form stand side by side.
  if (configuration.orientation == 2 && configuration.screenHeightDp <= 899) {
    compact = true;
    compactCard(lobby);
  } else {
    compact = false;
    lobbyCard(widthDp, widthDp >= 760, lobby, widthDp >= 760 ? 24 : 12);
  }
  // A null list means that the characters have not arrived, which differs from a list that arrived
  // empty.
  const bool rosterLoaded = static_cast<bool>(characterList);
  // A window is added after the page and so lies above it. Its fields replace the page's in this
  // list, so that the focus does not land behind the window.
  std::vector<std::shared_ptr<droid::EditText>*> form;  // what takes the typing, in order
  if (emailOpen && mode == "characters" && rosterLoaded) {
    emailWindow();
    form = {&emailField, &emailConfirmationField};
  }
  if (deleteOpen && mode == "characters" && rosterLoaded) {
    deleteWindow();
    form = {&deleteNameField};
  }
  if (accountDeleteOpen && lobby) {
    accountDeleteWindow();
    form = {&deletePasswordField};
  }
  if (appearanceOpen && mode == "create") {
    appearanceWindow();
    form.clear();
  } else if (form.empty() && !lobby) {
    // Slots that the current page left empty are skipped by focusFirstEmpty(), so one list serves
    // sign-in, registration and reset.
    form = {&accountField, &emailField, &emailConfirmationField, &passwordField,
            &confirmationField};
  } else if (form.empty() && mode != "characters") {
    form = {&nameField};
  }
  activity->windows().screenRoot = root;
  activity->setContentView(root);
  // The new controls start out enabled, so the present busy state is applied to them after they
  // have all been registered.
  setBusy(busy);
  // A null "focused" is not in the list, so the search fails before the pointer is read. A page
  // change sets focusPending and starts at the first empty field instead.
  if (!focusPending && std::find(form.begin(), form.end(), focused) != form.end() && *focused &&
      (*focused)->isEnabled()) {
    NativeGameplayWindows::typeAtEnd(**focused);
  } else {
    focusFirstEmpty(form);
  }
  focusPending = false;
}

std::array<std::shared_ptr<droid::EditText>*, 8> LoginUI::inputs() {
  return {&accountField,      &emailField, &emailConfirmationField, &passwordField,
          &confirmationField, &nameField,  &deleteNameField,        &deletePasswordField};
}

// Gives the focus to the first enabled field without text. When all enabled ones are filled, the
// caret goes to the end of the last; when there is none, nothing happens.
void LoginUI::focusFirstEmpty(const std::vector<std::shared_ptr<droid::EditText>*>& form) {
  droid::EditText* last = nullptr;
  for (std::shared_ptr<droid::EditText>* field : form) {
    if (!*field || !(*field)->isEnabled()) continue;
    if (textOf(*field).empty()) {
      (*field)->requestFocus();
      return;
    }
    last = field->get();
  }
  if (last) NativeGameplayWindows::typeAtEnd(*last);
}

// Rebuilds the page for changed surroundings and keeps what was typed, which is why the fields are
// saved before the render.
void LoginUI::relayout() {
  if (!isShowing()) return;
  rememberFields();
  render();
}

// False as soon as another screen has replaced this root or the game has been built, even while
// the old tree is still held here.
bool LoginUI::isShowing() const {
  return root && activity->windows().screenRoot == root && !activity->state().gameBuilt;
}

// The landscape card: artwork and languages on the left, the form on the right. It fills the
// height of the window, so the form column and not the card keeps the tabs in place.
void LoginUI::compactCard(bool lobby) {
  std::shared_ptr<droid::LinearLayout> card = row();
  card->setBaselineAligned(false);
  card->setBackground(skin->frame());
  card->setPadding(dp(20), dp(20), dp(20), dp(20));

  std::shared_ptr<droid::LinearLayout> left = column();
  // Height 0 with weight 1 gives the artwork what the language picker below leaves over.
  left->addView(artwork(), params(LayoutParams::MATCH_PARENT, 0, 1));
  std::shared_ptr<droid::LinearLayout> picker = column();
  picker->setPadding(dp(12), dp(8), dp(12), dp(8));
  // The sign-in, registration and reset pages share one arrangement, so
  // that a tab or a language press moves nothing but the form's fields.
  const bool wideChoice = lobby;
  languagePicker(picker.get(), wideChoice);
  left->addView(picker, params(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
  card->addView(left, params(0, LayoutParams::MATCH_PARENT, wideChoice ? 0.3f : 0.43f));

  auto form = std::make_shared<FormColumn>(activity, tabsPlace);
  form->setOrientation(droid::LinearLayout::VERTICAL);
  content = form;
  content->setPadding(dp(16), dp(8), dp(16), dp(8));
  content->setGravity(droid::Gravity::CENTER_VERTICAL);
  if (lobby) {
    selectionPage();
  } else {
    auth(false);
    // auth() creates the tab row, so the column learns of it only after the call.
    form->tabs = tabsRow;
  }
  card->addView(content, params(0, LayoutParams::MATCH_PARENT, wideChoice ? 0.7f : 0.57f));
  auto fit = std::make_shared<CardFit>(activity, card, INT_MAX, dp(8), dp(8), true);
  markScroll(*fit);
  root->addView(fit, std::make_shared<droid::FrameLayout::LayoutParams>(
                         LayoutParams::MATCH_PARENT, LayoutParams::MATCH_PARENT));
}

// The card for portrait and for tall windows. A wide one puts the artwork beside the form; a
// narrow one puts it above, where it may grow from 96 to 180 dp if the card leaves room.
void LoginUI::lobbyCard(float widthDp, bool wide, bool lobby, int margin) {
  std::shared_ptr<droid::LinearLayout> card;
  if (wide) {
    card = row();
  } else {
    card = column();
    card->setGravity(droid::Gravity::TOP);
  }
  card->setBackground(skin->frame());
  const int p = dp(20);
  card->setPadding(p, p, p, p);
  std::shared_ptr<droid::FrameLayout> art = artwork();
  content = column();
  const droid::DisplayMetrics& metrics = activity->getResources().getDisplayMetrics();
  const bool low = static_cast<float>(metrics.heightPixels) / metrics.density < 600;
  int horizontal = 20;
  int vertical = 16;
  if (!wide) {
    horizontal = widthDp <= 380 ? 20 : (lobby ? 24 : 28);
  } else if (lobby) {
    horizontal = 36;
    vertical = low ? 28 : 36;
  } else {
    horizontal = 46;
    vertical = low ? 26 : 44;
  }
  content->setPadding(dp(horizontal), dp(vertical), dp(horizontal), dp(vertical));
  const int cardWidth = std::min(dp(1130), metrics.widthPixels - dp(2 * margin));
  auto fit =
      std::make_shared<CardFit>(activity, card, cardWidth, dp(margin), dp(wide ? 24 : 18), false);
  markScroll(*fit);
  // The artwork stands clear of the frame's rim, its own outline a few
  // pixels inside the card's inner edge.
  const int clear = std::max(0, skin->frameRim() + dp(3) - p);
  if (!wide) {
    auto artParams = params(LayoutParams::MATCH_PARENT, dp(96));
    artParams->setMargins(clear, clear, clear, 0);
    card->addView(art, artParams);
    card->addView(content, params(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
    fit->art(art, dp(96), dp(180));
  } else {
    // The form takes 45% of the inner width but at least 360 dp. At one pixel per dp, a window 760
    // wide has a card of 712 and an inner width of 672; 45% would be 302, so the form gets 360 and
    // the artwork 312. The two pixel widths serve as the weights.
    const int inner = cardWidth - 2 * p;
    const int formWidth =
        std::max(dp(360), static_cast<int>(std::floor(static_cast<float>(inner) * 0.45f + 0.5f)));
    auto artParams = params(0, LayoutParams::MATCH_PARENT, static_cast<float>(inner - formWidth));
    artParams->setMargins(clear, clear, 0, clear);
    card->addView(art, artParams);
    content->setGravity(droid::Gravity::CENTER_VERTICAL);
    card->addView(content, params(0, LayoutParams::MATCH_PARENT, static_cast<float>(formWidth)));
  }
  languagePicker(content.get(), false);
  if (lobby) {
    brandHeader(true);
    selectionPage();
  } else {
    auth(wide);
    // The tabs keep their place through the card's top here, since the card is as high as its
    // content and would be centred anew for each page.
    if (wide) fit->place = tabsPlace;
  }
  root->addView(fit, std::make_shared<droid::FrameLayout::LayoutParams>(
                         LayoutParams::MATCH_PARENT, LayoutParams::MATCH_PARENT));
}

std::shared_ptr<droid::Bitmap> LoginUI::illustration() {
  if (!artworkBitmap && !artworkTried) {
    // Set before the attempt, so that a missing or broken picture is tried and logged once and not
    // again on each render.
    artworkTried = true;
    try {
      artworkBitmap =
          droid::BitmapFactory::decodeFile(activity->updater->file(ARTWORK).getAbsolutePath());
    } catch (const std::exception& e) {
      artworkBitmap.reset();
      droid::Log::w("OrvekLogin", "branding artwork unavailable: " + FailureLog::className(e));
    }
    if (!artworkBitmap) droid::Log::w("OrvekLogin", "the card is drawn without its artwork");
  }
  return artworkBitmap;
}

std::shared_ptr<droid::FrameLayout> LoginUI::artwork() {
  auto outer = std::make_shared<droid::FrameLayout>(activity);
  // The outer frame fills the cell it is given, while the plate inside picks its own proportions
  // and is centred there.
  auto plate = std::make_shared<ArtworkPlate>(activity);
  plate->setTag(droid::Obj("account.artwork"));
  plate->setBackground(skin->box(skin->palette.ink, 3, 16));
  plate->setClipToOutline(true);
  // The padding is as wide as the plate's outline, so the picture does not cover it.
  const int pad = std::max(1, skin->u(3));
  plate->setPadding(pad, pad, pad, pad);
  auto image = std::make_shared<ArtworkImage>(activity);
  // Scale type 0 is the platform's matrix type, which leaves the placement to the matrix that
  // ArtworkImage computes in its layout.
  image->setScaleType(0);
  if (std::shared_ptr<droid::Bitmap> bitmap = illustration()) image->setImageBitmap(bitmap);
  image->contentDescription = activity->t("auth.hero_alt");
  plate->addView(image, std::make_shared<droid::FrameLayout::LayoutParams>(
                            LayoutParams::MATCH_PARENT, LayoutParams::MATCH_PARENT));
  outer->addView(
      plate, std::make_shared<droid::FrameLayout::LayoutParams>(
                 LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT, droid::Gravity::CENTER));
  return outer;
}

void LoginUI::brandHeader(bool withAccount) {
  std::shared_ptr<droid::LinearLayout> line = row();
  std::shared_ptr<droid::LinearLayout> col = column();
  std::shared_ptr<droid::TextView> brand = skin->title("ORVEK", 34);
  brand->setTextColor(skin->palette.gold);
  brand->setGravity(droid::Gravity::CENTER_VERTICAL | droid::Gravity::START);
  brand->setIncludeFontPadding(true);
  brand->setPadding(dp(5), dp(4), dp(5), dp(7));
  col->addView(brand, params(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT));
  std::shared_ptr<droid::TextView> sub = text("DEVIZU", 11, skin->palette.label, 900);
  sub->setLetterSpacing(0.5f);
  auto subParams = params(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT);
  subParams->setMargins(dp(3), dp(2), 0, 0);
  col->addView(sub, subParams);
  line->addView(col, params(0, LayoutParams::WRAP_CONTENT, 1));
  if (withAccount) line->addView(account(), params(dp(104), LayoutParams::WRAP_CONTENT));
  content->addView(line, params(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
  gap(content.get(), withAccount ? 26 : 18);
}

// Each signed-in page ends in the same footer; a mode that is neither "create" nor "rename" shows
// the character list.
void LoginUI::selectionPage() {
  if (mode == "create") {
    creation();
  } else if (mode == "rename") {
    renameForm();
  } else {
    roster();
  }
  footer();
}

// --- Navigation -----------------------------------------------------------------------

void LoginUI::showLogin() { showAccount(false); }

void LoginUI::showRegister() { showAccount(true); }

// Goes to the sign-in or the registration page and ends the busy and signed-in states. Called for
// the page already shown, it keeps the typed texts.
void LoginUI::showAccount(bool registration) {
  // The texts are saved while the old mode still stands, because rememberFields() decides by the
  // mode which ones to read.
  rememberFields();
  host->stopWorld();
  const std::string target = registration ? "register" : "login";
  if (target != mode) {
    // The sign-in name is set aside during registration, where the field means a new user name,
    // and comes back on return. Coming from the reset page, the name typed there is kept.
    if (target == "register") {
      signInName = accountName;
      accountName.clear();
    } else if (mode == "register") {
      accountName = signInName;
    }
    // The sign-in page starts with the password saved for the name, and registration starts with
    // an empty one.
    password = target == "login" ? savedLogin->password(droid::jstr::trim(accountName)) : "";
    emailConfirmation.clear();
    email.clear();
    passwordConfirmation.clear();
  }
  // Compared before the mode is overwritten, since afterwards the two would be equal.
  focusPending = target != mode;
  mode = target;
  busy = false;
  signedIn = false;
  status("", false);
  render();
}

// The account name stays for the reset form. Both password texts are emptied, so an old password
// is not offered as the new one.
void LoginUI::showReset() {
  rememberFields();
  host->stopWorld();
  mode = "reset";
  passwordConfirmation.clear();
  password.clear();
  busy = false;
  signedIn = false;
  status("", false);
  focusPending = true;
  render();
}

// True when the press was used up here. Windows close before the page changes, and during a
// request, or once another screen is shown, the press is left to the caller.
bool LoginUI::handleBack() {
  if (!root || activity->windows().screenRoot != root || activity->state().gameBuilt || busy)
    return false;
  if (emailOpen) {
    closeEmail();
    return true;
  }
  if (deleteOpen) {
    closeDelete();
    return true;
  }
  if (accountDeleteOpen) {
    closeAccountDelete();
    return true;
  }
  if (appearanceOpen && mode == "create") {
    closeAppearance();
    return true;
  }
  if (mode == "register" || mode == "reset") {
    showAccount(false);
    return true;
  }
  if (mode == "create" || mode == "rename") {
    // Without any character there is no list to go back to, so the press is not taken.
    if (!characterList || characterList.length() == 0) return false;
    mode = "characters";
    status("", false);
    render();
    return true;
  }
  return false;
}

// Copies the texts of the fields that exist into the members. It has to run before a render and
// before a request reads the members.
void LoginUI::rememberFields() {
  if (emailField) email = textOf(emailField);
  if (emailConfirmationField) emailConfirmation = textOf(emailConfirmationField);
  if (deleteNameField) deleteConfirmName = textOf(deleteNameField);
  if (deletePasswordField) deletePassword = textOf(deletePasswordField);
  if (mode == "login" || mode == "register" || mode == "reset") {
    if (accountField) accountName = textOf(accountField);
    if (passwordField) password = textOf(passwordField);
    if (confirmationField) passwordConfirmation = textOf(confirmationField);
  }
  // The name field belongs to the creation and rename pages; in another mode the stored name is
  // left alone.
  if ((mode == "create" || mode == "rename") && nameField) characterName = textOf(nameField);
}

void LoginUI::setBusy(bool value) {
  busy = value;
  for (const auto& view : busyControls) {
    view->setEnabled(!busy);
    // Buttons have a look of their own for the disabled state, so just the other controls are
    // dimmed.
    if (!dynamic_cast<droid::Button*>(view.get())) view->setAlpha(busy ? 0.6f : 1.0f);
  }
  // Once the server has accepted the sign-in, the credentials stay locked even when not busy: a
  // further press of the button goes on with the catalogue and does not send them again.
  if (signedIn && (mode == "login" || mode == "register" || mode == "reset")) {
    for (const auto& field :
         {accountField, passwordField, confirmationField, emailField, emailConfirmationField}) {
      if (field) field->setEnabled(false);
    }
  }
  // This comes last because the loop above has enabled every registered control, including buttons
  // that the input does not allow yet.
  refreshPrimary();
}

void LoginUI::refreshPrimary() {
  if (primaryButton) {
    bool enabled = !busy;
    if (mode == "create") {
      // Creation needs a class and a name of at least 3 characters after trimming, so " ab " keeps
      // the button off.
      enabled = enabled && !selectedClass.empty() && nameField &&
                droid::jstr::length(droid::jstr::trim(textOf(nameField))) >= 3;
    }
    // The selection is required once the list has arrived; before that the button depends on the
    // busy state alone.
    if (mode == "characters" && characterList) enabled = enabled && !selectedCharacter.empty();
    primaryButton->setEnabled(enabled);
  }
  if (deleteCharacterButton) deleteCharacterButton->setEnabled(!busy && deleteNamed());
  if (deleteAccountButton) {
    // Deleting the account waits for some password text; whether it is right is for the server to
    // tell.
    deleteAccountButton->setEnabled(!busy && deletePasswordField &&
                                    !textOf(deletePasswordField).empty());
  }
}

// --- Status line -----------------------------------------------------------------------

namespace {

// Brings the status line in step with the members. When the error is the very rule already printed
// under the form, that line turns to the error colour and the status line is hidden, so the
// sentence does not stand there twice.
void showStatus(LoginUI& ui) {
  if (!ui.statusView) return;
  const bool ruleBroken =
      ui.ruleView && ui.statusError && !ui.ruleKey.empty() && ui.statusMessageKey == ui.ruleKey;
  if (ui.ruleView)
    ui.ruleView->setTextColor(ruleBroken ? ui.skin->palette.bad : ui.skin->palette.help);
  ui.statusView->setText(ui.statusText);
  ui.statusView->setTextColor(ui.statusError ? ui.skin->palette.bad : ui.skin->palette.help);
  ui.statusView->setVisibility(ui.statusText.empty() || ruleBroken ? droid::View::GONE
                                                                   : droid::View::VISIBLE);
}

}  // namespace

// Shows a plain text. The key, its arguments and the failure are cleared, or the next render()
// would replace the text with the translation of an older message.
void LoginUI::status(const std::string& text, bool error) {
  statusMessageKey.clear();
  statusMessageArgs.clear();
  statusFailure = nullptr;
  statusText = text;
  statusError = error;
  showStatus(*this);
}

// Changes the text and colour shown but leaves the key and the failure, so a later render() still
// translates from those.
void LoginUI::applyStatus(const std::string& text, bool error) {
  statusText = text;
  statusError = error;
  showStatus(*this);
}

void LoginUI::statusKeyv(const std::string& key, bool error, std::vector<droid::Obj> args) {
  // The translation is made before the arguments are moved into the member on the lines below.
  statusText = activity->i18n->tv(key, args);
  statusMessageKey = key;
  statusMessageArgs = std::move(args);
  statusFailure = nullptr;
  statusError = error;
  showStatus(*this);
}

void LoginUI::messageArea() {
  statusView = text(statusText, 13, statusError ? skin->palette.bad : skin->palette.help, 800);
  add(content.get(), statusView, 12);
  showStatus(*this);
}

// Makes the window's own line the status line, so messages that arrive while the window is open
// appear in it and not on the page behind.
void LoginUI::windowMessage(droid::LinearLayout* panel) {
  statusView = text(statusText, 13, statusError ? skin->palette.bad : skin->palette.help, 800);
  statusView->setVisibility(statusText.empty() ? droid::View::GONE : droid::View::VISIBLE);
  add(panel, statusView, 12);
}

// --- Widget kit ------------------------------------------------------------------------

std::shared_ptr<droid::LinearLayout::LayoutParams> LoginUI::lp(int width, int height) const {
  return params(width < 0 ? width : dp(static_cast<float>(width)),
                height < 0 ? height : dp(static_cast<float>(height)));
}

std::shared_ptr<droid::LinearLayout> LoginUI::column() {
  auto layout = std::make_shared<droid::LinearLayout>(activity);
  layout->setOrientation(droid::LinearLayout::VERTICAL);
  return layout;
}

std::shared_ptr<droid::LinearLayout> LoginUI::row() {
  auto layout = std::make_shared<droid::LinearLayout>(activity);
  layout->setOrientation(droid::LinearLayout::HORIZONTAL);
  layout->setGravity(droid::Gravity::CENTER_VERTICAL);
  return layout;
}

std::shared_ptr<droid::LinearLayout> LoginUI::columns(const std::shared_ptr<droid::View>& left,
                                                      const std::shared_ptr<droid::View>& right) {
  std::shared_ptr<droid::LinearLayout> pair = row();
  // With baseline alignment off and top gravity both columns start at the same height, whatever
  // the text sizes in their first rows.
  pair->setBaselineAligned(false);
  pair->setGravity(droid::Gravity::TOP);
  pair->addView(left, params(0, LayoutParams::WRAP_CONTENT, 1));
  auto rightParams = params(0, LayoutParams::WRAP_CONTENT, 1);
  rightParams->setMargins(dp(14), 0, 0, 0);
  pair->addView(right, rightParams);
  return pair;
}

void LoginUI::add(droid::LinearLayout* layout, const std::shared_ptr<droid::View>& view,
                  int gapDp) {
  auto p = params(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT);
  p->setMargins(0, dp(static_cast<float>(gapDp)), 0, 0);
  layout->addView(view, p);
}

void LoginUI::gap(droid::LinearLayout* layout, int height) {
  layout->addView(std::make_shared<droid::View>(activity),
                  params(dp(1), dp(static_cast<float>(height))));
}

std::shared_ptr<droid::TextView> LoginUI::text(const std::string& value, int size, int colour,
                                               int weight) {
  std::shared_ptr<droid::TextView> view =
      skin->label(value, static_cast<float>(size), colour, weight);
  view->setLineSpacing(static_cast<float>(dp(2)), 1.0f);
  return view;
}

std::shared_ptr<droid::TextView> LoginUI::eyebrow(const std::string& value) {
  std::shared_ptr<droid::TextView> view = text(value, 11, skin->palette.label, 900);
  view->setLetterSpacing(0.12f);
  return view;
}

void LoginUI::heading(const std::string& kicker, const std::string& title,
                      const std::string& subtitle) {
  add(content.get(), eyebrow(kicker), 0);
  add(content.get(), text(title, 26, skin->palette.ink, 900), 8);
  if (!subtitle.empty()) add(content.get(), text(subtitle, 14, skin->palette.help, 700), 6);
}

void LoginUI::compactTitle(const std::string& title) {
  std::shared_ptr<droid::LinearLayout> line = row();
  line->setGravity(droid::Gravity::TOP);
  line->addView(text(title, 22, skin->palette.ink, 900), params(0, LayoutParams::WRAP_CONTENT, 1));
  line->addView(account(), params(dp(104), LayoutParams::WRAP_CONTENT));
  content->addView(line, params(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
}

// A caption and an input below it, added to the layout and registered with the busy controls. The
// caption is also the input's spoken description.
std::shared_ptr<droid::EditText> LoginUI::field(droid::LinearLayout* layout,
                                                const std::string& label, const std::string& hint,
                                                bool isPassword, int maxLength) {
  add(layout, text(label, 13, skin->palette.label, 900), compact ? 5 : 16);
  std::shared_ptr<droid::EditText> input = skin->field(hint);
  input->setId(droid::View::generateViewId());
  input->contentDescription = label;
  // 129 is the platform's text class with the password variation, and 0x80001 is plain text
  // without suggestions.
  input->setInputType(isPassword ? 129 : 0x80001);
  // The platform changes the typeface when an input becomes a password field, so the skin's is set
  // again after the input type.
  input->setTypeface(skin->text(700));
  input->filters.clear();
  input->filters.push_back(std::make_shared<droid::InputFilter::LengthFilter>(maxLength));
  input->setPadding(dp(14), dp(10), dp(14), dp(10));
  input->setMinHeight(dp(48));
  // The focused background comes first, as the empty state matches in any case and would hide it.
  auto states = std::make_shared<droid::StateListDrawable>();
  states->addState({droid::StateSet::FOCUSED}, skin->box(static_cast<int>(0xFFFFFBEEu), 4, 14));
  states->addState({}, skin->field());
  input->setBackground(states);
  // 5 is the keyboard's Next action; the last field of a form is changed to 6, Done, afterwards.
  input->setImeOptions(5);
  add(layout, input, compact ? 2 : 7);
  busyControls.push_back(input);
  return input;
}

std::shared_ptr<droid::EditText> LoginUI::field(const std::string& label, const std::string& hint,
                                                bool isPassword, int maxLength) {
  return field(content.get(), label, hint, isPassword, maxLength);
}

std::shared_ptr<droid::Button> LoginUI::button(const std::string& value, bool primary,
                                               droid::Runnable action) {
  std::shared_ptr<droid::Button> view = skin->button(
      value, primary ? CartoonSkin::Kind::Gold : CartoonSkin::Kind::Base, std::move(action));
  // Both minimum heights are set because the text view and the plain view below it each keep their
  // own.
  if (primary) view->setMinimumHeight(dp(52));
  if (primary) view->setMinHeight(dp(52));
  busyControls.push_back(view);
  return view;
}

std::shared_ptr<droid::Button> LoginUI::link(const std::string& value, droid::Runnable action) {
  auto view = std::make_shared<droid::Button>(activity);
  view->setText(value);
  view->setAllCaps(false);
  view->setTypeface(skin->text(800));
  view->setTextSize(0, 14 * skin->unit());
  view->setTextColor(CartoonSkin::enabledColors(skin->palette.label));
  // 8 is the paint flag for underlined text; the flags already set are kept.
  view->setPaintFlags(view->paint.getFlags() | 8);
  view->setBackgroundColor(0);
  // Takes away the platform button's press animation, and the zero widths below lift its minimum
  // width, so that the control looks like text.
  view->setStateListAnimator(nullptr);
  view->setMinWidth(0);
  view->setMinimumWidth(0);
  view->setMinHeight(dp(36));
  view->setMinimumHeight(dp(36));
  view->setPadding(0, dp(6), 0, dp(6));
  view->setOnClickListener([action](droid::View*) { action.run(); });
  view->contentDescription = value;
  busyControls.push_back(view);
  return view;
}

std::shared_ptr<droid::ImageView> LoginUI::checkMark() {
  auto view = std::make_shared<droid::ImageView>(activity);
  view->setScaleType(3);
  view->setImageDrawable(
      std::make_shared<CartoonSkin::Check>(skin->palette.ink, static_cast<float>(dp(20))));
  return view;
}

// Opens a window over the page and returns its panel for the caller to fill. render() calls this
// after the page is built, so the window lies on top.
std::shared_ptr<droid::LinearLayout> LoginUI::window(const std::string& title,
                                                     const std::string& subtitle, int width) {
  // The page's message line is hidden; the window brings its own through windowMessage().
  if (statusView) statusView->setVisibility(droid::View::GONE);
  auto scrim = std::make_shared<droid::FrameLayout>(activity);
  scrim->setBackgroundColor(CartoonPalette::alpha(skin->palette.ink, 0.72f));
  // The scrim takes the touches that miss the panel, so the page behind it cannot be pressed.
  scrim->setClickable(true);
  scrim->setFocusable(true);
  std::shared_ptr<droid::LinearLayout> panel = column();
  panel->setBackground(skin->frame());
  panel->setPadding(dp(30), dp(30), dp(30), dp(28));
  add(panel.get(), text(title, 22, skin->palette.ink, 900), 0);
  if (!subtitle.empty()) add(panel.get(), text(subtitle, 14, skin->palette.help, 700), 8);
  auto fit = std::make_shared<CardFit>(activity, panel, dp(static_cast<float>(width)), dp(16),
                                       dp(16), false);
  markScroll(*fit);
  scrim->addView(fit, std::make_shared<droid::FrameLayout::LayoutParams>(
                          LayoutParams::MATCH_PARENT, LayoutParams::MATCH_PARENT));
  root->addView(scrim, std::make_shared<droid::FrameLayout::LayoutParams>(
                           LayoutParams::MATCH_PARENT, LayoutParams::MATCH_PARENT));
  return panel;
}

std::shared_ptr<droid::Button> LoginUI::windowActions(droid::LinearLayout* panel,
                                                      droid::Runnable back,
                                                      const std::string& confirmText,
                                                      droid::Runnable confirm) {
  std::shared_ptr<droid::LinearLayout> line = row();
  auto backParams = params(0, LayoutParams::WRAP_CONTENT, 1);
  backParams->setMargins(0, 0, dp(10), 0);
  line->addView(button(activity->t("auth.delete_back"), false, std::move(back)), backParams);
  // Made from the skin directly to get the red face, so its minimum height and its place among the
  // busy controls, which button() would see to, are set here.
  std::shared_ptr<droid::Button> confirmButton =
      skin->button(confirmText, CartoonSkin::Kind::Red, std::move(confirm));
  confirmButton->setMinimumHeight(dp(52));
  confirmButton->setMinHeight(dp(52));
  busyControls.push_back(confirmButton);
  line->addView(confirmButton, params(0, LayoutParams::WRAP_CONTENT, 1));
  add(panel, line, 18);
  return confirmButton;
}

// Lets the keyboard's Done key press the target, provided it is enabled at that moment.
void LoginUI::doneTriggers(droid::EditText* input, droid::Button* target) {
  input->setImeOptions(6);
  // The listener lives in the input, so it holds the button weakly and does not keep it alive
  // after the page has been replaced.
  std::weak_ptr<droid::View> weak = target ? std::weak_ptr<droid::View>(target->shared_from_this())
                                           : std::weak_ptr<droid::View>();
  input->setOnEditorActionListener([weak](droid::TextView*, int action, droid::KeyEvent*) {
    std::shared_ptr<droid::View> button = weak.lock();
    // False leaves the key to the platform's usual handling, for instance while the confirm button
    // is still disabled.
    if (action != 6 || !button || !button->isEnabled()) return false;
    button->performClick();
    return true;
  });
}

// --- Language picker -------------------------------------------------------------------

void LoginUI::languagePicker(droid::LinearLayout* layout, bool stacked) {
  static const char* const NAMES[] = {"lang.portuguese", "lang.english", "lang.spanish"};
  add(layout, text(activity->t("lang.label"), 12, skin->palette.label, 900), 0);
  std::shared_ptr<droid::LinearLayout> container = stacked ? column() : row();
  const std::string current = activity->i18n->code();
  // The second limit is the number of names above, so a longer list of codes cannot read past
  // them.
  for (size_t i = 0; i < I18n::CODES.size() && i < 3; ++i) {
    const std::string code = I18n::CODES[i];
    const std::string name = activity->i18n->tv(NAMES[i], {});
    const bool selected = code == current;
    std::shared_ptr<droid::Button> choice =
        skin->choice(name, selected, droid::Runnable([this, code] {
                       // The typed texts are saved first, so that the screen built in the new
                       // language still has them.
                       rememberFields();
                       activity->changeLanguage(code);
                     }));
    choice->setTextSize(0, 12 * skin->unit());
    choice->setMinHeight(dp(38));
    choice->setMinimumHeight(dp(38));
    // The check mark of the chosen language keeps the gap from the border
    // that it keeps from the caption, clear of the button's outline.
    choice->setPadding(dp(2), dp(4), dp(2) + (selected ? choice->drawablePadding : 0), dp(8));
    choice->setSingleLine(true);
    choice->contentDescription =
        activity->i18n->tv(selected ? "lang.selected" : "lang.select", {droid::Obj(name)});
    busyControls.push_back(choice);
    if (stacked) {
      auto p = params(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT);
      p->setMargins(0, i == 0 ? 0 : dp(6), 0, 0);
      container->addView(choice, p);
    } else {
      auto p = params(0, LayoutParams::WRAP_CONTENT, 1);
      // The gap goes to the right of each button but the third, so the row ends flush with its
      // container.
      p->setMargins(0, 0, i == 2 ? 0 : dp(6), 0);
      container->addView(choice, p);
    }
  }
  add(layout, container, 6);
  if (!compact) gap(layout, 18);
}

// --- Requests ----------------------------------------------------------------------------

void LoginUI::request(const std::string& path, const droid::JSONObject& body,
                      std::function<void(droid::JSONObject, std::exception_ptr)> then) {
  activity->request(path, body, std::move(then));
}

// --- Sign-in, registration, reset, sign-out ---------------------------------------------

void LoginUI::auth(bool showBrand) {
  if (showBrand) brandHeader(false);
  const std::string title = activity->t(mode == "reset"      ? "auth.reset_heading"
                                        : mode == "register" ? "auth.create_account_heading"
                                                             : "auth.sign_in_heading");
  if (compact) {
    add(content.get(), text(title, 22, skin->palette.ink, 900), 0);
  } else {
    heading(activity->t("auth.start_here"), title, "");
  }
  std::shared_ptr<droid::LinearLayout> tabs = row();
  const auto addTab = [&](const std::string& key, bool selected, droid::Runnable action,
                          int leftMargin) {
    std::shared_ptr<droid::Button> view = skin->tab(activity->t(key), selected, action);
    view->setTextSize(0, 16 * skin->unit());
    view->setMinHeight(dp(compact ? 42 : 48));
    view->setMinimumHeight(dp(compact ? 42 : 48));
    busyControls.push_back(view);
    auto p = params(0, LayoutParams::WRAP_CONTENT, 1);
    p->setMargins(leftMargin, 0, 0, 0);
    tabs->addView(view, p);
  };
  // The reset page has no tab of its own and shows the sign-in tab as selected.
  addTab("auth.sign_in", mode != "register", droid::Runnable([this] { showLogin(); }), 0);
  addTab("auth.create_account", mode == "register", droid::Runnable([this] { showRegister(); }),
         dp(8));
  add(content.get(), tabs, compact ? 4 : 18);
  tabsRow = tabs;

  // Both names point to the one form column, so the calls below are the same for one column and
  // for two. Only the compact registration form splits them.
  droid::LinearLayout* leftColumn = content.get();
  droid::LinearLayout* rightColumn = content.get();
  if (mode == "register" && compact) {
    std::shared_ptr<droid::LinearLayout> left = column();
    std::shared_ptr<droid::LinearLayout> right = column();
    // The pair is attached to the content before the raw pointers are taken, and the tree then
    // keeps both columns alive.
    add(content.get(), columns(left, right), 0);
    leftColumn = left.get();
    rightColumn = right.get();
  }
  const bool reset = mode == "reset";
  const bool registering = mode == "register";
  // The field takes 40 characters for a new user name but 254 when it may hold an e-mail address.
  accountField =
      field(leftColumn, activity->t(registering ? "auth.username" : "auth.email_or_username"), "",
            false, registering ? 40 : 254);
  accountField->setText(accountName);
  if (registering) {
    emailField = emailInput(leftColumn, activity->t("auth.email"), email);
    emailConfirmationField =
        emailInput(leftColumn, activity->t("auth.confirm_email"), emailConfirmation);
    sexChoice(rightColumn, true);
  }
  // Sign-in accepts up to 1024 characters so that an existing password is not cut, while a new one
  // stops at 128.
  passwordField = field(rightColumn, activity->t(reset ? "auth.new_password" : "auth.password"), "",
                        true, mode == "login" ? 1024 : 128);
  passwordField->setText(password);
  if (registering || reset) {
    confirmationField = field(rightColumn, activity->t("auth.confirm_password"), "", true, 128);
    confirmationField->setText(passwordConfirmation);
    // The key of the printed rule is kept, so that showStatus() can recognise an error about this
    // very rule. Reset asks for at least 8 and registration for at least 6.
    ruleKey = reset ? "auth.password_length" : "auth.registration_password_length";
    ruleView = text(activity->t(ruleKey), 13, skin->palette.help, 700);
    add(content.get(), ruleView, 10);
  }
  messageArea();
  // "Retry" appears when the sign-in has succeeded but the step after it is not running: the
  // button then repeats that step alone.
  const std::string caption = activity->t(reset               ? "auth.reset_password"
                                          : signedIn && !busy ? "auth.retry"
                                          : registering       ? "auth.create_account"
                                                              : "auth.sign_in");
  std::shared_ptr<droid::Button> primary =
      button(caption, true,
             reset ? droid::Runnable([this] { resetPassword(); })
                   : droid::Runnable([this] { authenticate(); }));
  primary->contentDescription = caption;
  primaryButton = primary;
  if (compact && !reset) {
    std::shared_ptr<droid::LinearLayout> line = row();
    line->addView(primary, params(0, LayoutParams::WRAP_CONTENT, 1));
    line->addView(
        link(activity->t("auth.reset_password"), droid::Runnable([this] { showReset(); })),
        params(0, LayoutParams::WRAP_CONTENT, 1));
    add(content.get(), line, 8);
  } else if (compact) {
    add(content.get(), primary, 8);
  } else {
    add(content.get(), primary, 18);
    if (!reset) {
      add(content.get(),
          link(activity->t("auth.reset_password"), droid::Runnable([this] { showReset(); })), 8);
    }
  }
  droid::EditText* last = (registering || reset) ? confirmationField.get() : passwordField.get();
  last->setImeOptions(6);
  // The listener sits in the field, so a weak reference keeps it from holding the button after the
  // page is gone.
  std::weak_ptr<droid::View> weak = primary;
  last->setOnEditorActionListener([weak](droid::TextView*, int action, droid::KeyEvent*) {
    if (action != 6) return false;
    if (std::shared_ptr<droid::View> target = weak.lock()) target->performClick();
    return true;
  });
  // The full card's eyebrow already says where the adventure starts: the
  // invitation closes the compact card alone, which has no eyebrow.
  if (compact) {
    std::shared_ptr<droid::TextView> invitation =
        text(activity->t("auth.invitation"), 12, skin->palette.help, 700);
    invitation->setGravity(droid::Gravity::CENTER);
    add(content.get(), invitation, 4);
  }
}

// Sends the sign-in or the registration. The checks run in a fixed order and the first one that
// fails is shown, before anything is marked busy or sent.
void LoginUI::authenticate() {
  rememberFields();
  // The server has already accepted the credentials, so just the loading that follows is repeated.
  if (signedIn) {
    prepareCatalog();
    return;
  }
  const std::string name = droid::jstr::trim(accountName);
  const bool registering = mode == "register";
  if (registering) {
    if (registrationSex.empty()) return statusKey("auth.character_sex", true);
    if (name.empty() || password.empty()) return statusKey("auth.fill_credentials", true);
    const std::string problem = AccountEmail::problem(email, emailConfirmation);
    if (!problem.empty()) return statusKey(problem, true);
    if (password != passwordConfirmation) return statusKey("auth.password_mismatch", true);
    if (password.size() < 6 || password.size() > 128) {
      return statusKey("auth.registration_password_length", true);
    }
    setBusy(true);
    statusKey("auth.creating_account", false);
  } else {
    if (name.empty() || password.empty()) return statusKey("auth.fill_credentials", true);
    setBusy(true);
    statusKey("auth.signing_in", false);
  }
  hideKeyboard();
  // A new account is remembered by its normalized e-mail and not by the user name typed; a sign-in
  // is remembered by the name as entered.
  const std::string remembered = registering ? AccountEmail::normalized(email) : name;
  const droid::JSONObject body = registering ? registration(name, password)
                                             : Json::obj("username", name, "password", password);
  // The reply comes later, when the member may have changed, so the callback gets its own copy of
  // the password that was sent.
  const std::string secret = password;
  request(registering ? "/api/register" : "/api/login", body,
          [this, name, secret, remembered](droid::JSONObject reply, std::exception_ptr failure) {
            signInReply(reply, failure, name, secret, remembered);
          });
}

droid::JSONObject LoginUI::registration(const std::string& name, const std::string& secret) {
  droid::JSONObject body = AccountEmail::registerBody(name, email, emailConfirmation, secret);
  // The common body has no place for the character's sex, so it is merged in before sending.
  Json::merge(body, Json::obj("sex", registrationSex));
  return body;
}

// On success it stores the token, the account and the remembered login, empties the form and goes
// on to the catalogue. On failure the form stays filled and is enabled again.
void LoginUI::signInReply(droid::JSONObject reply, std::exception_ptr failure,
                          const std::string& name, const std::string& secret,
                          const std::string& remembered) {
  if (failure) {
    setBusy(false);
    signInFailure(failure);
    return;
  }
  const droid::JSONObject user = Json::object(reply, "user");
  {
    std::lock_guard<std::mutex> lock(activity->api->csrfMutex);
    activity->api->csrfToken = reply.optString("csrf", "");
  }
  activity->state().account = user.has("id") ? user.opt("id").toString() : "";
  // The name from the server is preferred for display; the sent name stands in when the reply has
  // none.
  signedInAccount = user.has("username") ? user.optString("username", name) : name;
  accountName = remembered;
  emailNoticeNeeded = AccountEmail::needsNotice(user);
  emailOpen = false;
  email.clear();
  emailConfirmation.clear();
  activity->preferences->edit().putString("username", remembered).apply();
  try {
    savedLogin->save(remembered, secret);
  } catch (const std::exception& e) {
    // The sign-in itself stands; only the remembering failed.
    droid::Log::w("OrvekLogin", "Saved password not stored: " + FailureLog::className(e));
  }
  host->rememberAuthenticatedSession();
  // From here on setBusy() locks the fields and authenticate() skips the request.
  signedIn = true;
  password.clear();
  passwordConfirmation.clear();
  selectedCharacter.clear();
  // A null list marks the characters as not loaded yet, so those of an earlier account cannot
  // show.
  characterList = droid::JSONArray(nullptr);
  if (passwordField) passwordField->setText("");
  if (confirmationField) confirmationField->setText("");
  prepareCatalog();
}

// The refusal for accounts that now use their e-mail gets a message of its own and is not written
// to the failure log; other failures are logged and shown.
void LoginUI::signInFailure(std::exception_ptr failure) {
  if (AccountEmail::signInWithEmail(failure)) {
    statusKey("auth.email_login_required", true);
    return;
  }
  failureStatus(failure);
}

void LoginUI::failureStatus(std::exception_ptr failure) {
  FailureLog::record(activity, "account", failure);
  showFailure(failure);
}

// The failure itself is kept beside its text, so render() can put it into another language later.
// The key is cleared, as a message has one source at a time.
void LoginUI::showFailure(std::exception_ptr failure) {
  statusMessageKey.clear();
  statusMessageArgs.clear();
  statusFailure = failure;
  statusText = activity->api->localizedError(failure);
  statusError = true;
  showStatus(*this);
}

// Sends a new password of 8 to 128 for the account. On success the user returns to the sign-in
// page with the name filled in and has to type the new password.
void LoginUI::resetPassword() {
  rememberFields();
  const std::string name = droid::jstr::trim(accountName);
  if (name.empty() || password.empty()) return statusKey("auth.fill_credentials", true);
  if (password != passwordConfirmation) return statusKey("auth.password_mismatch", true);
  if (password.size() < 8 || password.size() > 128) return statusKey("auth.password_length", true);
  setBusy(true);
  statusKey("auth.resetting", false);
  hideKeyboard();
  request("/api/reset-password",
          Json::obj("username", name, "password", password, "confirmation", passwordConfirmation),
          [this, name](droid::JSONObject, std::exception_ptr failure) {
            if (failure) {
              setBusy(false);
              signInFailure(failure);
              return;
            }
            // The saved password is no longer valid. It goes before showLogin(), which would load
            // it into the form.
            savedLogin->forget(name);
            accountName = name;
            showLogin();
            password.clear();
            passwordConfirmation.clear();
            if (passwordField) passwordField->setText("");
            // Shown after showLogin(), because changing the page clears the status line.
            statusKey("auth.reset_success", false);
          });
}

void LoginUI::logout() {
  setBusy(true);
  request("/api/logout", droid::JSONObject(),
          [this](droid::JSONObject, std::exception_ptr failure) {
            // When the server cannot be told, the session and the page stay as they are, and the
            // user can try again.
            if (failure) {
              setBusy(false);
              failureStatus(failure);
              return;
            }
            signedOut();
          });
}

// Clears what belongs to the account on this device. It runs after the server has confirmed a
// sign-out or a deletion.
void LoginUI::signedOut() {
  host->resumeStore().edit().clear().apply();
  // The session ends here: the cookies go with the token, and the password
  // remembered for this account is forgotten.
  activity->api->clearSession();
  // The saved password is found by the account name, so it is forgotten while the name is still
  // known.
  savedLogin->forget(droid::jstr::trim(accountName));
  password.clear();
  activity->state().characterId.clear();
  activity->state().account.clear();
  activity->state().snapshot = droid::JSONObject(nullptr);
  activity->state().worldDocument = droid::JSONObject(nullptr);
  signedInAccount.clear();
  characterList = droid::JSONArray(nullptr);
  selectedCharacter.clear();
  emailNoticeNeeded = false;
  emailOpen = false;
  deleteOpen = false;
  accountDeleteOpen = false;
  deletePassword.clear();
  showLogin();
}

void LoginUI::footer() {
  auto divider = std::make_shared<droid::View>(activity);
  divider->setBackgroundColor(CartoonPalette::alpha(skin->palette.label, 0.35f));
  auto dividerParams = params(LayoutParams::MATCH_PARENT, dp(2));
  dividerParams->setMargins(0, dp(compact ? 10 : 24), 0, 0);
  content->addView(divider, dividerParams);
  std::shared_ptr<droid::LinearLayout> line = row();
  // The compact list page has little height, so its link for deleting a character shares the
  // footer's line.
  if (compact && mode == "characters" && characterList) {
    auto deleteParams = params(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT);
    deleteParams->setMargins(0, 0, dp(16), 0);
    line->addView(deleteLink(), deleteParams);
  }
  std::shared_ptr<droid::Button> remove =
      link(activity->t("auth.delete_account"), droid::Runnable([this] { openAccountDelete(); }));
  remove->setTextColor(CartoonSkin::enabledColors(skin->palette.bad));
  line->addView(remove, params(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT));
  // An empty view with all the weight pushes the sign-out link to the right edge.
  line->addView(std::make_shared<droid::View>(activity), params(0, 0, 1));
  line->addView(link(activity->t("auth.sign_out"), droid::Runnable([this] { logout(); })),
                params(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT));
  add(content.get(), line, compact ? 2 : 9);
}

// The small block at the top right with the account's name and, once the characters have loaded,
// its status badge.
std::shared_ptr<droid::LinearLayout> LoginUI::account() {
  std::shared_ptr<droid::LinearLayout> card = column();
  card->setGravity(droid::Gravity::RIGHT);
  std::shared_ptr<droid::TextView> caption =
      text(activity->t("auth.your_account"), 11, skin->palette.label, 900);
  caption->setLetterSpacing(0.12f);
  card->addView(caption, params(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT));
  std::shared_ptr<droid::TextView> name =
      text(signedInAccount.empty()
               ? StoredSetting::text(activity, *activity->preferences, "username", "")
               : signedInAccount,
           13, skin->palette.ink, 900);
  name->setSingleLine(true);
  name->setEllipsize(3);
  auto nameParams = params(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT);
  nameParams->setMargins(0, dp(3), 0, 0);
  card->addView(name, nameParams);
  if (characterList) {
    const bool vip = AccountStatus::vip(vipUntil);
    const std::string value =
        vip ? activity->i18n->tv("auth.account_vip", AccountStatus::date(vipUntil))
            : activity->t("auth.account_free");
    std::shared_ptr<droid::TextView> badge =
        text(AccountStatus::label(vip, value), 12, AccountStatus::textColor(vip), 900);
    badge->setGravity(droid::Gravity::CENTER);
    badge->setMaxLines(2);
    // The free account's one-word status shrinks on one line rather than
    // wrap in the narrow account card.
    if (!vip) NativeGameplayWindows::fit(badge.get(), 1);
    badge->setPadding(dp(9), dp(4), dp(9), dp(4));
    badge->setBackground(AccountStatus::badge(vip, static_cast<float>(dp(11)), std::max(1, dp(1))));
    if (vip) {
      badge->setElevation(static_cast<float>(dp(3)));
      badge->outlineShadowColor = static_cast<int>(0xFFE0A526u);
    }
    badge->setTag(droid::Obj("auth.account.status"));
    auto badgeParams = params(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT);
    badgeParams->gravity = droid::Gravity::RIGHT;
    badgeParams->setMargins(0, dp(5), 0, 0);
    card->addView(badge, badgeParams);
  }
  return card;
}

// --- Account e-mail and deletion ----------------------------------------------------------

void LoginUI::emailNotice() {
  std::shared_ptr<droid::LinearLayout> line = row();
  line->setPadding(dp(14), dp(8), dp(12), dp(12));
  line->setMinimumHeight(dp(44));
  CartoonSkin::pressOn(line.get(), skin->chunky(CartoonSkin::Kind::Gold, 14, 4));
  line->addView(text("@", 17, skin->palette.ink, 900),
                params(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT));
  auto noticeParams = params(0, LayoutParams::WRAP_CONTENT, 1);
  noticeParams->setMargins(dp(9), 0, 0, 0);
  line->addView(text(activity->t("auth.email_notice"), 14, skin->palette.ink, 800), noticeParams);
  auto arrow = std::make_shared<droid::View>(activity);
  arrow->setBackground(std::make_shared<CartoonSkin::Chevron>(
      skin->palette.ink, static_cast<float>(skin->u(3)), true));
  line->addView(arrow, params(dp(18), dp(18)));
  line->setClickable(true);
  line->setFocusable(true);
  line->contentDescription = activity->t("auth.email_notice");
  line->setOnClickListener([this](droid::View*) { openEmail(); });
  busyControls.push_back(line);
  add(content.get(), line, 16);
}

// Opens or closes one of the account windows: sets its flag, empties its texts and the status, and
// renders. Closing is refused during a request, whose reply would otherwise find the window gone.
void LoginUI::toggleWindow(bool& open, bool opening, std::initializer_list<std::string*> texts) {
  if (opening) {
    rememberFields();
  } else if (busy) {
    return;
  }
  open = opening;
  // Cleared after the fields were saved, so that the window starts empty while the other texts of
  // the page are kept.
  for (std::string* text : texts) text->clear();
  status("", false);
  if (!opening) hideKeyboard();
  render();
}

void LoginUI::openEmail() { toggleWindow(emailOpen, true, {&emailConfirmation, &email}); }

void LoginUI::closeEmail() { toggleWindow(emailOpen, false, {&email, &emailConfirmation}); }

std::shared_ptr<droid::EditText> LoginUI::emailInput(droid::LinearLayout* layout,
                                                     const std::string& label,
                                                     const std::string& value) {
  std::shared_ptr<droid::EditText> input = field(layout, label, "", false, 254);
  // 33 is the platform's text class with the e-mail variation, which brings up a keyboard suited
  // to addresses. It replaces the type set by field().
  input->setInputType(33);
  input->setTypeface(skin->text(700));
  input->setText(value);
  return input;
}

// Uses the same field slots as the registration form; the two belong to different modes, so they
// are not on screen together.
void LoginUI::emailWindow() {
  std::shared_ptr<droid::LinearLayout> panel =
      window(activity->t("auth.email_notice"), activity->t("auth.email_detail"), 420);
  emailField = emailInput(panel.get(), activity->t("auth.email"), email);
  emailConfirmationField =
      emailInput(panel.get(), activity->t("auth.confirm_email"), emailConfirmation);
  windowMessage(panel.get());
  std::shared_ptr<droid::LinearLayout> line = row();
  auto backParams = params(0, LayoutParams::WRAP_CONTENT, 1);
  backParams->setMargins(0, 0, dp(10), 0);
  line->addView(
      button(activity->t("auth.email_back"), false, droid::Runnable([this] { closeEmail(); })),
      backParams);
  std::shared_ptr<droid::Button> save =
      button(activity->t("auth.email_save"), true, droid::Runnable([this] { saveEmail(); }));
  line->addView(save, params(0, LayoutParams::WRAP_CONTENT, 1));
  add(panel.get(), line, 18);
  doneTriggers(emailConfirmationField.get(), save.get());
}

// Registers the address with the account after the same check as in registration. The window stays
// open with its texts when the check or the request fails.
void LoginUI::saveEmail() {
  rememberFields();
  const std::string problem = AccountEmail::problem(email, emailConfirmation);
  if (!problem.empty()) return statusKeyv(problem, true, {});
  setBusy(true);
  statusKey("auth.email_saving", false);
  hideKeyboard();
  request(AccountEmail::PATH, AccountEmail::body(email, emailConfirmation),
          [this](droid::JSONObject reply, std::exception_ptr failure) {
            setBusy(false);
            if (failure) {
              failureStatus(failure);
              return;
            }
            const std::string address = reply.optString("email", "");
            // A reply without an address is treated as a failure, because the address is about to
            // become the name used for signing in.
            if (address.empty()) {
              failureStatus(
                  std::make_exception_ptr(droid::JSONException("E-mail ausente na resposta.")));
              return;
            }
            // The saved password moves from the old name to the address, so this has to happen
            // before accountName is overwritten.
            savedLogin->move(droid::jstr::trim(accountName), address);
            accountName = address;
            activity->preferences->edit().putString("username", address).apply();
            emailNoticeNeeded = false;
            emailOpen = false;
            email.clear();
            emailConfirmation.clear();
            // The message is set before the render, which closes the window and shows the text on
            // the page behind it.
            statusKey("auth.email_saved", false);
            render();
          });
}

void LoginUI::openAccountDelete() { toggleWindow(accountDeleteOpen, true, {&deletePassword}); }

void LoginUI::closeAccountDelete() { toggleWindow(accountDeleteOpen, false, {&deletePassword}); }

void LoginUI::accountDeleteWindow() {
  std::shared_ptr<droid::LinearLayout> panel =
      window(activity->t("auth.delete_account"), activity->t("auth.delete_account_detail"), 420);
  deletePasswordField =
      field(panel.get(), activity->t("auth.delete_account_password"), "", true, 1024);
  deletePasswordField->setText(deletePassword);
  windowMessage(panel.get());
  std::shared_ptr<droid::Button> confirm = windowActions(
      panel.get(), droid::Runnable([this] { closeAccountDelete(); }),
      activity->t("auth.delete_confirm"), droid::Runnable([this] { deleteAccount(); }));
  deleteAccountButton = confirm;
  // Each change of the text is checked at once, so the confirm button is enabled with the first
  // character and disabled again when the field is emptied.
  deletePasswordField->watchers.push_back(
      std::make_shared<TextChanged>([this](const droid::CharSequence&) { refreshPrimary(); }));
  doneTriggers(deletePasswordField.get(), confirm.get());
}

void LoginUI::deleteAccount() {
  // The typed password has to be in the member before the test below. That test also stops a
  // second press while a request is running.
  rememberFields();
  if (busy || deletePassword.empty()) return;
  setBusy(true);
  statusKey("auth.deleting_account", false);
  hideKeyboard();
  request("/api/account/delete", Json::obj("password", deletePassword),
          [this](droid::JSONObject, std::exception_ptr failure) {
            setBusy(false);
            if (failure) {
              failureStatus(failure);
              return;
            }
            // signedOut() forgets the password by the account name, which is empty by then, so it
            // is forgotten here first.
            savedLogin->forget(droid::jstr::trim(accountName));
            activity->preferences->edit().remove("username").apply();
            accountName.clear();
            signedOut();
            // Set after signedOut(), whose change to the sign-in page clears the status line.
            statusKey("auth.account_deleted", false);
          });
}

}  // namespace orvek
