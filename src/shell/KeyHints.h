// KeyHints: a small strip of key hints over the first few levels, for players who have never
// seen the game. Each of those levels names the two or three controls it needs ("Arrows or
// WASD walk · P pause"), written with the player's own bindings, or with the controller's
// buttons while one is plugged in. A hint dims once the player has used it (the walk hint
// after a few steps); when every hint on the strip is used the strip fades away, and it
// stays away on that level for the rest of the run, restarts included.
//
// The strip sits above the level's screen but below the dialogs and the screen cover, in a
// row of the grid that holds no room (the top row, else the bottom one), so it never hides a
// cell that matters or the HUD. It shows only while a level is really played: not while
// watching a replay or a solution, nor behind the pause menu, a panel or a dialog, nor
// during a screen change, nor for a level from the editor.
//
// The player can turn hints off with the strip's "Hide" button; the choice lives in its own
// local store, "TarrowindHints" (key "show"), never in the progress record.
//
// One overlay per shell, made by install() when the shell starts up; it reads the shell's
// current Game, GameInput and the key bindings once per frame.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Time.h"
#include "platform/display/Container.h"

namespace tw {

class Game;
class LocalStore;
class Main;
class Stage;

enum class KeyHint { Move, Act, Choose, Rewind, Restart, Pause };

class KeyHints : public Container {
  public:
    static constexpr const char* STORE_NAME = "TarrowindHints";
    static constexpr const char* SHOW_KEY = "show";
    static constexpr const char* HIDE_BUTTON = "hideHints_btn";

    // The walk hint counts a press of a direction as one step, and every HOLD_STEP_MS that
    // a direction stays held as another.
    static constexpr int MOVE_STEPS = 4;
    static constexpr std::uint64_t HOLD_STEP_MS = 250;
    static constexpr double USED_ALPHA = 0.35;
    static constexpr std::uint64_t DIM_MS = 400;
    static constexpr std::uint64_t FADE_IN_MS = 300;
    static constexpr std::uint64_t FADE_OUT_MS = 600;
    static constexpr double STRIP_HEIGHT = 24;

    // The hints of a built-in level, in the order shown; none for the later levels.
    static const std::vector<KeyHint>& hintsFor(int levelIndex);

    // What a hint says: the keys, and what they do.
    struct Label {
        std::string keys;
        std::string does;
        friend bool operator==(const Label&, const Label&) = default;
    };
    // With the bindings in GameInput, or the controller's buttons when pad is set. selected
    // is the classname of the chosen character (the action's verb is its own); classnames
    // are the level's characters, whose keys the choose hint names. Nothing for a hint
    // whose action has no key left.
    static std::optional<Label> label(KeyHint hint, bool pad, const std::string& selected = {},
                                      const std::vector<std::string>& classnames = {});

    explicit KeyHints(Main& shell, double stageWidth = 800, double stageHeight = 550);
    ~KeyHints() override;

    // Puts an overlay on the stage just above the shell and ticks it every frame.
    static std::shared_ptr<KeyHints> install(Main& shell, Stage& stage);
    // Off the stage and away from the shell, for good (the shell is going).
    void detach();

    // Runs every frame by itself.
    void update();

    // Whether the strip can be seen now.
    bool showing() const;
    // The hints on the strip, and its text ("Arrows or WASD walk · P pause").
    std::vector<KeyHint> hints() const;
    std::string text() const;
    // The hint's opacity within the strip (1 until used, USED_ALPHA once dimmed); -1 when
    // it is not on the strip.
    double hintAlpha(KeyHint hint) const;
    bool used(KeyHint hint) const;
    // Where the strip is, in stage units (empty before the first strip).
    Rect stripBounds() const;

    // The player's choice, read from and written to the store.
    static bool enabled();
    static void setEnabled(bool on);
    // The store the choice lives in. Without one, the first use opens "TarrowindHints" in
    // the user's data folder.
    static void setStore(std::unique_ptr<LocalStore> store);
    static LocalStore* store();
    // Whether a game controller is plugged in; by default the platform is asked.
    static void setGamepadProbe(std::function<bool()> probe);
    static bool gamepadConnected();
    // Hints on, an empty store in memory, the platform asked about controllers.
    static void reset();

    std::string className() const override { return "KeyHints"; }

  private:
    struct Item {
        KeyHint hint;
        Label label;
        std::shared_ptr<Container> view;
    };
    struct Observed {
        bool moveHeld = false;
        std::uint64_t moveHeldSince = 0;
        int holdSteps = 0;
        bool actHeld = false;
        std::string firstSelected;
    };

    void follow(Game* game, const std::shared_ptr<DisplayObject>& screen);
    // Something else is up: a pause, a panel, a dialog, a replay, a screen change.
    bool blocked() const;
    bool wanted() const;
    void observe(bool visible);
    void learn(KeyHint hint);
    bool allUsed() const;
    std::vector<std::pair<KeyHint, Label>> currentLabels() const;
    void build(const std::vector<std::pair<KeyHint, Label>>& labels);
    void place();
    void fade(std::uint64_t elapsed, bool visible);
    std::vector<std::string> levelCharacters() const;

    Main* shell_;
    double stageWidth_, stageHeight_;
    FrameSignal::Id frame_ = 0;
    std::uint64_t lastUpdate_ = 0;

    std::weak_ptr<DisplayObject> screen_;
    Game* game_ = nullptr;
    int level_ = -1;
    // The level last followed, and whether it had ended: a new play of the same level
    // that had not ended was a restart.
    int lastLevel_ = -1;
    bool lastEnded_ = true;
    Observed observed_;
    int moveSteps_ = 0;
    // Hints used per level, for the rest of the run.
    std::map<int, std::set<KeyHint>> learned_;

    std::shared_ptr<Sprite> strip_;
    std::vector<Item> items_;
    std::optional<double> rowY_;
};

}  // namespace tw
