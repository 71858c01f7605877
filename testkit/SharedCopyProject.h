#pragma once
// The bytes of a project of one slide whose photos all name one stored file as their processed
// copy (their sources are gone), laid out as the container has it: the stored file, the XML text
// in UTF-16LE, the position of its count.

#include <cstdint>
#include <string>

namespace testkit {

inline std::string SharedCopyProject(int Photos, const std::string &Name,
                                     const std::string &Bytes) {
    std::string container;
    const auto put = [&](uint64_t value, int size) {
        for (int i = 0; i < size; ++i)
            container += char((value >> (8 * i)) & 0xFF);
    };
    const auto putUtf16 = [&](const std::string &ascii) {
        for (char c : ascii)
            container += std::string{c, '\0'};
    };
    put(Name.size(), 4);
    putUtf16(Name);
    put(Bytes.size(), 8);
    container += Bytes;
    const size_t xmlPos = container.size();
    std::string xml = "<?xml version=\"1.0\"?><MontaryPRO><Settings><SlideCount>1</SlideCount>"
                      "</Settings><Slide0><LayerCount>" +
                      std::to_string(Photos) + "</LayerCount>";
    for (int i = 0; i < Photos; ++i)
        xml += "<Layer" + std::to_string(i) +
               "><Class>TZelLayerImage</Class><Texture>*IMAGEDATA*</Texture><EffectsCropData>"
               "<FN>moved-away.png</FN><CFN>" +
               Name + "<BeginPos>0</BeginPos></CFN><CL>0.25</CL></EffectsCropData></Layer" +
               std::to_string(i) + ">";
    xml += "</Slide0></MontaryPRO>";
    put(xml.size(), 4);
    putUtf16(xml);
    put(xmlPos, 8);
    return container;
}

} // namespace testkit
