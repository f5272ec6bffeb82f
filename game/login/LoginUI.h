#pragma once
// The pre-game interface of the game activity: the sign-in, registration and
// password-reset forms (the account card), the account windows, and the
// lobby page reached after sign-in. One full-window screen built in code and
// never edited in place: every change of state ends in render(), which builds
// the whole view tree again from the fields below. Typed texts survive
// because rememberFields() copies every live input into its field first.
// UI thread only; web replies arrive through the activity's ui().

#include <array>
#include <exception>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "droid/content/looper.h"
#include "droid/content/preferences.h"
#include "droid/data/json.h"
#include "droid/view/image_view.h"
#include "droid/view/linear_layout.h"
#include "droid/view/view_group.h"
#include "game/art/CharacterPack.h"

namespace droid {
class AlertDialog;
class Bitmap;
class Button;
class EditText;
class LinearLayout;
class ScrollView;
class TextView;
class View;
}  // namespace droid

namespace orvek {

class CartoonSkin;
class CharacterArt;
class CharacterEditor;
class GameContext;
class SavedLogin;

class LoginUI {
 public:
  // Where the account forms keep their tabs. Once a form of the sign-in
  // card has been laid out, the next one (the other tab, a status line, a
  // language) is placed so that its tabs stay where they were, as far as it
  // still fits, instead of being centred on its own height: a tab just
  // pressed stays under the pointer. It holds for one size of the space it
  // was taken in; a lobby page forgets it.
  struct TabsPlace {
    int width = -1;
    int height = -1;
    int top = -1;
    // The top to lay out at, given the centred one and the range in which
    // the form still fits; remembered for the next form.
    int keep(int width, int height, int centred, int lowest, int highest);
  };

  // The form column of the low, wide card: centred like its parent, then
  // moved as a whole to keep `tabs` at the kept place.
  class FormColumn : public droid::LinearLayout {
   public:
    FormColumn(droid::Context* context, std::shared_ptr<TabsPlace> place)
        : droid::LinearLayout(context), place(std::move(place)) {}
    void onLayout(bool changed, int left, int top, int right, int bottom) override;

    std::shared_ptr<TabsPlace> place;
    std::weak_ptr<droid::View> tabs;
  };

  // Scales a card to the space it is given: it keeps margins, takes at most
  // maxWidth, grows its artwork into free height, and shrinks (drawn scaled
  // about its centre, laid out wider by 1 / scale) when it is too tall, as
  // far as its smallest text stays at the smallest size; a card still too
  // tall then scrolls.
  class CardFit : public droid::FrameLayout {
   public:
    CardFit(droid::Context* context, std::shared_ptr<droid::View> card, int maxWidth, int marginX,
            int marginY, bool fillHeight);
    void art(std::shared_ptr<droid::View> view, int min, int max);
    // The card's measured height at exactly this width.
    int natural(int width);
    void onMeasure(int widthSpec, int heightSpec) override;
    void onLayout(bool changed, int left, int top, int right, int bottom) override;

    std::shared_ptr<droid::View> card;
    // Holds the card; it scrolls only where the card is taller than the room.
    std::shared_ptr<droid::ScrollView> scroller;
    int maxWidth;
    int marginX;
    int marginY;
    bool fillHeight;
    std::shared_ptr<droid::View> artView;
    int artMin = 0;
    int artMax = 0;
    float scale = 1.0f;
    // When set, a card that fits unscaled keeps its top there (the account
    // forms of the tall card, whose tabs sit at a fixed depth in it).
    std::shared_ptr<TabsPlace> place;
  };

  // A row of choices whose captions never break inside a word: a caption
  // narrower than its longest word takes a smaller size, one for the whole
  // row, down to `floor` pixels; where even that is too wide, the choices
  // stand one above the other instead.
  class ChoiceRow : public droid::LinearLayout {
   public:
    ChoiceRow(droid::Context* context, float floor, int gap)
        : droid::LinearLayout(context), floor(floor), gap(gap) {}
    void onMeasure(int widthSpec, int heightSpec) override;

   private:
    // Whether a caption, as last measured, breaks a word over two lines.
    bool broken() const;
    void arrange(int orientation, float size);

    float floor;
    int gap;
    float size = 0;  // the captions' own size, before any fitting
  };

