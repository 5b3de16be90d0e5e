/*
 * Builds display objects by class name from the manifest graphics/library.json. Loading turns each
 * usable entry into a ClassDef: a clip gets a parsed Timeline, a button keeps its art references.
 * Timeline items hold functions that make their child when called, so art files are opened on
 * demand and then cached. One static Library holds the definitions, factories and caches; lookups
 * load the default manifest first if no load was tried. Problems are logged to stderr and mostly
 * cost just the entry or child concerned.
 */
#include "platform/assets/Assets.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>

#include "platform/assets/SvgArt.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Button.h"
#include "platform/display/MovieClip.h"
#include "platform/display/TextField.h"
#include "platform/system/DataFolders.h"

namespace tw {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

void logError(const std::string& message) {
    std::cerr << "[Assets] ERROR: " << message << "\n";
}

// A clip's timeline is parsed at load time and shared by the instances made from it. A button's
// references stay as JSON and are resolved by makeArtValue() when the button is created.
struct ClassDef {
    enum class Type { Clip, Button };
    Type type = Type::Clip;
    std::shared_ptr<Timeline> timeline;  // clips
    json up, over, down, hit;            // buttons: art references
    bool bitmap = false;
};

// triedDefault stays set after a failed load, so a missing manifest is not searched for and logged
// at each lookup. documents and arts are keyed by file name and by full reference, relative to
// dir, so they are valid for that folder alone.
struct Library {
    bool loaded = false;
    bool triedDefault = false;
    fs::path dir;
    std::map<std::string, ClassDef> classes;
    std::map<std::string, Assets::ClipFactory> factories;
    std::map<std::string, std::shared_ptr<SvgDocument>> documents;
    std::map<std::string, std::shared_ptr<VectorArt>> arts;
    std::map<std::string, bool> failedDocuments;
};

Library& lib() {
    static Library l;
    return l;
}

// "file.svg" or "file.svg#id": the art, shared by every instance; nullptr, logged, when
// the file or the element is missing.
std::shared_ptr<const VectorArt> artFor(const std::string& ref) {
    Library& l = lib();
    // The cached value may be nullptr for an element known to be missing, which keeps the error
    // from being logged again.
    if (auto it = l.arts.find(ref); it != l.arts.end()) return it->second;
    std::string file = ref, id;
    // "tank.svg#turret" splits into file "tank.svg" and id "turret". Without a "#" the whole
    // reference is the file and id stays empty.
    if (auto hash = ref.find('#'); hash != std::string::npos) {
        file = ref.substr(0, hash);
        id = ref.substr(hash + 1);
    }
    std::shared_ptr<SvgDocument> doc;
    if (auto it = l.documents.find(file); it != l.documents.end()) {
        doc = it->second;
    } else if (!l.failedDocuments.count(file)) {
        std::string error;
        doc = SvgDocument::loadFile((l.dir / file).string(), &error);
        if (!doc) {
            logError("cannot load art file '" + file + "': " + error);
            // Remembering the failure means later references into the same file return nullptr
            // without another read or message.
            l.failedDocuments[file] = true;
        } else {
            l.documents[file] = doc;
        }
    }
    if (!doc) return nullptr;
    if (!doc->hasElement(id)) {
        logError("art '" + ref + "' does not exist.");
        l.arts[ref] = nullptr;
        return nullptr;
    }
    auto art = std::make_shared<VectorArt>(doc, id);
    l.arts[ref] = art;
    return art;
}

// Makes a new SvgArt per call, so instances can be placed separately while they share the
// underlying VectorArt.
std::shared_ptr<DisplayObject> makeArt(const std::string& ref) {
    auto art = artFor(ref);
    if (!art) return nullptr;
    return std::make_shared<SvgArt>(art);
}

// An art value: a reference, a list of references drawn in order, or null.
std::shared_ptr<DisplayObject> makeArtValue(const json& value) {
    if (value.is_string()) return makeArt(value.get<std::string>());
    if (value.is_array()) {
        std::vector<std::shared_ptr<DisplayObject>> parts;
        for (const auto& v : value)
            if (v.is_string())
                if (auto a = makeArt(v.get<std::string>())) parts.push_back(a);
        // Entries that are not strings or have no art are left out. The group is returned even
        // when nothing remains, so a list does not yield nullptr.
        return std::make_shared<ArtGroup>(std::move(parts));
    }
    return nullptr;
}

// Accepts an integer or hex text: "#FF8800", "0xFF8800" and "FF8800" all give 0xFF8800. The mask
// drops anything above 24 bits.
std::uint32_t parseColor(const json& v, std::uint32_t fallback) {
    if (v.is_number_integer()) return v.get<std::uint32_t>() & 0xFFFFFF;
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        if (!s.empty() && s[0] == '#') s = s.substr(1);
        if (s.rfind("0x", 0) == 0) s = s.substr(2);
        try {
            // stoul throws when there are no hex digits or the number is too large; the empty
            // handler then lets the fallback be returned.
            return static_cast<std::uint32_t>(std::stoul(s, nullptr, 16)) & 0xFFFFFF;
        } catch (...) {
        }
    }
    return fallback;
}

