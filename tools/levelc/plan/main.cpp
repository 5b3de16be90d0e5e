// Solution planner for the built-in levels. A plan is a short script of moves; the planner
// plays it on a headless level (LevelRun.h), waiting after each move until the character
// can act again, and writes the timed key events that reproduce it.
//
//     tw-levelplan plan LEVEL.lvl PLAN OUT.solution    write the solution, print its outcome
//     tw-levelplan replay LEVEL.lvl INPUTS [FRAME_MS [SHIFT_MS]]  replay timed inputs, print
//                                                      the outcome
//
// Plan words: R L U D (a step; repeated while the character only turned), R3 (three steps),
// fR fL fU fD (face that way), A (action), 1 to 5 (select a character), w500 (wait 500 ms),
// ~R3 (three steps right, each taken once the way is free: a player waiting behind a monster
// or a closed door; used to try a level the way a player might, not for solutions).
// The solution also presses the action key at the start and, in a level won by freeing a
// character, at the end: a player meeting a monster or a character for the first time
// closes its panel with it, and otherwise it does nothing (nobody can act while arriving,
// and after the win it only moves on).
#include <cctype>
#include <fstream>
#include <iostream>
#include <iterator>

#include "LevelRun.h"

using namespace tw;
using namespace tw::levelrun;

namespace {

constexpr std::uint64_t HOLD_MS = 90;
constexpr std::uint64_t MARGIN_MS = 30;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), {}};
}

ByteBuffer levelFile(const std::string& path) {
    const std::string packed = slurp(path);
    auto raw = zlibUncompress(
        std::span(reinterpret_cast<const std::uint8_t*>(packed.data()), packed.size()));
    if (!raw) throw std::runtime_error(path + " is not a compressed level");
    return ByteBuffer(std::move(*raw));
}

class Planner {
  public:
    explicit Planner(ByteBuffer level) : run_(std::move(level)) {}

    void wait(std::uint64_t ms) {
        const std::uint64_t until = run_.now() + ms;
        while (run_.now() < until) frame();
    }

    void waitReady() {
        for (int guard = 0; guard < 3000; ++guard) {
            if (run_.outcome() != LevelRun::Outcome::PLAYING) return;
            Character* c = run_.selected();
            if (c && !c->isStarting && !c->isEnding && !c->movingh && !c->movingv &&
                !c->orienting && !c->isPushing && c->canMove()) {
                wait(MARGIN_MS);
                return;
            }
            frame();
        }
        throw std::runtime_error("the character never became ready");
    }

    void step(const std::string& key, const std::string& word) {
        Character* c = run_.selected();
        if (!c) throw std::runtime_error(word + ": no selected character");
        const double x = c->x(), y = c->y();
        for (int attempt = 0; attempt < 2; ++attempt) {
            tap(key);
            waitReady();
            c = run_.selected();
            if (!c || run_.outcome() != LevelRun::Outcome::PLAYING) return;
            if (c->x() != x || c->y() != y) return;
        }
        throw std::runtime_error(word + ": the character did not move from " + cell(x, y));
    }

    // Taps until the character moves, for up to ten seconds.
    void stepWhenFree(const std::string& key, const std::string& word) {
        for (int attempt = 0; attempt < 50; ++attempt) {
            Character* c = run_.selected();
            if (!c) throw std::runtime_error(word + ": no selected character");
            const double x = c->x(), y = c->y();
            tap(key);
            waitReady();
            c = run_.selected();
            if (!c || run_.outcome() != LevelRun::Outcome::PLAYING) return;
            if (c->x() != x || c->y() != y) return;
            wait(100);
        }
        throw std::runtime_error(word + ": the way never came free");
    }

    void tap(const std::string& key) {
        emit("down", key);
        wait(HOLD_MS);
        emit("up", key);
    }

