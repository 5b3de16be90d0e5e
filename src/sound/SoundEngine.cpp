/*
 * Routes requests by sound name to one SoundObject per name, held in a single State that the
 * static methods share. play() finds or creates the object, starts it, announces its caption if a
 * playback began or now waits, and lists it as active while it fades or waits. A timer updates the
 * listed objects and goes away with the list once that is empty. External libraries are loaded
 * through the instance, but the shared state remembers them, so that the next load or destroy()
 * can let go of the old one.
 */
#include "sound/SoundEngine.h"

#include <stdlib.h>

#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/ByteBuffer.h"
#include "platform/Time.h"
#include "platform/Timer.h"
#include "platform/sound/SoundPlayer.h"
#include "sound/Captions.h"
#include "sound/SoundObject.h"

namespace tw {

namespace {

constexpr double UPDATE_INTERVAL_MS = 10;

void writeLine(const std::string& line) {
    std::clog << line << '\n';
}

// A sound name from a packed library becomes a file name: it must stay a plain name.
bool isPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        // A zero byte would end the path early in the system's file calls, and the file would get
        // another name.
        if (c == '/' || c == '\\' || c == '\0') return false;
    }
    return true;
}

}  // namespace

struct SoundEngine::State {
    SoundEngine* instance = nullptr;
    // Held by pointer, so the raw pointers in activeSounds stay valid until destroy() clears the
    // map.
    std::map<std::string, std::unique_ptr<SoundObject>> soundObjects;
    bool isOff = false;
    // Mute leaves this alone, so unMute() can bring the same loudness back.
    double volume = 1;
    // Both exist only while some sound fades or waits.
    std::optional<std::vector<SoundObject*>> activeSounds;
    std::unique_ptr<Timer> soundsTimer;
    // The external library, and the folder a packed one was unpacked into (ours to remove).
    std::filesystem::path loader;
    // Stays empty for a folder given to load(), which forgetLoader() therefore leaves on disk.
    std::filesystem::path unpackedFolder;
    bool captions = false;
    std::map<std::uint64_t, CaptionListener> captionListeners;
    // reset() does not rewind this counter, so an old id never comes to name a newer listener.
    std::uint64_t nextCaptionListener = 1;
    int captionHolds = 0;
};

SoundEngine::State& SoundEngine::state() {
    // Built on first use, so calls made while other static objects are being set up find it ready.
    static State s;
    return s;
}

SoundOptions SoundOptions::fromObject(const nlohmann::json& object) {
    SoundOptions options;
    if (!object.is_object()) return options;
    // A missing key and a value of the wrong type both give nullopt, which leaves the default to
    // SoundObject::start().
    auto number = [&](const char* key) -> std::optional<double> {
        auto it = object.find(key);
        if (it == object.end() || !it->is_number()) return std::nullopt;
        return it->get<double>();
    };
    options.startTime = number("startTime");
    options.volume = number("volume");
    options.startVolume = number("startVolume");
    options.endVolume = number("endVolume");
    // The cast cuts toward zero: 2.9 becomes 2, and -0.5 becomes 0, which is no repeat rather than
    // an endless one.
    if (auto repeat = number("repeat")) options.repeat = static_cast<int>(*repeat);
    options.delay = number("delay");
    options.fadeTime = number("fadeTime");
    auto stop = object.find("stopOnComplete");
    if (stop != object.end() && stop->is_boolean()) options.stopOnComplete = stop->get<bool>();
    return options;
}

SoundEngine::SoundEngine(std::uint32_t tickTime, double volume) {
    State& s = state();
    // Checked before anything changes, so a refused second instance leaves the first one's tick
    // and volume as they were.
    if (s.instance) {
        throw std::logic_error(
            "An instance of SoundEngine already exists. SoundEngine is a singleton class and "
            "can only be instatiated once.");
    }
    SoundObject::setTickTime(tickTime);
    s.isOff = false;
    s.instance = this;
    setVolume(volume);
}