std::shared_ptr<DisplayObject> makeText(const json& t) {
    auto field = std::make_shared<TextField>();
    TextFormat f;
    f.font = t.value("font", f.font);
    f.size = t.value("size", f.size);
    f.color = parseColor(t.value("color", json()), 0x000000);
    f.bold = t.value("bold", false);
    f.italic = t.value("italic", false);
    std::string align = t.value("align", "left");
    f.align = align == "center"  ? TextFormat::Align::Center
              : align == "right" ? TextFormat::Align::Right
                                 : TextFormat::Align::Left;
    field->setFormat(f);
    field->setMultiline(t.value("multiline", false));
    // Word wrap follows the multiline setting unless the entry gives its own value.
    field->setWordWrap(t.value("wordWrap", t.value("multiline", false)));
    field->setSize(t.value("width", 100.0), t.value("height", 20.0));
    field->setPosition(t.value("x", 0.0), t.value("y", 0.0));
    field->setSelectable(false);
    field->setText(t.value("text", ""));
    return field;
}

// Declared ahead because parseChild() and parseTimeline() call each other for nested inline clips.
std::shared_ptr<Timeline> parseTimeline(const json& def, const std::string& name);

// A timeline item for one child entry, or nothing (logged) when it names nothing usable.
bool parseChild(const json& c, int first, int last, const std::string& owner,
                Timeline::Item& item) {
    item.firstFrame = first;
    item.lastFrame = last;
    item.name = c.value("name", "");
    double x = c.value("x", 0.0), y = c.value("y", 0.0);
    // An axis scale wins over the common one: "scale" 2 with "scaleY" 3 gives 2 across and 3 down.
    double sx = c.value("scaleX", c.value("scale", 1.0)),
           sy = c.value("scaleY", c.value("scale", 1.0));
    double alpha = c.value("alpha", 1.0);
    bool visible = c.value("visible", true);
    // Chooses how the bare object is made; item.make below adds the placement. The keys are tried
    // in the order text, class, type, art, so a child with several of them uses the first.
    std::function<std::shared_ptr<DisplayObject>()> base;
    if (c.contains("text")) {
        // Copied because the function outlives the parsed manifest.
        json t = c["text"];
        base = [t] { return makeText(t); };
        // The text box carries its own position.
        x = y = 0;
    } else if (c.contains("class")) {
        std::string cls = c["class"].get<std::string>();
        // The name is looked up when the child is made, not now, so a class may refer to one that
        // is defined later in the manifest.
        base = [cls] { return Assets::create(cls); };
    } else if (c.contains("type")) {
        // Parsed once here; the clips made from this item share the timeline. The owner's name and
        // the child's form a path for error messages.
        auto inlineTimeline = parseTimeline(c, owner + "/" + item.name);
        if (!inlineTimeline) return false;
        base = [inlineTimeline] { return std::make_shared<MovieClip>(inlineTimeline); };
    } else if (c.contains("art")) {
        json art = c["art"];
        base = [art] { return makeArtValue(art); };
    } else {
        logError("child '" + item.name + "' of '" + owner + "' names no class, text or art.");
        return false;
    }
    // The offset is added to the position the base object already has, while scale and alpha
    // replace its values. Settings left at their defaults are not applied, so what the base object
    // set for itself survives. A base that could not be made is passed on as null.
    item.make = [base, x, y, sx, sy, alpha, visible] {
        auto o = base();
        if (!o) return o;
        if (x != 0 || y != 0) o->setPosition(o->x() + x, o->y() + y);
        if (sx != 1) o->setScaleX(sx);
        if (sy != 1) o->setScaleY(sy);
        if (alpha != 1) o->setAlpha(alpha);
        if (!visible) o->setVisible(false);
        return o;
    };
    return true;
}

// Reads an inclusive, 1-based frame range and clips it to the timeline: [0, 99] with a total of 10
// becomes 1 to 10. A missing key or a value that is not a pair means the whole timeline.
std::pair<int, int> rangeOf(const json& c, const char* key, int total) {
    if (c.contains(key) && c[key].is_array() && c[key].size() == 2)
        return {std::max(1, c[key][0].get<int>()), std::min(total, c[key][1].get<int>())};
    return {1, total};
}

