#include "ui/accelerators.h"

#include <array>

namespace tessarune {

namespace {

enum Modifiers : int { none = 0, shift = 1, control = 2 };

struct Accelerator {
    int key;
    int modifiers;
    CommandWord command;
};

constexpr std::array<Accelerator, 26> accelerators{{
    {'Z', control, 113},  {'R', control, 170},       {'X', control, 114},
    {'C', control, 115},  {'V', control, 116},       {'M', control, 117},
    {keyOf(Key::del), none, 119},                    {'A', control, 121},
    {'P', none, 122},     {keyOf(Key::pause), none, 123},
    {'S', none, 124},     {'R', none, 126},          {'B', none, 138},
    {'C', none, 139},     {'E', none, 140},          {'F', none, 142},
    {'F', control, 141},  {'S', control, 143},       {'N', none, 144},
    {'B', control, 145},  {'V', none, 146},          {'M', none, 148},
    {'W', none, 152},     {'U', control, 158},       {keyOf(Key::f1), none, 203},
    {keyOf(Key::f1), shift, 204},
}};

}  // namespace

std::optional<CommandWord> acceleratorCommand(const KeyStroke& stroke) {
    if (stroke.alt) {
        return std::nullopt;
    }
    const int held = (stroke.shift ? shift : none) | (stroke.control ? control : none);
    for (const Accelerator& accelerator : accelerators) {
        if (accelerator.key == stroke.key && accelerator.modifiers == held) {
            return accelerator.command;
        }
    }
    return std::nullopt;
}

}  // namespace tessarune