  // The branding picture: fills the width up to twice the height, centred,
  // bottom-aligned when taller than the view.
  class ArtworkImage : public droid::ImageView {
   public:
    explicit ArtworkImage(droid::Context* context) : droid::ImageView(context) {}
    void onMeasure(int widthSpec, int heightSpec) override;
    void onLayout(bool changed, int left, int top, int right, int bottom) override;
  };

  // What the sign-in interface asks of the activity beyond the game's
  // context: the road into the world and the session's resume record.
  class Host {
   public:
    virtual ~Host() = default;
    // Shows the loading board, fetches the world document and builds the
    // game on the first presented state.
    virtual void begin(droid::JSONObject first) = 0;
    // Starts the character again from "/api/game/start".
    virtual void enterCharacter(const std::string& id) = 0;
    // The start-error board with the failure's text and a retry.
    virtual void showStartError(std::exception_ptr failure, droid::Runnable retry) = 0;
    // Tears the game down; every missing object is skipped.
    virtual void stopWorld() = 0;
    // Translates the server catalogue into the display catalogue.
    virtual void setCatalog(const droid::JSONObject& serverCatalog) = 0;
    // The preferences file "gameResume".
    virtual droid::SharedPreferences resumeStore() = 0;
    // After a sign-in: the build code and the account id.
    virtual void rememberAuthenticatedSession() = 0;
  };

  LoginUI(GameContext* activity, Host* host);
  ~LoginUI();

  // --- Screens and navigation ---
  void render();
  void relayout();
  bool isShowing() const;
  bool handleBack();
  void showLogin();
  void showRegister();
  void showAccount(bool registration);
  void showReset();
  void selectionPage();
  void compactCard(bool lobby);
  void lobbyCard(float widthDp, bool wide, bool lobby, int margin);
  void rememberFields();
  // Every input field of the interface.
  std::array<std::shared_ptr<droid::EditText>*, 8> inputs();
  // Puts the typing in the form's first empty field, else in its last, after
  // its text. The form is what is on top: an open window's fields, else the
  // account form's or the character's name.
  void focusFirstEmpty(const std::vector<std::shared_ptr<droid::EditText>*>& form);
  void refreshPrimary();
  void setBusy(bool busy);

  // --- Status line ---
  void status(const std::string& text, bool error);
  void applyStatus(const std::string& text, bool error);
  void statusKeyv(const std::string& key, bool error, std::vector<droid::Obj> args);
  template <class... Args>
  void statusKey(const std::string& key, bool error, const Args&... args) {
    statusKeyv(key, error, std::vector<droid::Obj>{droid::Obj(args)...});
  }
  void messageArea();
  void windowMessage(droid::LinearLayout* panel);

  std::shared_ptr<droid::FrameLayout> artwork();
  void brandHeader(bool withAccount);
  int dp(float x) const;
  // A card that scrolls keeps its scroll bar shown, in the ink inside the
  // card's frame, so that one sees more lies below.
  void markScroll(CardFit& fit) const;

  // --- Widget kit ---
  std::shared_ptr<droid::LinearLayout::LayoutParams> lp(int width, int height) const;
  std::shared_ptr<droid::LinearLayout> column();
  std::shared_ptr<droid::LinearLayout> row();
  std::shared_ptr<droid::LinearLayout> columns(const std::shared_ptr<droid::View>& left,
                                               const std::shared_ptr<droid::View>& right);
  void add(droid::LinearLayout* layout, const std::shared_ptr<droid::View>& view, int gap);
  void gap(droid::LinearLayout* layout, int height);
  std::shared_ptr<droid::TextView> text(const std::string& text, int size, int colour,
                                        int weight = 900);
  std::shared_ptr<droid::TextView> eyebrow(const std::string& text);
  void heading(const std::string& eyebrow, const std::string& title, const std::string& subtitle);
  void compactTitle(const std::string& title);
  std::shared_ptr<droid::EditText> field(droid::LinearLayout* layout, const std::string& label,
                                         const std::string& hint, bool password, int maxLength);
  std::shared_ptr<droid::EditText> field(const std::string& label, const std::string& hint,
                                         bool password, int maxLength);
  std::shared_ptr<droid::Button> button(const std::string& text, bool primary,
                                        droid::Runnable action);
  std::shared_ptr<droid::Button> link(const std::string& text, droid::Runnable action);
  std::shared_ptr<droid::ImageView> checkMark();
  std::shared_ptr<droid::LinearLayout> window(const std::string& title, const std::string& subtitle,
                                              int width);
  std::shared_ptr<droid::Button> windowActions(droid::LinearLayout* panel, droid::Runnable back,
                                               const std::string& confirmText,
                                               droid::Runnable confirm);
  void doneTriggers(droid::EditText* input, droid::Button* button);
  // The desktop host keeps its text input on: nothing to hide.
  void hideKeyboard() {}