SoundEngine::~SoundEngine() {
    // Only the pointer goes: sounds, timer and listeners belong to the shared state and outlive
    // the instance.
    if (state().instance == this) state().instance = nullptr;
}

SoundEngine* SoundEngine::instance() {
    return state().instance;
}

SoundObject* SoundEngine::objectToUse(const std::string& name) {
    if (SoundObject* known = findSoundObject(name)) return known;
    return createSoundObject(name);
}

// List and timer are made together here and dropped together in dropActiveList(), so testing the
// list is enough. Entries may repeat: a sound played again while it fades is listed twice, and
// activeCount() counts both.
void SoundEngine::addActive(SoundObject* object) {
    State& s = state();
    if (!s.activeSounds) {
        s.activeSounds.emplace();
        s.soundsTimer = std::make_unique<Timer>(UPDATE_INTERVAL_MS);
        s.soundsTimer->setOnTimer([](Timer&) { onUpdateTimer(); });
        s.soundsTimer->start();
    }
    s.activeSounds->push_back(object);
}

// The update timer fires at most once a displayed frame; each update reads the time that
// really passed, so a slow frame makes a longer step rather than a slower fade.
void SoundEngine::onUpdateTimer() {
    State& s = state();
    if (!s.activeSounds) return;
    // An object listed twice is updated twice; the second finds no time passed.
    auto& list = *s.activeSounds;
    for (std::size_t i = 0; i < list.size(); ++i) list[i]->update();
    // Removal waits until the whole list is updated, and takes out each copy of an object that has
    // become idle.
    std::erase_if(list, [](SoundObject* object) { return !object->isActive(); });
    if (list.empty()) dropActiveList();
}

void SoundEngine::dropActiveList() {
    State& s = state();
    s.soundsTimer.reset();
    s.activeSounds.reset();
}

void SoundEngine::play(const std::string& name, const SoundOptions& options) {
    // A request made while muted is dropped, not queued: unMute() does not bring the sound back.
    if (state().isOff) return;
    SoundObject* object = objectToUse(name);
    if (!object) return;
    // Read before start(), which moves it to the current tick only if a playback begins. An object
    // last played in tick 7 still says 7 after a second request in that tick, but 8 after one in
    // tick 8.
    const std::uint64_t playedBefore = object->playTime();
    object->start(options);
    // A sound that the tick held back has been announced already in this tick.
    if (object->playTime() != playedBefore || object->delayed()) announce(name);
    if (object->isActive()) addActive(object);
}

void SoundEngine::announce(const std::string& name) {
    State& s = state();
    if (!s.captions || s.captionHolds > 0 || s.captionListeners.empty()) return;
    const std::string caption = Captions::captionFor(name);
    if (caption.empty()) return;
    // A listener may remove itself (or another) while being told.
    const auto listeners = s.captionListeners;
    for (const auto& [id, listener] : listeners) {
        // The copy keeps the callables alive during the walk, while the live map decides who is
        // still told. If listener 1 removes listener 2, that one is skipped; a listener added now
        // first hears the next sound.
        if (state().captionListeners.contains(id)) listener(caption, name);
    }
}

void SoundEngine::holdCaptions() {
    ++state().captionHolds;
}

void SoundEngine::releaseCaptions() {
    State& s = state();
    // A release without a hold is ignored. A count of -1 would cancel the next hold.
    if (s.captionHolds > 0) --s.captionHolds;
}

bool SoundEngine::captionsHeld() {
    return state().captionHolds > 0;
}

void SoundEngine::setCaptionsEnabled(bool on) {
    state().captions = on;
}

bool SoundEngine::captionsEnabled() {
    return state().captions;
}

std::uint64_t SoundEngine::addCaptionListener(CaptionListener listener) {
    State& s = state();
    const std::uint64_t id = s.nextCaptionListener++;
    s.captionListeners[id] = std::move(listener);
    return id;
}

void SoundEngine::removeCaptionListener(std::uint64_t id) {
    state().captionListeners.erase(id);
}

void SoundEngine::play(const std::string& name, double volume) {
    SoundOptions options;
    options.volume = volume;
    play(name, options);
}

