// Four-character codes naming the types of message fields.
#ifndef KIT_TYPE_CONSTANTS_H
#define KIT_TYPE_CONSTANTS_H

// Four-character codes, written as numbers so that a client's build needs
// no -Wno-multichar; each value is the code's characters, first one highest.
enum {
    B_ANY_TYPE = 0x414e5954,       // 'ANYT'
    B_BOOL_TYPE = 0x424f4f4c,      // 'BOOL'
    B_CHAR_TYPE = 0x43484152,      // 'CHAR'
    B_DOUBLE_TYPE = 0x44424c45,    // 'DBLE'
    B_FLOAT_TYPE = 0x464c4f54,     // 'FLOT'
    B_INT8_TYPE = 0x42595445,      // 'BYTE'
    B_INT16_TYPE = 0x53485254,     // 'SHRT'
    B_INT32_TYPE = 0x4c4f4e47,     // 'LONG'
    B_INT64_TYPE = 0x4c4c4e47,     // 'LLNG'
    B_UINT8_TYPE = 0x55425954,     // 'UBYT'
    B_UINT16_TYPE = 0x55534854,    // 'USHT'
    B_UINT32_TYPE = 0x554c4e47,    // 'ULNG'
    B_UINT64_TYPE = 0x554c4c47,    // 'ULLG'
    B_MESSAGE_TYPE = 0x4d534747,   // 'MSGG'
    B_POINT_TYPE = 0x42504e54,     // 'BPNT'
    B_POINTER_TYPE = 0x504e5452,   // 'PNTR'
    B_RAW_TYPE = 0x52415754,       // 'RAWT'
    B_RECT_TYPE = 0x52454354,      // 'RECT'
    B_RGB_COLOR_TYPE = 0x52474243, // 'RGBC'
    B_STRING_TYPE = 0x43535452,    // 'CSTR'
};

#endif
