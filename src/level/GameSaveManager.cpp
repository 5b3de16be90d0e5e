/*
 * Carries the saves held by the base class to and from the two level forms, with LevelXml and
 * LevelBinary doing the conversion. Each reader or writer of the whole list clears lastError_
 * first and turns a LevelFormatError into a null or false result with the reason kept there. The
 * static methods pass single Bundles straight through, so their exceptions reach the caller.
 */
#include "level/GameSaveManager.h"

#include "level/LevelBinary.h"
#include "level/LevelXml.h"

namespace tw {

namespace {

// Copies the held list into the type the level writers take; a null list gives an empty one.
BundleList heldSaves(const SaveManager& manager) {
    const auto* saves = manager.saves();
    return saves ? BundleList(saves->begin(), saves->end()) : BundleList{};
}

}  // namespace

std::unique_ptr<pugi::xml_document> GameSaveManager::toXML() {
    lastError_.clear();
    if (!hasSaves()) return nullptr;
    auto doc = std::make_unique<pugi::xml_document>();
    try {
        LevelXml::write(heldSaves(*this), *doc);
    } catch (const LevelFormatError& e) {
        lastError_ = e.what();
        return nullptr;
    }
    return doc;
}

bool GameSaveManager::fromXML(const pugi::xml_document& doc) {
    lastError_.clear();
    try {
        // The whole document is read before append runs, so a format error adds nothing to the
        // held saves.
        return append(LevelXml::read(doc, "model"));
    } catch (const LevelFormatError& e) {
        lastError_ = e.what();
        return false;
    }
}

ByteBufferPtr GameSaveManager::toByteArray() {
    lastError_.clear();
    if (!hasSaves()) return nullptr;
    auto buffer = std::make_shared<ByteBuffer>();
    try {
        LevelBinary::write(heldSaves(*this), *buffer);
    } catch (const LevelFormatError& e) {
        lastError_ = e.what();
        return nullptr;
    }
    // Writing leaves the position at the end; the caller reads from the start.
    buffer->setPosition(0);
    return buffer;
}

bool GameSaveManager::fromByteArray(ByteBuffer& buffer) {
    lastError_.clear();
    try {
        return append(LevelBinary::read(buffer));
    } catch (const LevelFormatError& e) {
        lastError_ = e.what();
        return false;
    }
}

bool GameSaveManager::append(const BundleList& saves) {
    for (const auto& save : saves) {
        if (!add(save)) return false;
    }
    return true;
}

void GameSaveManager::writeToXML(const Bundle& bundle, pugi::xml_node element) {
    LevelXml::writeBundle(bundle, element);
}

void GameSaveManager::readFromXML(pugi::xml_node element, Bundle& bundle) {
    LevelXml::readBundle(element, bundle);
}

void GameSaveManager::writeToByteArray(const Bundle& bundle, ByteBuffer& buffer) {
    LevelBinary::writeBundle(bundle, buffer);
}

void GameSaveManager::readFromByteArray(ByteBuffer& buffer, Bundle& bundle) {
    LevelBinary::readBundle(buffer, bundle);
}

pugi::xml_node GameSaveManager::createXMLTypeNode(pugi::xml_node parent, int type) {
    return LevelXml::createTypeNode(parent, type);
}

}  // namespace tw
