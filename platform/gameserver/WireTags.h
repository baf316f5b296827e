#pragma once

// Value tags of the wire format, shared by the encoder and the decoder.

#include <cstdint>

namespace gs::wire {

enum Tag : uint8_t {
    kTagNull = 0x00,
    kTagFalse = 0x01,
    kTagTrue = 0x02,
    kTagByte = 0x10,
    kTagShort = 0x11,
    kTagInt = 0x12,
    kTagLong = 0x13,
    kTagFloat = 0x18,
    kTagDouble = 0x19,
    kTagUtfString = 0x20,
    kTagObject = 0x30,
    kTagBoolArray = 0x81,
    kTagByteArray = 0x90,
    kTagShortArray = 0x91,
    kTagIntArray = 0x92,
    kTagLongArray = 0x93,
    kTagFloatArray = 0x98,
    kTagDoubleArray = 0x99,
    kTagUtfStringArray = 0xA0,
    kTagObjectArray = 0xB0,
};

}  // namespace gs::wire
