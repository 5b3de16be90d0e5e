// tarrowind-level assets --out DIR [--class NAME]
// Contact sheets of the asset library, for looking at the art: one PNG per linked class
// (NAME.png) with every frame on the blue floor, each captioned with its number, its label
// and the named children it holds, and one sounds.png with every sound's length, peak and
// waveform. Named child clips that are not linked classes of their own (the HUD's panels,
// inline clips) get a sheet of their own as well, NAME.child.png, since the parent's sheet
// shows them only on the frame they happen to rest on. With --class only that class is
// drawn and no sound sheet. One line per sheet written goes to standard output.
#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Command.h"
#include "platform/assets/Assets.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Button.h"
#include "platform/display/Compositor.h"
#include "platform/display/MovieClip.h"
#include "platform/display/TextField.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/system/Random.h"
#include "render/GridRenderer.h"

namespace tw::leveltool {

namespace {

namespace fs = std::filesystem;

// Behind the art, the floor it will stand on in the game, drawn by the game's own floor
// renderer (a fixed seed keeps the sheets the same from run to run).
constexpr std::uint64_t FLOOR_SEED = 1;
constexpr int PAD = 8;
constexpr int HEADER = 30;
constexpr int CAPTION_LINE = 14;
constexpr int MIN_CELL_WIDTH = 150;
constexpr int SHEET_WIDTH = 1600;
constexpr int MAX_CHILD_DEPTH = 3;
// Pixels per cell of the floor image, as the floor renderer draws it.
constexpr double FLOOR_TILE = 30;

struct Surface {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    Surface(int w, int h) {
        surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(w, 1), std::max(h, 1));
        cr = cairo_create(surface);
    }
    ~Surface() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
};

void writePng(const Surface& image, const fs::path& path) {
    cairo_surface_flush(image.surface);
    const std::string temporary = path.string() + ".tmp.png";
    if (cairo_surface_write_to_png(image.surface, temporary.c_str()) != CAIRO_STATUS_SUCCESS) {
        std::remove(temporary.c_str());
        throw ToolError(path.string(), "cannot write the image");
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        std::remove(temporary.c_str());
        throw ToolError(path.string(), std::strerror(error));
    }
}

void font(cairo_t* cr, double size, bool bold) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

void text(cairo_t* cr, double x, double baseline, const std::string& s) {
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, s.c_str());
}

double textWidth(cairo_t* cr, const std::string& s) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, s.c_str(), &extents);
    return extents.x_advance;
}

// Words joined by ", " broken into lines that fit `width`; at most `maxLines`, the last
// one ending in the number of names left out.
std::vector<std::string> wrapNames(cairo_t* cr, const std::vector<std::string>& names,
                                   double width, std::size_t maxLines) {
    std::vector<std::string> lines;
    std::string current;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string candidate = current.empty() ? names[i] : current + ", " + names[i];
        if (current.empty() || textWidth(cr, candidate) <= width) {
            current = candidate;
            continue;
        }
        if (lines.size() + 1 == maxLines) {
            lines.push_back(current + ", +" + std::to_string(names.size() - i));
            return lines;
        }
        lines.push_back(current + ",");
        current = names[i];
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}

// One picture of a sheet: an object drawn without its own transform, and its caption.
struct Cell {
    std::string title;                  // "3 verticalClosed"
    std::vector<std::string> children;  // named children present on this frame
};

// The instance names of an object's children, each with what it is: "mark_mc (clip 8)",
// "level_txt (text)", "play_btn (button)"; hidden ones are marked so.
std::vector<std::string> namedChildren(const DisplayObject& object) {
    std::vector<std::string> names;
    const auto* container = dynamic_cast<const Container*>(&object);
    if (!container || dynamic_cast<const Button*>(&object)) return names;
    for (const auto& child : container->children()) {
        if (!child || child->name().empty()) continue;
        std::string kind;
        if (auto clip = std::dynamic_pointer_cast<MovieClip>(child)) {
            kind = "clip " + std::to_string(clip->totalFrames());
        } else if (std::dynamic_pointer_cast<Button>(child)) {
            kind = "button";
        } else if (std::dynamic_pointer_cast<TextField>(child)) {
            kind = "text";
        } else {
            kind = child->className();
        }
        names.push_back(child->name() + " (" + kind + (child->visible() ? "" : ", hidden") + ")");
    }
    return names;
}

