/*
 * Runs a level's loading and saving on top of the base kernel. Configuration goes to the prototype
 * manager; a level goes through the save manager, which parses it into records, and then
 * restoreSaves turns those into models. Saving runs the other way: the base kernel collects the
 * records and the manager writes them as XML or bytes. Each of these calls clears lastError_
 * first, so its text belongs to the latest call.
 */
#include "world/GameKernel.h"

#include <exception>

#include "world/GameClasses.h"

namespace tw {

GameKernel::GameKernel(unsigned fps) : Kernel(fps) {
    // The base constructor built the plain managers; the game's readers replace the
    // prototype and save managers before anything is stored in them.
    setPrototypeManager(std::make_unique<GamePrototypeManager>(this));
    setSaveManager(std::make_unique<GameSaveManager>(this));
    defineGameClasses();
}

// The cast gives null when the kernel holds no prototype manager, which init reports as a
// destroyed kernel.
GamePrototypeManager* GameKernel::gamePrototypeManager() const {
    return dynamic_cast<GamePrototypeManager*>(prototypeManager());
}

GameSaveManager* GameKernel::gameSaveManager() const {
    return dynamic_cast<GameSaveManager*>(saveManager());
}

bool GameKernel::init(const pugi::xml_document& config) {
    lastError_.clear();
    GamePrototypeManager* prototypes = gamePrototypeManager();
    if (!prototypes) {
        lastError_ = "the kernel is destroyed";
        return false;
    }
    if (!prototypes->fromXML(config)) {
        lastError_ = prototypes->lastError();
        return false;
    }
    return true;
}

bool GameKernel::restoreFromXML(const pugi::xml_document& doc) {
    lastError_.clear();
    GameSaveManager* saves = gameSaveManager();
    if (!saves) {
        lastError_ = "the kernel is destroyed";
        return false;
    }
    // A parse failure returns here, before any model is made from the document.
    if (!saves->fromXML(doc)) {
        lastError_ = saves->lastError();
        return false;
    }
    return restoreSaves();
}

bool GameKernel::restoreFromByteArray(ByteBuffer& buffer) {
    lastError_.clear();
    GameSaveManager* saves = gameSaveManager();
    if (!saves) {
        lastError_ = "the kernel is destroyed";
        return false;
    }
    // Rewound so that a buffer just written, whose position stands at its end, is read from the
    // first byte.
    buffer.setPosition(0);
    if (!saves->fromByteArray(buffer)) {
        lastError_ = saves->lastError();
        return false;
    }
    return restoreSaves();
}

// Shared last step of both restore forms; it expects the save manager to be filled already.
bool GameKernel::restoreSaves() {
    // A level file is outside input: an unknown classname or a property its class lacks
    // makes this level fail to load, not the program.
    try {
        if (!restore()) {
            // The base restore gives only false, so the presence of saves tells the two causes
            // apart: records that failed, or no records.
            lastError_ = hasSave() ? "a model of the level could not be created or added"
                                   : "the level holds no models";
            return false;
        }
    } catch (const std::exception& e) {
        lastError_ = e.what();
        return false;
    }
    return true;
}

std::unique_ptr<pugi::xml_document> GameKernel::saveAsXML() {
    lastError_.clear();
    GameSaveManager* saves = gameSaveManager();
    // When save() yields nothing the result is null and lastError_ stays empty; callers must test
    // the pointer, not the text.
    if (!saves || !save()) return nullptr;
    auto doc = saves->toXML();
    // Copied whatever the outcome, so a null document from the writer comes with the writer's own
    // message.
    lastError_ = saves->lastError();
    return doc;
}

ByteBufferPtr GameKernel::saveAsByteArray() {
    lastError_.clear();
    GameSaveManager* saves = gameSaveManager();
    if (!saves || !save()) return nullptr;
    auto buffer = saves->toByteArray();
    lastError_ = saves->lastError();
    return buffer;
}

}  // namespace tw
