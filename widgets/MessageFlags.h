#pragma once
// What a message box shows: one button set (low four bits) and one icon (next four bits), numbered
// as the platform the program was first written for numbered them, combined with |.

enum class TMsgFlags : unsigned {
    Ok = 0x00,
    OkCancel = 0x01,
    AbortRetryIgnore = 0x02,
    YesNoCancel = 0x03,
    YesNo = 0x04,
    RetryCancel = 0x05,
    IconError = 0x10,
    IconQuestion = 0x20,
    IconWarning = 0x30,
    IconInformation = 0x40,
    // The questions the windows ask most.
    YesNoQuestion = YesNo | IconQuestion,
    YesNoCancelQuestion = YesNoCancel | IconQuestion,
};

constexpr TMsgFlags operator|(TMsgFlags a, TMsgFlags b) {
    return TMsgFlags(unsigned(a) | unsigned(b));
}
// The icon part (0x00..0xF0) and the button-set part (0..15) of the flags.
constexpr unsigned MsgIconBits(TMsgFlags flags) { return unsigned(flags) & 0xF0u; }
constexpr unsigned MsgButtonSet(TMsgFlags flags) { return unsigned(flags) & 0x0Fu; }