// What a sheet shows: `count` pictures, `show(i)` readies picture i and returns the object
// to draw for it.
struct Subject {
    std::string name;
    std::string summary;
    int count = 0;
    std::function<const DisplayObject*(int)> show;
    std::function<Cell(int)> caption;
    // Whether picture i is also outlined by its bounds (a button's hit shape, never seen
    // and often drawn almost transparent).
    std::function<bool(int)> outline;
};

void drawSheet(const Subject& subject, const fs::path& path) {
    // The union of every picture's bounds, with the registration cell, so that frames
    // line up with one another as they do on the timeline.
    Rect box{0, 0, 30, 30};
    std::vector<Cell> cells;
    for (int i = 0; i < subject.count; ++i) {
        if (const DisplayObject* object = subject.show(i)) box = box.united(object->bounds());
        cells.push_back(subject.caption(i));
    }
    // A little room so that outlines on the edge of the art are not cut off.
    box = Rect{box.x - 2, box.y - 2, box.width + 4, box.height + 4};
    const double longest = std::max(box.width, box.height);
    const double scale = std::clamp(240.0 / longest, 1.0, 4.0);
    const int artWidth = static_cast<int>(std::ceil(box.width * scale));
    const int artHeight = static_cast<int>(std::ceil(box.height * scale));
    const int cellWidth = std::max(artWidth, MIN_CELL_WIDTH);

    Surface measure(1, 1);
    font(measure.cr, 10, false);
    std::size_t captionLines = 1;
    std::vector<std::vector<std::string>> childLines;
    for (const auto& cell : cells) {
        childLines.push_back(wrapNames(measure.cr, cell.children, cellWidth, 4));
        captionLines = std::max(captionLines, 1 + childLines.back().size());
    }
    const int cellHeight = artHeight + 4 + static_cast<int>(captionLines) * CAPTION_LINE;
    const int columns =
        std::max(1, std::min(subject.count, (SHEET_WIDTH - PAD) / (cellWidth + PAD)));
    const int rows = (subject.count + columns - 1) / columns;
    const int width = std::max(PAD + columns * (cellWidth + PAD), 420);
    const int height = HEADER + PAD + rows * (cellHeight + PAD);

    // Enough floor cells for the largest picture with a cell to spare on each side.
    seedRandom(FLOOR_SEED);
    const int floorColumns = static_cast<int>(std::ceil(cellWidth / (30 * scale))) + 3;
    const int floorRows = static_cast<int>(std::ceil(artHeight / (30 * scale))) + 3;
    std::shared_ptr<BitmapData> floor;
    if (auto tile = Assets::createBitmapData("TileBitmap")) {
        floor = GridRenderer::drawFloor(floorColumns, floorRows, tile);
    }

    Surface sheet(width, height);
    cairo_t* cr = sheet.cr;
    cairo_set_source_rgb(cr, 0.11, 0.12, 0.16);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    font(cr, 15, true);
    text(cr, PAD, 20, subject.name);
    const double nameWidth = textWidth(cr, subject.name);
    font(cr, 12, false);
    cairo_set_source_rgb(cr, 0.75, 0.78, 0.85);
    text(cr, PAD + nameWidth + 12, 20, subject.summary);

    for (int i = 0; i < subject.count; ++i) {
        const double left = PAD + (i % columns) * (cellWidth + PAD);
        const double top = HEADER + PAD + (i / columns) * (cellHeight + PAD);
        const double artLeft = left + (cellWidth - artWidth) / 2.0;

        cairo_save(cr);
        cairo_rectangle(cr, left, top, cellWidth, artHeight);
        cairo_clip(cr);
        // Faint cell lines every 30 units from the registration point show size and
        // overhang; the registration cell itself is drawn brighter.
        const double originX = artLeft - box.x * scale, originY = top - box.y * scale;
        if (floor) {
            // The floor's cells lie on the world's 30-unit grid, from the first cell line
            // left of and above the picture's box.
            const double firstX = std::floor((left - originX) / scale / 30) * 30;
            const double firstY = std::floor((top - originY) / scale / 30) * 30;
            const double floorScale = scale * 30 / FLOOR_TILE;
            cairo_save(cr);
            cairo_translate(cr, originX + firstX * scale, originY + firstY * scale);
            cairo_scale(cr, floorScale, floorScale);
            cairo_set_source_surface(cr, floor->surface(), 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        cairo_set_line_width(cr, 1);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.08);
        for (double gx = std::floor(box.x / 30) * 30; gx <= box.right(); gx += 30) {
            cairo_move_to(cr, std::round(originX + gx * scale) + 0.5, top);
            cairo_line_to(cr, std::round(originX + gx * scale) + 0.5, top + artHeight);
        }
        for (double gy = std::floor(box.y / 30) * 30; gy <= box.bottom(); gy += 30) {
            cairo_move_to(cr, left, std::round(originY + gy * scale) + 0.5);
            cairo_line_to(cr, left + cellWidth, std::round(originY + gy * scale) + 0.5);
        }
        cairo_stroke(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
        cairo_rectangle(cr, std::round(originX) + 0.5, std::round(originY) + 0.5,
                        std::round(30 * scale), std::round(30 * scale));
        cairo_stroke(cr);
        if (const DisplayObject* object = subject.show(i)) {
            const Matrix toDevice{scale, 0, 0, scale, originX, originY};
            Compositor::drawObject(cr, *object, toDevice, {}, false);
            if (subject.outline && subject.outline(i)) {
                const Rect b = object->bounds();
                cairo_set_source_rgb(cr, 1, 0.25, 0.82);
                cairo_set_line_width(cr, 2);
                cairo_rectangle(cr, originX + b.x * scale + 1, originY + b.y * scale + 1,
                                b.width * scale - 2, b.height * scale - 2);
                cairo_stroke(cr);
            }
        }
        cairo_restore(cr);

        double baseline = top + artHeight + 4 + 11;
        cairo_set_source_rgb(cr, 1, 1, 1);
        font(cr, 11, true);
        text(cr, left, baseline, cells[i].title);
        cairo_set_source_rgb(cr, 0.7, 0.85, 1);
        font(cr, 10, false);
        for (const auto& line : childLines[i]) {
            baseline += CAPTION_LINE;
            text(cr, left, baseline, line);
        }
    }
    writePng(sheet, path);
}

std::string clipSummary(const MovieClip& clip) {
    std::string s = "clip, " + std::to_string(clip.totalFrames()) + " frame" +
                    (clip.totalFrames() == 1 ? "" : "s");
    if (const auto& timeline = clip.timeline()) {
        if (timeline->totalFrames() > 1) {
            char fps[32];
            std::snprintf(fps, sizeof fps, ", %g fps", timeline->frameRate);
            s += fps;
            s += timeline->playing ? ", plays" : ", stopped";
            if (!timeline->loop) s += ", once";
        }
    }
    return s;
}

Subject clipSubject(const std::string& name, const std::shared_ptr<MovieClip>& clip) {
    Subject subject;
    subject.name = name;
    subject.summary = clipSummary(*clip);
    subject.count = clip->totalFrames();
    subject.show = [clip](int i) -> const DisplayObject* {
        clip->gotoAndStop(i + 1);
        return clip.get();
    };
    subject.caption = [clip](int i) {
        clip->gotoAndStop(i + 1);
        Cell cell;
        cell.title = std::to_string(i + 1);
        const std::string label = clip->currentFrameLabel();
        if (!label.empty()) cell.title += " " + label;
        cell.children = namedChildren(*clip);
        return cell;
    };
    return subject;
}

Subject buttonSubject(const std::string& name, const std::shared_ptr<Button>& button) {
    static const char* const STATES[] = {"up", "over", "down", "hit"};
    Subject subject;
    subject.name = name;
    subject.summary = "button";
    subject.count = 4;
    auto state = [button](int i) -> const DisplayObject* {
        const Button::Ptr* states[] = {&button->upState(), &button->overState(),
                                       &button->downState(), &button->hitTestState()};
        const Button::Ptr& s = *states[i];
        return s ? s.get() : button->upState().get();
    };
    subject.show = state;
    subject.caption = [button](int i) {
        const Button::Ptr* states[] = {&button->upState(), &button->overState(),
                                       &button->downState(), &button->hitTestState()};
        Cell cell;
        cell.title = std::to_string(i + 1) + " " + STATES[i] + (*states[i] ? "" : " (as up)");
        if (i == 3) cell.title += ", bounds in magenta";
        return cell;
    };
    subject.outline = [](int i) { return i == 3; };
    return subject;
}

class SheetWriter {
  public:
    SheetWriter(fs::path out, std::map<const Timeline*, std::string> linked)
        : out_(std::move(out)), linked_(std::move(linked)) {}

    void classSheet(const std::string& name) {
        auto object = Assets::create(name);
        if (!object) throw ToolError(name, "the asset library cannot make this class");
        if (auto button = std::dynamic_pointer_cast<Button>(object)) {
            write(buttonSubject(name, button), name);
        } else if (auto clip = std::dynamic_pointer_cast<MovieClip>(object)) {
            write(clipSubject(name, clip), name);
            childSheets(name, *clip, 1);
        } else {
            Subject subject;
            subject.name = name;
            subject.summary = object->className();
            subject.count = 1;
            subject.show = [object](int) { return object.get(); };
            subject.caption = [](int) { return Cell{"1", {}}; };
            write(subject, name);
        }
    }

  private:
    void write(const Subject& subject, const std::string& fileStem) {
        const fs::path path = out_ / (fileStem + ".png");
        drawSheet(subject, path);
        std::printf("%s %d %s\n", path.filename().c_str(), subject.count,
                    subject.count == 1 ? "picture" : "pictures");
    }

    // Named child clips that have no sheet of their own, on every frame of the parent.
    void childSheets(const std::string& stem, MovieClip& clip, int depth) {
        if (depth > MAX_CHILD_DEPTH) return;
        // A frame-only child may have the same name on several frames with other art on
        // each (the characters' pose clips): one sheet per timeline, the later ones named
        // after the first frame they appear on.
        std::set<const Timeline*> done;
        std::set<std::string> usedNames;
        for (int frame = 1; frame <= clip.totalFrames(); ++frame) {
            clip.gotoAndStop(frame);
            for (const auto& child : clip.children()) {
                auto inner = std::dynamic_pointer_cast<MovieClip>(child);
                if (!inner || inner->name().empty()) continue;
                const Timeline* timeline = inner->timeline().get();
                if (done.count(timeline) || linked_.count(timeline)) continue;
                const bool worthASheet = inner->totalFrames() > 1 || !inner->visible() ||
                                         !namedChildren(*inner).empty();
                if (!worthASheet) continue;
                done.insert(timeline);
                std::string childStem = stem + "." + inner->name();
                if (!usedNames.insert(inner->name()).second) {
                    childStem += "@" + std::to_string(frame);
                }
                write(clipSubject(childStem, inner), childStem);
                childSheets(childStem, *inner, depth + 1);
            }
        }
        clip.gotoAndStop(1);
    }

    fs::path out_;
    std::map<const Timeline*, std::string> linked_;
};

// 16-bit PCM samples of a WAV file, channels mixed down; absent when it is not one.
struct Wave {
    int sampleRate = 0;
    std::vector<float> samples;  // -1 .. 1
};

std::optional<Wave> readWave(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> d((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
    auto u16 = [&](std::size_t at) { return std::uint32_t(d[at]) | std::uint32_t(d[at + 1]) << 8; };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 ||
        std::memcmp(d.data() + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    int channels = 0, bits = 0, format = 0;
    Wave wave;
    for (std::size_t at = 12; at + 8 <= d.size();) {
        const std::uint32_t size = u32(at + 4);
        const std::size_t body = at + 8;
        if (body + size > d.size()) break;
        if (std::memcmp(d.data() + at, "fmt ", 4) == 0 && size >= 16) {
            format = static_cast<int>(u16(body));
            channels = static_cast<int>(u16(body + 2));
            wave.sampleRate = static_cast<int>(u32(body + 4));
            bits = static_cast<int>(u16(body + 14));
        } else if (std::memcmp(d.data() + at, "data", 4) == 0) {
            if (format != 1 || bits != 16 || channels < 1 || wave.sampleRate <= 0) {
                return std::nullopt;
            }
            const std::size_t frames = size / (2 * channels);
            wave.samples.resize(frames);
            for (std::size_t i = 0; i < frames; ++i) {
                float sum = 0;
                for (int c = 0; c < channels; ++c) {
                    const auto raw = static_cast<std::int16_t>(u16(body + 2 * (i * channels + c)));
                    sum += raw / 32768.0f;
                }
                wave.samples[i] = sum / channels;
            }
            return wave;
        }
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

// Every sound the game can play by name: NAME.wav in the sound folders, the first folder
// holding a name winning, as the player looks them up.
std::map<std::string, fs::path> soundFiles() {
    std::map<std::string, fs::path> files;
    for (const auto& folder : defaultSoundFolders()) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            if (entry.path().extension() != ".wav") continue;
            files.emplace(entry.path().stem().string(), entry.path());
        }
    }
    return files;
}

void soundSheet(const fs::path& path) {
    const auto files = soundFiles();
    if (files.empty()) throw ToolError(path.string(), "no sounds found (are they built?)");
    constexpr int ROW = 56, NAME_WIDTH = 300, WAVE_WIDTH = 900;
    const int width = PAD + NAME_WIDTH + WAVE_WIDTH + PAD;
    const int height = HEADER + PAD + static_cast<int>(files.size()) * ROW;
    Surface sheet(width, height);
    cairo_t* cr = sheet.cr;
    cairo_set_source_rgb(cr, 0.11, 0.12, 0.16);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    font(cr, 15, true);
    text(cr, PAD, 20, "Sounds");
    font(cr, 12, false);
    cairo_set_source_rgb(cr, 0.75, 0.78, 0.85);
    text(cr, PAD + 90, 20,
         std::to_string(files.size()) + " sounds; waveforms at full scale, each over its own length");

    int row = 0;
    for (const auto& [name, file] : files) {
        const double top = HEADER + PAD + row++ * ROW;
        const auto wave = readWave(file);
        cairo_set_source_rgb(cr, 1, 1, 1);
        font(cr, 12, true);
        text(cr, PAD, top + 20, name);
        font(cr, 11, false);
        cairo_set_source_rgb(cr, 0.7, 0.85, 1);
        if (!wave || wave->samples.empty()) {
            text(cr, PAD, top + 38, "not a 16-bit PCM WAV");
            continue;
        }
        float peak = 0;
        for (float s : wave->samples) peak = std::max(peak, std::fabs(s));
        const double ms = 1000.0 * wave->samples.size() / wave->sampleRate;
        char info[96];
        std::snprintf(info, sizeof info, "%.0f ms, peak %.1f dBFS", ms,
                      peak > 0 ? 20 * std::log10(peak) : -INFINITY);
        text(cr, PAD, top + 38, info);

        const double left = PAD + NAME_WIDTH, mid = top + ROW / 2.0 - 2, half = ROW / 2.0 - 6;
        cairo_set_source_rgb(cr, 0.06, 0.07, 0.1);
        cairo_rectangle(cr, left, mid - half, WAVE_WIDTH, 2 * half);
        cairo_fill(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.15);
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, left, std::round(mid) + 0.5);
        cairo_line_to(cr, left + WAVE_WIDTH, std::round(mid) + 0.5);
        cairo_stroke(cr);
        cairo_set_source_rgb(cr, 0.37, 0.95, 1);
        const std::size_t n = wave->samples.size();
        for (int x = 0; x < WAVE_WIDTH; ++x) {
            const std::size_t from = n * x / WAVE_WIDTH;
            const std::size_t to = std::max(from + 1, n * (x + 1) / WAVE_WIDTH);
            float lo = 0, hi = 0;
            for (std::size_t i = from; i < std::min(to, n); ++i) {
                lo = std::min(lo, wave->samples[i]);
                hi = std::max(hi, wave->samples[i]);
            }
            cairo_rectangle(cr, left + x, mid - hi * half, 1, std::max(1.0, (hi - lo) * half));
        }
        cairo_fill(cr);
    }
    writePng(sheet, path);
    std::printf("%s %zu sounds\n", path.filename().c_str(), files.size());
}

}  // namespace

int runAssets(const std::vector<std::string>& args) {
    std::string out, only;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg != "--out" && arg != "--class") throw UsageError("unexpected argument " + arg);
        if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
        (arg == "--out" ? out : only) = args[++i];
    }
    if (out.empty()) throw UsageError("missing --out DIR");

    const std::string root = Assets::findAssetRoot();
    if (root.empty()) throw ToolError("", "no asset library found");
    if (!Assets::loadFrom(root + "/graphics")) {
        throw ToolError(root + "/graphics/library.json", "the manifest cannot be read");
    }
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec || !fs::is_directory(out)) throw ToolError(out, "cannot make the folder");

    // Child clips of a linked class have that class's sheet; know them by their timeline.
    std::map<const Timeline*, std::string> linked;
    std::vector<std::string> names = Assets::classNames();
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        if (auto clip = Assets::createAs<MovieClip>(name)) linked[clip->timeline().get()] = name;
    }

    SheetWriter writer(out, linked);
    if (!only.empty()) {
        if (!Assets::has(only)) throw ToolError(only, "no such class in the asset library");
        writer.classSheet(only);
        return 0;
    }
    for (const auto& name : names) writer.classSheet(name);
    soundSheet(fs::path(out) / "sounds.png");
    return 0;
}

}  // namespace tw::leveltool
