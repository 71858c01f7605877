// A text-animation library that lacks one export, for the binding's load checks.
// The binding only resolves these names; it never calls them.
#define STUB_EXPORT extern "C" __attribute__((visibility("default"))) void

STUB_EXPORT add() {}
STUB_EXPORT erase() {}
STUB_EXPORT readFromString() {}
STUB_EXPORT writeToString() {}
STUB_EXPORT readFromFile() {}
STUB_EXPORT writeToFile() {}
STUB_EXPORT setSymbolUpdate() {}
STUB_EXPORT setSymbolMinValue() {}
STUB_EXPORT getSymbolMinValue() {}
STUB_EXPORT setSymbolMaxValue() {}
STUB_EXPORT getSymbolMaxValue() {}
STUB_EXPORT generateSymbolValuesAll() {}
STUB_EXPORT generateSymbolValues() {}
STUB_EXPORT generateSymbolValuesName() {}
STUB_EXPORT setSymbolValues() {}
STUB_EXPORT getSymbolValues() {}
STUB_EXPORT addSymbolKeyFrame() {}
STUB_EXPORT deleteSymbolKeyFrame() {}
STUB_EXPORT getSymbolKeyFrameSize() {}
STUB_EXPORT setSymbolInterpolation() {}
STUB_EXPORT getSymbolInterpolation() {}
STUB_EXPORT set() {}
STUB_EXPORT getAllocatedSize() {}
STUB_EXPORT update() {}