void SoundEngine::loop(const std::string& name, const SoundOptions& options) {
    SoundOptions looped = options;
    // SoundObject::play() turns a negative repeat into ENDLESS_LOOPS. The change is made on a
    // copy, so the caller's options keep their own repeat.
    looped.repeat = -1;
    play(name, looped);
}

bool SoundEngine::isPlaying(const std::string& name) {
    // Muting silences the mixer but does not end playbacks, so a sound may report false here and
    // true again after unMute().
    if (state().isOff) return false;
    const SoundObject* object = findSoundObject(name);
    return object && object->isPlaying();
}

void SoundEngine::stop(const std::string& name) {
    if (state().isOff) return;
    if (SoundObject* object = findSoundObject(name)) object->stop();
}

void SoundEngine::fadeTo(const std::string& name, double seconds, double volume, double delay) {
    if (state().isOff) return;
    // Unlike play(), this creates no object for a new name, as there would be nothing to fade.
    SoundObject* object = findSoundObject(name);
    if (!object) return;
    object->fadeTo(seconds, volume, delay, false);
    if (object->isActive()) addActive(object);
}

void SoundEngine::fadeOut(const std::string& name, double seconds, double delay, bool stop) {
    if (state().isOff) return;
    SoundObject* object = findSoundObject(name);
    if (!object) return;
    // With stop the playback ends when the fade does; without it the sound runs on at volume 0.
    object->fadeTo(seconds, 0, delay, stop);
    if (object->isActive()) addActive(object);
}

void SoundEngine::fadeOutAll(double seconds, double delay, bool stop) {
    if (state().isOff) return;
    for (auto& [name, object] : state().soundObjects) {
        object->fadeTo(seconds, 0, delay, stop);
        if (object->isActive()) addActive(object.get());
    }
}

void SoundEngine::stopAll() {
    soundPlayer().stopAll();
    // The mixer was told directly, so the playing flags are cleared here. Unlike stop(), this also
    // works while muted.
    for (auto& [name, object] : state().soundObjects) object->markNotPlaying();
}

void SoundEngine::mute() {
    State& s = state();
    if (s.isOff) return;
    s.isOff = true;
    // Only the mixer's volume changes: with a volume of 0.6 the mixer goes to 0 here and back to
    // 0.6 in unMute().
    soundPlayer().setMasterVolume(0);
}

void SoundEngine::unMute() {
    State& s = state();
    if (!s.isOff) return;
    s.isOff = false;
    soundPlayer().setMasterVolume(s.volume);
}

bool SoundEngine::isMuted() {
    return state().isOff;
}
double SoundEngine::volume() {
    return state().volume;
}

void SoundEngine::setVolume(double volume) {
    state().volume = volume;
    soundPlayer().setMasterVolume(volume);
}

SoundObject* SoundEngine::createSoundObject(const std::string& name) {
    // Needed although objectToUse() has looked already, since this method is public. Replacing an
    // existing object would leave its pointer dangling in the active list.
    if (SoundObject* known = findSoundObject(name)) return known;
    // The mixer looks in the external library first, then among the game's own sounds.
    if (!soundPlayer().hasSound(name)) {
        writeLine("[ SoundEngine ] >> ERROR -> Cannot create SoundObject. Class linkage '" + name +
                  "' not found.");
        return nullptr;
    }
    auto& slot = state().soundObjects[name];
    slot = std::make_unique<SoundObject>(name);
    return slot.get();
}

SoundObject* SoundEngine::findSoundObject(const std::string& name) {
    auto& objects = state().soundObjects;
    auto it = objects.find(name);
    return it == objects.end() ? nullptr : it->second.get();
}

std::size_t SoundEngine::activeCount() {
    const auto& list = state().activeSounds;
    return list ? list->size() : 0;
}

bool SoundEngine::updateTimerRunning() {
    return state().soundsTimer != nullptr;
}

void SoundEngine::destroy() {
    State& s = state();
    for (auto& [name, object] : s.soundObjects) {
        if (object->channel()) object->channel().stop();
    }
    // The active list points into the sound map: it goes with it.
    dropActiveList();
    s.soundObjects.clear();
    forgetLoader();
}