  // --- Language picker ---
  void languagePicker(droid::LinearLayout* layout, bool stacked);

  // --- Sign-in, registration, reset, sign-out ---
  void auth(bool showBrand);
  void authenticate();
  droid::JSONObject registration(const std::string& name, const std::string& password);
  void resetPassword();
  void logout();
  void signedOut();
  void signInFailure(std::exception_ptr failure);
  void failureStatus(std::exception_ptr failure);
  void footer();
  std::shared_ptr<droid::LinearLayout> account();

  // --- Account e-mail and deletion ---
  void emailNotice();
  void openEmail();
  void closeEmail();
  void emailWindow();
  std::shared_ptr<droid::EditText> emailInput(droid::LinearLayout* column, const std::string& label,
                                              const std::string& text);
  void saveEmail();
  void openAccountDelete();
  void closeAccountDelete();
  void accountDeleteWindow();
  void deleteAccount();

  // --- The lobby: catalogue and roster, world entry ---
  void prepareCatalog();
  // Hands the catalogue reply to the activity; its failure, or null.
  std::exception_ptr takeCatalog(const droid::JSONObject& reply);
  void showCharacters();
  // The same after the world ended on its own: once the roster has loaded,
  // its status line tells why (a failure of the roster itself wins).
  void showCharacters(std::exception_ptr worldEnd);
  void rosterFailure(std::exception_ptr failure);
  void roster();
  // Takes the reply's "characters" as the roster: the most an account holds,
  // in the reply's order; the count of those left out is told under them.
  void takeRoster(const droid::JSONObject& reply);
  void selectCharacter(const std::string& id);
  std::string details(const droid::JSONObject& character);
  std::shared_ptr<droid::View> yourCharacters();
  // The preference that keeps the character the signed-in account entered
  // the world with last.
  std::string lastPlayedKey() const;
  void enterWorld();
  // A character view of the appearance object, or a placeholder when the
  // character art or the look cannot be made.
  std::shared_ptr<droid::View> portrait(const droid::JSONObject& wardrobe);
  std::shared_ptr<droid::View> portrait(const CharacterLook& look);

  // --- Character creation ---
  void showCreation();
  void creation();
  void selectClass(const std::string& id);
  // The translated role of a known class id; IllegalArgumentException
  // otherwise.
  std::string role(const std::string& classId);
  // Lets the keyboard reach and press a choice button.
  static void keyboardChoice(droid::Button& choice);
  void sexChoice(droid::LinearLayout* layout, bool registration);
  // The appearance editor over the creation page while appearanceOpen is
  // set; it carries the State of the editor it replaces.
  void appearanceWindow();
  // Opens the overlay (as its button does, without copying the typed fields).
  void chooseAppearance();
  // Closes it without taking a look.
  void closeAppearance();
  void createAndEnter();

  // --- Character rename and deletion ---
  void renameForm();
  void rename();
  std::shared_ptr<droid::View> deleteLink();
  void openDelete();
  void closeDelete();
  void deleteWindow();
  bool deleteNamed();
  void deleteCharacter();

  // The decoded branding artwork; empty when the content lacks it or it
  // does not decode (the card is then drawn without it).
  std::shared_ptr<droid::Bitmap> illustration();

