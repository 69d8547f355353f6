/*
 * Changes the values held in a cursor in place; scaling touches the right value only for stereo,
 * while clearing zeroes both whatever the layout.
 */
#include "effects/sample_scaling.h"

namespace tessarune {

void scaleChannels(SampleCursor& cursor, double factor) {
    const bool wide = isWide(cursor.layout);
    cursor.left = scaledValue(SampleCursor::wrapped(cursor.left, cursor.layout), factor, wide);
    if (isStereo(cursor.layout)) {
        cursor.right =
            scaledValue(SampleCursor::wrapped(cursor.right, cursor.layout), factor, wide);
    }
}

void clearChannels(SampleCursor& cursor) {
    cursor.left = 0;
    cursor.right = 0;
}

}  // namespace tessarune