std::shared_ptr<Timeline> parseTimeline(const json& def, const std::string& name) {
    auto t = std::make_shared<Timeline>();
    const json frames = def.value("frames", json::array());
    if (!frames.is_array()) {
        logError("'" + name + "': frames must be a list.");
        return nullptr;
    }
    // A definition without frames still counts as one frame, matching the blank frame added below,
    // so its children have a range to live in.
    int total = std::max<int>(1, frames.size());
    std::vector<Timeline::Item> artItems, frameChildren;
    json previousArt;  // consecutive frames with the same art share its instances
    std::vector<std::size_t> previousItems;
    for (int i = 0; i < int(frames.size()); ++i) {
        // A frame may be written as just its art; a string, list or null is wrapped as {"art":
        // ...} so the code below sees one form.
        json frame = frames[i].is_object() ? frames[i] : json{{"art", frames[i]}};
        t->frames.push_back(Timeline::Frame{frame.value("label", "")});
        json art = frame.value("art", json());
        // A repeated art value stretches the existing items instead of adding new ones. Frames a,
        // a, b give one item for frames 1 to 2 and another for frame 3. Frames without art have no
        // items to stretch and take the other branch, which adds none.
        if (i > 0 && art == previousArt && !previousItems.empty()) {
            for (std::size_t k : previousItems) artItems[k].lastFrame = i + 1;
        } else {
            previousItems.clear();
            json list = art.is_array() ? art : json::array({art});
            for (const auto& ref : list) {
                if (!ref.is_string()) continue;
                Timeline::Item item;
                item.firstFrame = item.lastFrame = i + 1;
                std::string r = ref.get<std::string>();
                item.make = [r] { return makeArt(r); };
                // Indexes are kept rather than pointers, because artItems may move its storage as
                // it grows.
                previousItems.push_back(artItems.size());
                artItems.push_back(std::move(item));
            }
        }
        previousArt = art;
        for (const auto& c : frame.value("children", json::array())) {
            Timeline::Item item;
            if (parseChild(c, i + 1, i + 1, name, item)) frameChildren.push_back(std::move(item));
        }
    }
    if (frames.empty()) t->frames.push_back(Timeline::Frame{});
    // The item order is frame art first, then children of the whole definition, then children
    // listed inside single frames.
    t->items = std::move(artItems);
    for (const auto& c : def.value("children", json::array())) {
        // In a child with its own "type", "frames" is the content of its inline timeline, so its
        // range must come from "onFrames". Other children may use either key, and "onFrames" wins.
        const char* key =
            c.contains("type") ? "onFrames" : (c.contains("onFrames") ? "onFrames" : "frames");
        auto [first, last] = rangeOf(c, key, total);
        Timeline::Item item;
        if (parseChild(c, first, last, name, item)) t->items.push_back(std::move(item));
    }
    for (auto& item : frameChildren) t->items.push_back(std::move(item));
    t->loop = def.value("loop", true);
    t->frameRate = def.value("fps", 30.0);
    t->playing = def.value("playing", true);
    return t;
}

}  // namespace

// Returns the first candidate folder that contains graphics/library.json, not the graphics folder
// itself, or an empty string. The error_code form of exists() keeps an inaccessible path from
// throwing.
std::string Assets::findAssetRoot() {
    std::error_code ec;
    for (const auto& c : assetRootCandidates())
        if (fs::exists(c / "graphics" / "library.json", ec)) return c.string();
    return "";
}

bool Assets::loadFrom(const std::string& graphicsDir) {
    Library& l = lib();
    // Registered factories survive a load, since code may register them before any manifest is
    // read. Definitions and art caches are dropped, as they belong to the old folder. This happens
    // before the file is opened, so a failed load leaves no classes behind.
    auto factories = std::move(l.factories);
    l = Library{};
    l.factories = std::move(factories);
    // An explicit load, even a failed one, rules out the automatic search for a default manifest.
    l.triedDefault = true;
    l.dir = graphicsDir;
    fs::path manifest = fs::path(graphicsDir) / "library.json";
    std::ifstream in(manifest);
    if (!in) {
        logError("cannot open " + manifest.string());
        return false;
    }
    // With exceptions switched off, a syntax error gives a discarded value, which the next test
    // catches.
    json doc = json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("classes") ||
        !doc["classes"].is_object()) {
        logError(manifest.string() + " is not a valid asset manifest.");
        return false;
    }
    for (const auto& [name, def] : doc["classes"].items()) {
        if (!def.is_object()) {
            logError("entry '" + name + "' is not an object; skipped.");
            continue;
        }
        ClassDef cd;
        std::string type = def.value("type", "clip");
        // A value of the wrong JSON type inside an entry throws from the nlohmann calls. Catching
        // it per entry drops that class alone and lets the rest load.
        try {
            if (type == "button") {
                cd.type = ClassDef::Type::Button;
                cd.up = def.value("up", json());
                cd.over = def.value("over", json());
                cd.down = def.value("down", json());
                cd.hit = def.value("hit", json());
            } else if (type == "clip") {
                cd.timeline = parseTimeline(def, name);
                if (!cd.timeline) continue;
                cd.bitmap = def.value("bitmap", false);
            } else {
                logError("entry '" + name + "' has unknown type '" + type + "'; skipped.");
                continue;
            }
        } catch (const json::exception& e) {
            logError("entry '" + name + "' is malformed (" + e.what() + "); skipped.");
            continue;
        }
        l.classes[name] = std::move(cd);
    }
    l.loaded = true;
    return true;
}

