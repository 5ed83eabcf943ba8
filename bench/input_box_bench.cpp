// Text input box costs on a real GL context with a real font (run under
// xvfb-run on a headless machine):
//   - update() of a frame that types one character, over 1000 keystrokes, in
//     single-line mode (scrolling) and multi-line mode (wrapping);
//   - hitTestCursor on a 2000-character multi-line text;
//   - stepping back through a full undo history of 160 states;
//   - typing into, and hit-testing a click in, a multi-line box already
//     holding 1000 to 10,000 characters (how the cost grows with the text);
//   - a 1 MB clipboard paste (Ctrl+V) and the keystrokes typed after it, each
//     a whole frame (update() and draw() to the framebuffer, glFinish):
//     single-line, multi-line with line breaks every 80 bytes, multi-line
//     without any.
//
//   input_box_bench [rounds] [paste]   ("paste": the paste figures only)
//
// Each figure is the best of `rounds` runs (default 5).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "input/platform_services.h"
#include "input/state.h"
#include "renderer/renderer.h"
#include "support/gl_context.h"
#include "widgets/input_box.h"

using namespace KAVRYN;
using Clock = std::chrono::steady_clock;

namespace {

const char* const DejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string Words = "the quick brown fox jumps over the lazy dog while typing a rather long note ";

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double Best(int rounds, const std::function<double()>& run) {
    double best = run();
    for (int i = 1; i < rounds; ++i) best = std::min(best, run());
    return best;
}

void ResetInput() {
    State.clearFrameInput();
    std::fill(std::begin(State.keys), std::end(State.keys), false);
    State.mouseDown = false;
}

// A focused box at (20, 20): focus is taken by a press inside it.
void MakeFocusedBox(InputBoxNode& box, bool multiline, float width, float height) {
    box.resetDefaults();
    InputBoxNode::Builder(nullptr, box).position(20, 20).size(width, height).multiline(multiline);
    ResetInput();
    State.mouseX = 25;
    State.mouseY = 25;
    State.mouseDown = State.mousePressed = true;
    box.update();
    ResetInput();
    box.update();
}

struct TypingFigures {
    double meanSeconds;  // per keystroke over all 1000
    double lastSeconds;  // per keystroke over the last 100 (longest text)
};

TypingFigures MeasureTyping(bool multiline, int rounds) {
    TypingFigures best{1e9, 1e9};
    for (int round = 0; round < rounds; ++round) {
        InputBoxNode box("bench");
        MakeFocusedBox(box, multiline, 220, multiline ? 400 : 36);
        int changes = 0;
        box.onChange = [&](const std::string&) { ++changes; };
        double total = 0.0;
        double last = 0.0;
        for (int i = 0; i < 1000; ++i) {
            ResetInput();
            State.textInput.assign(1, Words[i % Words.size()]);
            const auto start = Clock::now();
            box.update();
            const double seconds = SecondsSince(start);
            total += seconds;
            if (i >= 900) last += seconds;
        }
        if (changes != 1000 || box.text.size() < 1000) {
            std::fprintf(stderr, "typing lost keystrokes (%d changes)\n", changes);
            std::exit(1);
        }
        best.meanSeconds = std::min(best.meanSeconds, total / 1000.0);
        best.lastSeconds = std::min(best.lastSeconds, last / 100.0);
    }
    return best;
}

double MeasureHitTest(int rounds) {
    InputBoxNode box("bench");
    MakeFocusedBox(box, true, 400, 2000);
    std::string text;
    while (text.size() < 2000) text += Words.substr(0, 39) + "\n";
    text.resize(2000);
    box.text = text;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(0.0f, 440.0f), y(0.0f, 1500.0f);
    constexpr int kCalls = 20000;
    std::vector<std::pair<float, float>> points(kCalls);
    for (auto& p : points) p = {x(rng), y(rng)};
    long long sink = 0;
    const double seconds = Best(rounds, [&] {
        const auto start = Clock::now();
        for (const auto& p : points) sink += box.hitTestCursor(p.first, p.second);
        return SecondsSince(start) / kCalls;
    });
    if (sink < 0) std::puts("");
    return seconds;
}

double MeasureUndo(int rounds) {
    return Best(rounds, [] {
        InputBoxNode box("bench");
        MakeFocusedBox(box, false, 220, 36);
        box.text = std::string(800, 'x');
        for (int i = 0; i < 200; ++i) {  // fills the history to its 160 entries
            box.text += Words[i % Words.size()];
            box.cursor = static_cast<int>(box.text.size());
            box.pushUndoState();
        }
        const auto start = Clock::now();
        int restored = 0;
        while (box.restoreUndoState(-1)) ++restored;
        const double seconds = SecondsSince(start);
        if (restored != 159) {
            std::fprintf(stderr, "restored %d states\n", restored);
            std::exit(1);
        }
        return seconds / restored;
    });
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

// A focused multi-line box 400 x 600 filled to `length` bytes the way typing
// fills it (the caret's line wraps as it grows).
void FillBox(InputBoxNode& box, std::size_t length) {
    MakeFocusedBox(box, true, 400, 600);
    for (std::size_t i = 0; box.text.size() < length; ++i) box.insertAtCursor(std::string(1, Words[i % Words.size()]));
    box.undoHistory.clear();
    box.pushUndoState();
}

void PlaceCaret(InputBoxNode& box, int offset) {
    box.cursor = box.selectionAnchor = box.selectionHead = offset;
    box.preferredX = -1.0f;
}

struct LongTextFigures {
    double typeAtEnd;    // median seconds per keystroke, caret at the end
    double typeAtStart;  // caret at the start (everything after it moves)
    double hitTest;      // median seconds per hitTestCursor
    double click;        // median seconds per update() of a press in the box
    int lines;
};

LongTextFigures MeasureLongText(std::size_t length, int rounds) {
    constexpr int kKeys = 200;
    std::vector<double> atEnd, atStart, hits, clicks;
    int lines = 0;
    for (int round = 0; round < rounds; ++round) {
        InputBoxNode box("bench");
        FillBox(box, length);
        lines = 1 + static_cast<int>(std::count(box.text.begin(), box.text.end(), '\n'));

        for (int pass = 0; pass < 2; ++pass) {
            std::vector<double>& out = pass == 0 ? atEnd : atStart;
            PlaceCaret(box, pass == 0 ? static_cast<int>(box.text.size()) : 0);
            const std::size_t before = box.text.size();
            for (int i = 0; i < kKeys; ++i) {
                ResetInput();
                State.textInput.assign(1, Words[i % Words.size()]);
                const auto start = Clock::now();
                box.update();
                out.push_back(SecondsSince(start));
            }
            if (box.text.size() < before + kKeys) {
                std::fprintf(stderr, "typing lost keystrokes at %zu chars\n", length);
                std::exit(1);
            }
        }

        // Clicks spread over the whole text, lines far below the box included.
        std::mt19937 rng(11);
        const float textHeight = static_cast<float>(lines) * std::max(1.35f * box.fontSize, 8.0f + box.fontSize);
        std::uniform_real_distribution<float> x(20.0f, 420.0f), y(20.0f, 20.0f + textHeight);
        long long sink = 0;
        for (int i = 0; i < 2000; ++i) {
            const float px = x(rng), py = y(rng);
            const auto start = Clock::now();
            sink += box.hitTestCursor(px, py);
            hits.push_back(SecondsSince(start));
        }
        // A full press through update(): hover test, hit test, caret placement.
        for (int i = 0; i < 200; ++i) {
            ResetInput();
            State.mouseX = x(rng);
            State.mouseY = 20.0f + std::uniform_real_distribution<float>(0.0f, 600.0f)(rng);
            State.mouseDown = State.mousePressed = true;
            const auto start = Clock::now();
            box.update();
            clicks.push_back(SecondsSince(start));
            ResetInput();
            State.mouseReleased = true;
            box.update();
        }
        if (sink < 0) std::puts("");
    }
    return {Median(atEnd), Median(atStart), Median(hits), Median(clicks), lines};
}

// One frame of the box as the host runs it: update(), then draw() into the
// framebuffer, finished.
double TimedFrame(InputBoxNode& box) {
    const auto start = Clock::now();
    box.update();
    Renderer::CompositeLayers(CurrentTheme->background);
    Renderer::BeginFrame();
    box.draw();
    glFinish();
    return SecondsSince(start);
}

struct PasteFigures {
    double pasteFrame;     // the frame of Ctrl+V
    double keystroke;      // median frame of a key typed after it
    double keystrokeWorst;
};

PasteFigures MeasurePaste(bool multiline, std::size_t lineBreakEvery) {
    constexpr std::size_t kBytes = 1 << 20;
    constexpr int kKeys = 12;
    MemoryClipboard clipboard;
    while (clipboard.text.size() < kBytes) {
        clipboard.text += Words;
        if (lineBreakEvery && clipboard.text.size() % lineBreakEvery < Words.size()) clipboard.text += '\n';
    }
    InstallPlatformServices(&clipboard);
    InputBoxNode box("bench");
    MakeFocusedBox(box, multiline, 400, multiline ? 300 : 36);
    PasteFigures f{};
    ResetInput();
    State.keys[Key::LeftControl] = State.keys[Key::V] = State.keysPressed[Key::V] = true;
    f.pasteFrame = TimedFrame(box);
    ResetInput();
    TimedFrame(box);
    TimedFrame(box);  // the shortcut guard's frames
    if (box.text.size() < kBytes - 64) {
        std::fprintf(stderr, "the paste was lost (%zu bytes)\n", box.text.size());
        std::exit(1);
    }
    std::vector<double> keys;
    for (int i = 0; i < kKeys; ++i) {
        ResetInput();
        State.textInput.assign(1, Words[i % Words.size()]);
        keys.push_back(TimedFrame(box));
    }
    f.keystroke = Median(keys);
    f.keystrokeWorst = *std::max_element(keys.begin(), keys.end());
    InstallPlatformServices(nullptr);
    return f;
}

void RunEditingFigures(int rounds) {
    const TypingFigures single = MeasureTyping(false, rounds);
    const TypingFigures multi = MeasureTyping(true, rounds);
    std::printf("%-44s %8.2f us (last 100: %.2f us)\n", "type 1000 chars, single-line, per keystroke",
                single.meanSeconds * 1e6, single.lastSeconds * 1e6);
    std::printf("%-44s %8.2f us (last 100: %.2f us)\n", "type 1000 chars, multi-line, per keystroke",
                multi.meanSeconds * 1e6, multi.lastSeconds * 1e6);
    std::printf("%-44s %8.2f us\n", "hitTestCursor, 2000-char multi-line text", MeasureHitTest(rounds) * 1e6);
    std::printf("%-44s %8.2f us\n", "undo step, 160 states of ~1 KB", MeasureUndo(rounds) * 1e6);

    std::printf("\nmulti-line box 400 x 600 holding N characters (medians over %d rounds):\n", rounds);
    std::printf("%8s %6s %16s %18s %14s %14s\n", "N", "lines", "type at end us", "type at start us",
                "hitTest us", "click us");
    for (std::size_t length : {1000u, 2500u, 5000u, 10000u}) {
        const LongTextFigures f = MeasureLongText(length, rounds);
        std::printf("%8zu %6d %16.2f %18.2f %14.2f %14.2f\n", length, f.lines, f.typeAtEnd * 1e6,
                    f.typeAtStart * 1e6, f.hitTest * 1e6, f.click * 1e6);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    Testing::HiddenGlWindow window(400, 300);
    if (!window.ok()) {
        std::fprintf(stderr, "no OpenGL 3.3 context (run under xvfb-run)\n");
        return 1;
    }
    Renderer::Init();
    if (!Renderer::RegisterFontSource(DejaVuSans, 72.0f, true)) {
        std::fprintf(stderr, "font not found: %s\n", DejaVuSans);
        return 1;
    }
    State.deltaTime = 1.0f / 60.0f;

    const bool pasteOnly = argc > 2 && std::string(argv[2]) == "paste";
    if (!pasteOnly) RunEditingFigures(rounds);

    std::printf("\n1 MB clipboard paste into a focused box, whole frames (update + draw):\n");
    std::printf("%-40s %14s %16s %16s\n", "box", "paste frame ms", "keystroke ms", "worst key ms");
    const struct {
        const char* name;
        bool multiline;
        std::size_t lineBreakEvery;
    } pastes[] = {{"single-line 400 x 36", false, 0},
                  {"multi-line 400 x 300, lines of 80 bytes", true, 80},
                  {"multi-line 400 x 300, no line breaks", true, 0}};
    for (const auto& p : pastes) {
        const PasteFigures f = MeasurePaste(p.multiline, p.lineBreakEvery);
        std::printf("%-40s %14.1f %16.2f %16.2f\n", p.name, f.pasteFrame * 1e3, f.keystroke * 1e3,
                    f.keystrokeWorst * 1e3);
    }

    Renderer::Shutdown();
    return 0;
}