void SoundEngine::forgetLoader() {
    State& s = state();
    // The mixer lets go of the library before its folder is deleted below.
    if (!s.loader.empty()) soundPlayer().setExternalLibrary({});
    s.loader.clear();
    if (!s.unpackedFolder.empty()) {
        std::error_code ec;
        // With the error code, a folder that cannot be deleted raises no exception and the cleanup
        // goes on.
        std::filesystem::remove_all(s.unpackedFolder, ec);
        s.unpackedFolder.clear();
    }
}

void SoundEngine::reset() {
    destroy();
    State& s = state();
    s.instance = nullptr;
    s.isOff = false;
    s.volume = 1;
    s.captions = false;
    s.captionHolds = 0;
    s.captionListeners.clear();
    // Comes after destroy(), because objects remember tick numbers. With the count back at 1, a
    // surviving object that last played in tick 1 would refuse to play.
    SoundObject::resetTicks();
}

void SoundEngine::reportLoad(bool ok, std::size_t total) {
    if (!ok) {
        if (onLoadError) onLoadError();
        return;
    }
    if (onLoadProgress) onLoadProgress(total, total);
    if (onLoadComplete) onLoadComplete();
}

void SoundEngine::load(const std::filesystem::path& location) {
    // The earlier library goes before the new one is tried, so a failed load does not bring it
    // back.
    forgetLoader();
    if (!soundPlayer().setExternalLibrary(location)) {
        reportLoad(false, 0);
        return;
    }
    state().loader = location;
    std::size_t count = 0;
    std::error_code ec;
    // The count serves only the progress report. A folder that cannot be opened for listing counts
    // as 0 instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(location, ec)) {
        if (entry.path().extension() == ".wav") ++count;
    }
    reportLoad(true, count);
}

void SoundEngine::loadBytes(const ByteBuffer& bytes) {
    forgetLoader();
    std::string pattern = (std::filesystem::temp_directory_path() / "tw-sounds-XXXXXX").string();
    // mkdtemp writes the real folder name over the X's in place, so pattern must be a writable
    // buffer and names the new folder afterwards.
    if (!::mkdtemp(pattern.data())) {
        reportLoad(false, 0);
        return;
    }
    const std::filesystem::path folder = pattern;
    // Until the shared state records the folder, forgetLoader() does not know of it, so each
    // failure from here on must delete it.
    auto fail = [&] {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
        reportLoad(false, 0);
    };

    // Reading from a copy leaves the caller's position where it was.
    ByteBuffer reader = bytes;
    reader.setPosition(0);
    std::size_t total = 0;
    try {
        total = reader.readUnsignedInt();
        for (std::size_t i = 0; i < total; ++i) {
            const std::string name = reader.readUTF();
            const std::uint32_t length = reader.readUnsignedInt();
            // The length is checked before the read: with 10 bytes left, a length of 11 fails the
            // whole library.
            if (!isPlainName(name) || length > reader.bytesAvailable()) {
                fail();
                return;
            }
            const std::vector<std::uint8_t> data = reader.readBytes(length);
            std::ofstream file(folder / (name + ".wav"), std::ios::binary);
            file.write(reinterpret_cast<const char*>(data.data()),
                       static_cast<std::streamsize>(data.size()));
            if (!file) {
                fail();
                return;
            }
            // Three sounds report (1, 3), (2, 3) and (3, 3). That is why success below calls
            // onLoadComplete directly: reportLoad() would send the last step again.
            if (onLoadProgress) onLoadProgress(i + 1, total);
        }
    } catch (const EndOfDataError&) {
        fail();
        return;
    }
    if (!soundPlayer().setExternalLibrary(folder)) {
        fail();
        return;
    }
    State& s = state();
    s.loader = folder;
    // From here the shared state owns the folder, and the next load, destroy() or reset() deletes
    // it.
    s.unpackedFolder = folder;
    if (onLoadComplete) onLoadComplete();
}

}  // namespace tw
