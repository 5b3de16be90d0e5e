// A headless application shell: the manual process clock, a recording sound player, a
// memory save store (optionally holding a progress record), an advert service on recording
// extensions, a stand-in level editor, and the debug output captured. Frames are 10 ms.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/Ad.h"
#include "ads/RecordingAdExtensions.h"
#include "debug/Debug.h"
#include "debug/DebugConsole.h"
#include "engine/Caller.h"
#include "game/GameEvent.h"
#include "game/GameInput.h"
#include "game/GameSettings.h"
#include "game/SaveUtil.h"
#include "level/Zlib.h"
#include "platform/Time.h"
#include "platform/display/Stage.h"
#include "platform/sound/RecordingSoundPlayer.h"
#include "platform/store/MemoryStore.h"
#include "platform/tween/Tween.h"
#include "play/Game.h"
#include "shell/EditorScreen.h"
#include "shell/Main.h"
#include "sound/SoundEngine.h"
#include "sound/SoundObject.h"
#include "ui/DBManager.h"
#include "world/Levels.h"

namespace tw::testing {

// Remembers what the shell asked of it; test() reports TEST as the real editor does.
class FakeEditor final : public EditorScreen {
  public:
    void init(std::shared_ptr<ByteBuffer> levelBytes) override {
        ++inits;
        initBytes = std::move(levelBytes);
    }
    void update() override { ++updates; }
    void destroy() override { ++destroys; }
    void test(std::shared_ptr<ByteBuffer> levelBytes) {
        GameEvent event(std::string(GameEvent::TEST),
                        EventParams::make({{"levelBytes", std::move(levelBytes)}}));
        dispatchEvent(event);
    }