bool Assets::isLoaded() {
    return lib().loaded;
}

// Unlike loadFrom(), this forgets the factories too, and the next lookup searches for the default
// manifest again.
void Assets::reset() {
    lib() = Library{};
}

namespace {
void ensureLoaded() {
    Library& l = lib();
    if (l.loaded || l.triedDefault) return;
    l.triedDefault = true;
    std::string root = Assets::findAssetRoot();
    if (root.empty()) {
        logError("no asset root with graphics/library.json was found.");
        return;
    }
    Assets::loadFrom((fs::path(root) / "graphics").string());
}
}  // namespace

bool Assets::has(const std::string& name) {
    ensureLoaded();
    return lib().classes.count(name) > 0;
}

std::vector<std::string> Assets::classNames() {
    ensureLoaded();
    std::vector<std::string> names;
    for (const auto& [name, def] : lib().classes) names.push_back(name);
    return names;
}

std::shared_ptr<DisplayObject> Assets::create(const std::string& name) {
    ensureLoaded();
    Library& l = lib();
    auto it = l.classes.find(name);
    if (it == l.classes.end()) {
        logError("Asset class '" + name + "' does not exist.");
        return nullptr;
    }
    const ClassDef& def = it->second;
    if (def.type == ClassDef::Type::Button) {
        // The four states are built separately, so two states naming the same art still get
        // objects of their own.
        auto button = std::make_shared<Button>(makeArtValue(def.up), makeArtValue(def.over),
                                               makeArtValue(def.down), makeArtValue(def.hit));
        button->setName("");
        return button;
    }
    std::shared_ptr<MovieClip> clip;
    // A registered factory supplies the clip object, typically of a derived type, and the timeline
    // is attached afterwards. A factory is reached only for names the manifest defines as clips;
    // an empty one falls back to a plain MovieClip.
    if (auto f = l.factories.find(name); f != l.factories.end() && f->second) {
        clip = f->second();
        if (!clip) return nullptr;
        clip->setTimeline(def.timeline);
    } else {
        clip = std::make_shared<MovieClip>(def.timeline);
    }
    return clip;
}

// Gives an existing clip the timeline of a named class, bypassing the factories. Buttons have no
// timeline and are refused, leaving the clip unchanged.
bool Assets::populate(MovieClip& clip, const std::string& name) {
    ensureLoaded();
    auto it = lib().classes.find(name);
    if (it == lib().classes.end() || it->second.type != ClassDef::Type::Clip) {
        logError("Asset class '" + name + "' does not exist or is not a clip.");
        return false;
    }
    clip.setTimeline(it->second.timeline);
    return true;
}

// Does not trigger a load, so it can run at any time before or after one. Registering a name again
// replaces its factory and affects later create() calls.
void Assets::registerClass(const std::string& name, ClipFactory factory) {
    lib().factories[name] = std::move(factory);
}

std::shared_ptr<BitmapData> Assets::createBitmapData(const std::string& name, double scale) {
    auto object = create(name);
    if (!object) return nullptr;
    Rect b = object->bounds();
    // The width runs from the origin to the right edge, rounded up: a right edge of 10.2 at scale
    // 2 gives 21 pixels. The lower limit of 1 keeps an empty object from asking for a bitmap of no
    // size.
    int w = std::max(1, int(std::ceil(std::max(0.0, b.right()) * scale)));
    int h = std::max(1, int(std::ceil(std::max(0.0, b.bottom()) * scale)));
    auto data = std::make_shared<BitmapData>(w, h, true, 0);
    data->draw(*object, Matrix::scaling(scale, scale));
    return data;
}

}  // namespace tw