  GameContext* activity;
  Host* host;
  std::shared_ptr<CartoonSkin> skin;
  std::vector<std::shared_ptr<droid::View>> busyControls;
  std::unordered_map<std::string, std::shared_ptr<droid::View>> characterCards;
  std::unordered_map<std::string, std::shared_ptr<droid::View>> characterChecks;
  std::unordered_map<std::string, std::shared_ptr<droid::View>> classCards;
  std::unordered_map<std::string, std::shared_ptr<droid::View>> classChecks;
  std::shared_ptr<droid::Bitmap> artworkBitmap;
  bool artworkTried = false;
  std::shared_ptr<droid::FrameLayout> root;
  std::shared_ptr<droid::FrameLayout> portraitFrame;
  std::shared_ptr<droid::LinearLayout> content;
  // The form the player turned to puts the typing in its first empty field;
  // otherwise the field that had it keeps it when the card is made again.
  bool focusPending = false;
  std::shared_ptr<TabsPlace> tabsPlace = std::make_shared<TabsPlace>();
  std::weak_ptr<droid::View> tabsRow;  // the account form's tabs
  std::shared_ptr<droid::TextView> statusView;
  std::shared_ptr<droid::TextView> heroReady;
  // The form's grey password rule and its key: an error of that same key
  // turns the rule red instead of repeating it on the status line.
  std::shared_ptr<droid::TextView> ruleView;
  std::string ruleKey;
  std::shared_ptr<droid::TextView> heroName;
  std::shared_ptr<droid::TextView> heroDetails;
  std::shared_ptr<droid::TextView> classDescription;
  std::shared_ptr<droid::EditText> accountField;
  std::shared_ptr<droid::EditText> passwordField;
  std::shared_ptr<droid::EditText> confirmationField;
  std::shared_ptr<droid::EditText> nameField;
  std::shared_ptr<droid::EditText> emailField;
  std::shared_ptr<droid::EditText> emailConfirmationField;
  std::shared_ptr<droid::EditText> deleteNameField;
  std::shared_ptr<droid::EditText> deletePasswordField;
  std::shared_ptr<droid::View> primaryButton;
  std::shared_ptr<droid::View> deleteCharacterButton;
  std::shared_ptr<droid::View> deleteAccountButton;
  droid::JSONArray characterList;
  // The characters past the account's limit that the roster reply held.
  int rosterLeftOut = 0;
  static constexpr int kMostCharacters = 6;
  double vipUntil = 0;
  bool compact = false;
  std::string registrationSex;
  std::string creationSex;
  std::string defaultSex;
  std::string mode = "login";
  std::string accountName;
  // The sign-in form's account name while the registration form is shown:
  // a new account's user name starts empty, and Back brings the sign-in
  // name (and so its remembered password) back.
  std::string signInName;
  std::string password;
  std::string passwordConfirmation;
  std::string characterName;
  std::string selectedCharacter;
  std::string selectedClass;
  std::string signedInAccount;
  std::string statusText;
  std::string email;
  std::string emailConfirmation;
  std::string deleteConfirmName;
  std::string deletePassword;
  bool busy = false;
  bool signedIn = false;
  bool statusError = false;
  bool emailNoticeNeeded = false;
  bool emailOpen = false;
  bool deleteOpen = false;
  bool accountDeleteOpen = false;
  std::shared_ptr<SavedLogin> savedLogin;
  std::string statusMessageKey;
  std::vector<droid::Obj> statusMessageArgs;
  std::exception_ptr statusFailure;
  CharacterLook look;
  // The appearance overlay of the creation page, and its editor while open
  // (its State survives every render).
  bool appearanceOpen = false;
  std::shared_ptr<CharacterEditor> appearanceEditor;
  // The sex question of world entry while it is open.
  std::shared_ptr<droid::AlertDialog> sexDialog;

 private:
  // Why the world ended, until the roster shows it.
  std::exception_ptr worldEnd;
  bool lobbyMode() const;
  // Opens or closes one of the card's small windows: its texts start empty,
  // the status line clears and the card is drawn again. None closes while a
  // request runs.
  void toggleWindow(bool& open, bool opening, std::initializer_list<std::string*> texts);
  // Posts a web reply to the UI thread, where `then` runs with it.
  void request(const std::string& path, const droid::JSONObject& body,
               std::function<void(droid::JSONObject, std::exception_ptr)> then);
  void signInReply(droid::JSONObject reply, std::exception_ptr failure, const std::string& name,
                   const std::string& secret, const std::string& remembered);
  // Takes a world-entry reply (start or create) into use; a failure stays
  // on the lobby's status line, or on the start-error board once the lobby
  // has been replaced.
  void entryReply(droid::JSONObject reply, std::exception_ptr failure, bool created);
  void askSex();
  // The portrait shown for a character the art cannot draw.
  std::shared_ptr<droid::View> placeholder();
  // The failure on the status line, without recording it.
  void showFailure(std::exception_ptr failure);
  // The chosen character of the roster; an empty handle when none.
  droid::JSONObject chosen() const;
};

}  // namespace orvek