    void word(const std::string& w) {
        static const std::map<char, std::string> keys = {
            {'R', "right"}, {'L', "left"}, {'U', "up"}, {'D', "down"}};
        if (w.empty()) return;
        if (keys.count(w[0])) {
            const int count = w.size() > 1 ? std::stoi(w.substr(1)) : 1;
            for (int i = 0; i < count; ++i) step(keys.at(w[0]), w);
        } else if (w[0] == '~' && w.size() > 1 && keys.count(w[1])) {
            const int count = w.size() > 2 ? std::stoi(w.substr(2)) : 1;
            for (int i = 0; i < count; ++i) stepWhenFree(keys.at(w[1]), w);
        } else if (w[0] == 'f' && w.size() == 2 && keys.count(w[1])) {
            tap(keys.at(w[1]));
            waitReady();
        } else if (w == "A") {
            emit("press", "space");
            wait(2 * 10);
            waitReady();
        } else if (w.size() == 1 && w[0] >= '1' && w[0] <= '5') {
            emit("press", w);
            wait(20);
            waitReady();
        } else if (w[0] == 'w') {
            wait(std::stoull(w.substr(1)));
        } else {
            throw std::runtime_error("unknown plan word " + w);
        }
    }

    int runPlan(const std::string& plan) {
        emit("press", "space");
        waitReady();
        std::istringstream lines(plan);
        std::string line;
        while (std::getline(lines, line)) {
            line = line.substr(0, line.find(';'));
            std::istringstream words(line);
            std::string w;
            while (words >> w) {
                if (run_.outcome() != LevelRun::Outcome::PLAYING) {
                    std::cerr << "plan continues after the end at " << w << "\n";
                    return 1;
                }
                word(w);
                if (verbose_) {
                    Character* c = run_.selected();
                    std::cerr << w << " -> "
                              << (c ? c->classname() + " " + cell(c->x(), c->y()) : "none")
                              << " t=" << run_.now();
                    for (const auto& m : run_.kernel().find("monster")) {
                        auto* t = dynamic_cast<Tile*>(m.get());
                        if (t && !t->isDead())
                            std::cerr << " " << m->classname() << cell(t->x(), t->y());
                    }
                    std::cerr << "\n";
                }
            }
        }
        wait(1500);
        if (run_.hasLockedCharacters()) emit("press", "space");
        wait(500);
        return 0;
    }

    const std::vector<InputEvent>& events() const { return events_; }
    LevelRun& run() { return run_; }
    bool verbose_ = false;

  private:
    static std::string cell(double x, double y) {
        return "(" + std::to_string(int(x)) + "," + std::to_string(int(y)) + ")";
    }
    // The event applies in the next frame.
    void emit(const std::string& kind, const std::string& key) {
        events_.push_back({run_.nextFrameTime(), kind, key});
        run_.schedule(events_.back());
    }
    void frame() { run_.frame(); }

    LevelRun run_;
    std::vector<InputEvent> events_;
};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() >= 4 && args[0] == "plan") {
            Planner planner(levelFile(args[1]));
            planner.verbose_ = args.size() > 4;
            if (planner.runPlan(slurp(args[2])) != 0) return 1;
            std::ofstream(args[3]) << formatInputs(planner.events());
            const auto& ev = planner.events();
            std::cout << "outcome: " << outcomeName(planner.run().outcome())
                      << " length: " << (ev.empty() ? 0 : ev.back().ms) << "\n";
            return planner.run().outcome() == LevelRun::Outcome::WON ? 0 : 1;
        }
        if (args.size() >= 3 && args[0] == "replay") {
            const std::uint64_t frameMs = args.size() > 3 ? std::stoull(args[3]) : 16;
            // A shift moves every event later (or earlier), to see how much slack a
            // solution has against another player's frame timing.
            const long shift = args.size() > 4 ? std::stol(args[4]) : 0;
            auto events = parseInputs(slurp(args[2]));
            for (auto& e : events)
                e.ms = static_cast<std::uint64_t>(std::max(0L, long(e.ms) + shift));
            LevelRun run(levelFile(args[1]), frameMs);
            std::cout << "outcome: " << outcomeName(run.play(events)) << "\n";
            for (const auto& m : run.kernel().find("avatar")) {
                auto* t = dynamic_cast<Tile*>(m.get());
                if (t && !t->isDead()) {
                    std::cout << "  " << m->classname() << " " << t->x() << "," << t->y() << "\n";
                }
            }
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << "error: " << e.what() << "\n";
        return 2;
    }
    std::cerr << "usage: tw-levelplan plan LEVEL.lvl PLAN OUT.solution | replay LEVEL.lvl INPUTS "
                 "[FRAME_MS]\n";
    return 2;
}
