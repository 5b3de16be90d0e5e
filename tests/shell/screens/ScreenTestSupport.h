// The screens' test stage: the dialog test stage plus an advert service on recording
// extensions, and a recorder of every GameEvent a screen dispatches.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ads/Ad.h"
#include "ads/RecordingAdExtensions.h"
#include "game/GameEvent.h"
#include "platform/KeyCodes.h"
#include "platform/store/MemoryStore.h"
#include "ui/UiTestSupport.h"

namespace tw::testing {

// Every GameEvent of the vocabulary dispatched on one object, in order, with the number of
// button sounds started before it.
struct EventRecord {
    std::string type;
    std::shared_ptr<EventParams> params;
    int soundsBefore = 0;
};

class ScreenTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        AdServices services;
        auto recording = std::make_unique<RecordingAdvertising>();
        advertising = recording.get();
        services.advertising = std::move(recording);
        services.rating = std::make_unique<RecordingRating>();
        services.openStore = [](const std::string& name) {
            return std::make_shared<MemoryStore>(name);
        };
        services.trace = [](const std::string&) {};
        ad = std::make_unique<Ad>(std::move(services));
    }
    void TearDown() override {
        ad.reset();
        UiTest::TearDown();
    }

    void record(DisplayObject& screen) {
        for (std::string_view type : GameEvent::types()) {
            screen.addEventListener(std::string(type), [this](Event& event) {
                auto* game = event.as<GameEvent>();
                ASSERT_NE(game, nullptr);
                events.push_back({game->type(), game->sharedParams(), buttonSounds()});
            });
        }
    }
    std::vector<std::string> eventTypes() const {
        std::vector<std::string> types;
        for (const auto& e : events) types.push_back(e.type);
        return types;
    }
    void pressSpace() {
        stage->keyDown(KeyCode::SPACE);
        stage->keyUp(KeyCode::SPACE);
    }

    std::unique_ptr<Ad> ad;
    RecordingAdvertising* advertising = nullptr;
    std::vector<EventRecord> events;
};

}  // namespace tw::testing
