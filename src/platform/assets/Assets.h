// The asset library: graphics created by their linked class names from
// assets/graphics/library.json and the SVG files beside it (format: docs/ASSETS.md).
// `Assets::create("DoorGraphic")` gives a new instance each call; art is shared between
// instances. A name without an entry is logged to stderr and gives nullptr, never a crash.
// The library loads itself from the asset root on first use; tests load fixtures with
// loadFrom() and start clean with reset().
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tw {

class DisplayObject;
class MovieClip;
class BitmapData;

class Assets {
  public:
    using ClipFactory = std::function<std::shared_ptr<MovieClip>()>;

    // The first of <executable dir>/assets, <executable dir>/../assets, the build tree's
    // assets and the source tree's assets that holds graphics/library.json; "" when none.
    static std::string findAssetRoot();
    // Loads `graphicsDir`/library.json (replacing what was loaded). False, with the reason
    // logged, when the manifest cannot be read or parsed; entries that fail are skipped.
    static bool loadFrom(const std::string& graphicsDir);
    static bool isLoaded();
    static void reset();

    static bool has(const std::string& name);
    static std::vector<std::string> classNames();

    // A new display object of the linked class: a MovieClip (or the registered subclass) for
    // clips, a Button for buttons. nullptr, logged, for an unknown name; art that is missing
    // from its SVG is logged and left out (the frame is drawn empty).
    static std::shared_ptr<DisplayObject> create(const std::string& name);
    template <class T>
    static std::shared_ptr<T> createAs(const std::string& name) {
        return std::dynamic_pointer_cast<T>(create(name));
    }
    // Gives an existing clip the timeline of the linked class (for classes that are their
    // own graphic, such as screens). False, logged, for an unknown name or a non-clip entry.
    static bool populate(MovieClip& clip, const std::string& name);
    // create(name) then makes clips of that class with `factory` (and populates them).
    static void registerClass(const std::string& name, ClipFactory factory);
    template <class T>
    static void registerClass(const std::string& name) {
        registerClass(name, [] { return std::make_shared<T>(); });
    }

    // The first frame of the class drawn into an image at `scale` (classes marked "bitmap").
    static std::shared_ptr<BitmapData> createBitmapData(const std::string& name, double scale = 1);
};

}  // namespace tw