    int inits = 0, updates = 0, destroys = 0;
    std::shared_ptr<ByteBuffer> initBytes;
};

// A progress record: level states by index (the rest locked), the ending flag.
inline nlohmann::json progressRecord(const std::vector<int>& levels, bool playedEnding = false) {
    nlohmann::json states = nlohmann::json::array();
    for (std::uint32_t i = 0; i < Player::TOTAL_LEVELS; ++i)
        states.push_back(i < levels.size() ? levels[i] : Player::LEVEL_LOCKED);
    return {{"levels", states},
            {"playedEnding", playedEnding},
            {"seenMonster", nlohmann::json::object()},
            {"unlockedCharacter", {{"dog", true}}}};
}

// Every level completed but those given a state.
inline nlohmann::json allCompletedBut(std::initializer_list<std::pair<int, int>> others) {
    std::vector<int> levels(Player::TOTAL_LEVELS, Player::LEVEL_COMPLETED);
    for (auto [index, state] : others) levels[index] = state;
    return progressRecord(levels);
}

// A built-in level in the uncompressed binary form the editor hands over.
inline std::shared_ptr<ByteBuffer> editorLevelBytes(int index = 0) {
    auto compressed = Levels::getLevel(index);
    if (!compressed) return nullptr;
    auto bytes = zlibUncompress(compressed->bytes());
    return bytes ? std::make_shared<ByteBuffer>(std::move(*bytes)) : nullptr;
}

class ShellTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setProcessClock(&clock);
        setSoundPlayer(&mixer);
        mixer.setAcceptAll(true);
        SoundEngine::reset();
        GameSettings::reset();
        Tween::killAll();
        DBManager::reset();
        DebugTools::reset();
        SaveUtil::reset();
        Debug::reset();
        Debug::setOutputWriter([this](const std::string& line) { output.push_back(line); });
    }

    void TearDown() override {
        if (shell) {
            stage->removeChild(*shell);
            shell.reset();
        }
        GameInput::destroy();
        DBManager::reset();
        DebugTools::reset();
        Tween::killAll();
        SoundEngine::reset();
        SaveUtil::reset();
        GameSettings::reset();
        Debug::reset();
        setSoundPlayer(nullptr);
        setProcessClock(nullptr);
    }

    // Starts the shell on the stage with the record (if any) in its store.
    void start(const nlohmann::json& record = nullptr) {
        MainOptions options;
        options.openStore = [this, record](const std::string& name) {
            openedStore = name;
            nlohmann::json initial = nlohmann::json::object();
            if (!record.is_null()) initial["player"] = record;
            auto store = std::make_unique<MemoryStore>(name, initial);
            if (!readOnlyStoreWarning.empty()) store->openReadOnly(readOnlyStoreWarning);
            SaveUtil::init(std::move(store));
        };
        options.createAd = [this] {
            AdServices services;
            auto recording = std::make_unique<RecordingAdvertising>();
            advertising = recording.get();
            services.advertising = std::move(recording);
            services.rating = std::make_unique<RecordingRating>();
            services.openStore = [](const std::string& name) {
                return std::make_shared<MemoryStore>(name);
            };
            services.trace = [](const std::string&) {};
            return std::make_unique<Ad>(std::move(services));
        };
        options.createEditor = [this]() -> std::shared_ptr<EditorScreen> {
            if (realEditor) return realEditor();
            auto editor = std::make_shared<FakeEditor>();
            editors.push_back(editor);
            return editor;
        };
        options.developerMode = developerMode;
        options.startLevel = startLevel;
        options.startMessage = startMessage;
        shell = std::make_shared<Main>(std::move(options));
        stage->addChild(shell);
    }

    void frame() {
        clock.advance(10);
        mixer.update();
        enterFrame().dispatch();
    }
    void runFor(std::uint64_t ms) {
        for (std::uint64_t t = 0; t < ms; t += 10) frame();
    }
    // Long enough for a whole transition, the start of the next screen and its music fades.
    void settle() { runFor(1000); }

    std::string state() const { return shell->fsm().curState().value_or(""); }

    // The current screen reports, as the screens do: a GameEvent on itself.
    void report(std::string_view type, std::shared_ptr<EventParams> params = nullptr) {
        ASSERT_TRUE(shell->currentScreen()) << "no screen to report from";
        GameEvent event(std::string(type), std::move(params));
        shell->currentScreen()->dispatchEvent(event);
    }
    void reportWin(bool leave) {
        report(GameEvent::COMPLETE, EventParams::make({{"leave", leave}}));
    }
    // From the level select, into the level.
    void playLevel(int index) {
        ASSERT_EQ(state(), Main::LEVELS);
        report(GameEvent::PLAY, EventParams::make({{"level", index}}));
        settle();
        ASSERT_EQ(state(), Main::GAME);
    }
    void goToLevels() {
        shell->fadeToState(Main::LEVELS);
        settle();
    }

    MemoryStore* memoryStore() const { return dynamic_cast<MemoryStore*>(SaveUtil::store()); }
    int flushes() const { return memoryStore() ? memoryStore()->flushCount() : 0; }
    // The record as of the last flush.
    nlohmann::json lastFlushedRecord() const {
        if (!memoryStore() || memoryStore()->flushed().empty()) return nullptr;
        return memoryStore()->flushed().back().value("player", nlohmann::json());
    }

    int startsOf(const std::string& name) const {
        return static_cast<int>(std::count_if(mixer.starts().begin(), mixer.starts().end(),
                                              [&](const auto& s) { return s.name == name; }));
    }
    double volumeOf(const std::string& name) const {
        SoundObject* object = SoundEngine::findSoundObject(name);
        return object ? object->channel().volume() : -1;
    }
    bool printed(const std::string& text) const {
        return std::any_of(output.begin(), output.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    }
    // Whether a cover is still a child of the stage.
    bool onStage(const std::weak_ptr<DisplayObject>& object) const {
        auto held = object.lock();
        return held && stage->getChildIndex(*held) >= 0;
    }
    FakeEditor* lastEditor() const { return editors.empty() ? nullptr : editors.back().get(); }

    ManualClock clock{10000};
    RecordingSoundPlayer mixer;
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
    std::shared_ptr<Main> shell;
    RecordingAdvertising* advertising = nullptr;
    std::vector<std::shared_ptr<FakeEditor>> editors;
    // Set before start(): the shell makes its editors with this in place of FakeEditor (the
    // editor's own tests hand it the real one), and its console takes typed commands.
    std::function<std::shared_ptr<EditorScreen>()> realEditor;
    bool developerMode = false;
    // What the command line hands the shell: a level to play at once, a message to show.
    std::shared_ptr<ByteBuffer> startLevel;
    std::string startMessage;
    // Set before start(): the store opens read-only with this warning, as a file store does
    // when its file exists but cannot be read.
    std::string readOnlyStoreWarning;
    std::string openedStore;
    std::vector<std::string> output;
};

}  // namespace tw::testing
