// The input box driven frame by frame with arbitrary input: key presses,
// typed bytes (invalid UTF-8 included), clicks and drags, Ctrl shortcuts,
// declared texts and clipboard contents. After every frame the caret and the
// selection lie on character boundaries of the stored text, and the undo
// history's current entry is the text whenever the frame edited it. No font
// is loaded: only spaces have a width, which still moves hit tests around.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "input/platform_services.h"
#include "input/state.h"
#include "widgets/input_box.h"

using namespace KAVRYN;

namespace {

constexpr int kKeys[] = {Key::Left,   Key::Right, Key::Up,        Key::Down,    Key::Home,
                         Key::End,    Key::Enter, Key::Backspace, Key::Delete, Key::KeypadEnter,
                         Key::A,      Key::C,     Key::X,         Key::V,       Key::Z,
                         Key::Y};

void RandomFrame(InputBoxNode& box, MemoryClipboard& clipboard, FuzzedDataProvider& in) {
    State.clearFrameInput();
    State.deltaTime = 1.0f / 60.0f;
    switch (in.ConsumeIntegralInRange(0, 5)) {
    case 0:
        State.textInput = in.ConsumeRandomLengthString(16);
        break;
    case 1: {
        const int key = kKeys[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kKeys) - 1)];
        State.keys[key] = State.keysPressed[key] = true;
        break;
    }
    case 2:
        State.mouseX = in.ConsumeFloatingPointInRange<float>(0.0f, 300.0f);
        State.mouseY = in.ConsumeFloatingPointInRange<float>(0.0f, 200.0f);
        State.mousePressed = !State.mouseDown;
        State.mouseDown = true;
        break;
    case 3:
        State.mouseDown = false;
        State.mouseReleased = true;
        break;
    case 4:
        clipboard.text = in.ConsumeRandomLengthString(32);
        break;
    case 5:
        // A new declaration, as a composition pass gives.
        box.text = in.ConsumeRandomLengthString(48);
        break;
    }
    const bool ctrl = in.ConsumeBool();
    const bool shift = in.ConsumeBool();
    State.keys[Key::LeftControl] = ctrl;
    State.keys[Key::LeftShift] = shift;
    if (!ctrl) {
        for (int key : {Key::A, Key::C, Key::X, Key::V, Key::Z, Key::Y}) State.keys[key] = false;
    }
}

void CheckOffsets(const InputBoxNode& box) {
    const int length = static_cast<int>(box.text.size());
    for (int offset : {box.cursor, box.selectionAnchor, box.selectionHead}) {
        FUZZ_CHECK(offset >= 0 && offset <= length);
        FUZZ_CHECK(TextEdit::IsCharBoundary(box.text, offset));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // Every input starts from an empty clipboard: one left over from an
    // earlier input would make runs depend on their order (and a clipboard
    // grown by pastes in earlier runs made later inputs time out).
    static MemoryClipboard clipboard;
    clipboard.text.clear();
    InstallPlatformServices(&clipboard);
    State = FrameState{};
    InputBoxNode box("fuzz");
    box.resetDefaults();
    InputBoxNode::Builder(nullptr, box)
        .position(10, 10)
        .size(in.ConsumeFloatingPointInRange<float>(30.0f, 260.0f), in.ConsumeBool() ? 36.0f : 120.0f)
        .multiline(in.ConsumeBool());
    box.text = in.ConsumeRandomLengthString(48);
    box.onChange = [&](const std::string& text) {
        FUZZ_CHECK(box.undoHistory.current() && box.undoHistory.current()->text == text);
    };
    for (int frame = 0; frame < 48 && in.remaining_bytes() > 0; ++frame) {
        RandomFrame(box, clipboard, in);
        box.update();
        CheckOffsets(box);
    }
    InstallPlatformServices(nullptr);
    return 0;
}
