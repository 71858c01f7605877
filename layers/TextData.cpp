/*
 * Turns a text layer's settings into a key string and back, and renders text into bitmaps.
 * TTextData saves its fields as escaped XML, and LoadFromString undoes the same two levels of
 * escaping. Sizes come from measure, which adds the margin, and from fitIntoTexture, which changes
 * the font height until the text fits; CreateBitmap and the two size queries all leave the object
 * at the new height. The free functions at the end draw the separate mask key, white on black, and
 * share no state with the class.
 */
#include "layers/TextData.h"

#include "core/ProjectFile.h"
#include "engine/base/Numbers.h"
#include "layers/PictureRoutines.h"
#include "platform/fonts/Fonts.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

constexpr float TextureLimit = 2048;
// Enough half-pixel steps to take the largest height down to nothing.
constexpr int MaxFitSteps = 2 * 3000 + 10;

std::string utf8Prefix(const std::string &text, size_t count) { return text.substr(0, count); }

} // namespace

std::string TTextData::SaveToString() const {
    TProjectFile file;
    TElementDocXML *root = file.AddElementXML("TEXTDATA", nullptr);
    // Free texts are protected one by one before the whole document is escaped at the end.
    // LoadFromString works in the opposite order, so a new string field needs ProtectKeyEscapes
    // here and RestoreKeyEscapes there.
    file.WriteString(root, "Text", ProtectKeyEscapes(Text()));
    file.WriteString(root, "FontName", ProtectKeyEscapes(FontName()));
    file.WriteDouble(root, "FontH", FontHeight());
    file.WriteInteger(root, "FontStyle", FontStyle());
    file.WriteInteger(root, "CoreHAlign", CoreHAlign());
    file.WriteInteger(root, "CoreVAlign", CoreVAlign());
    file.WriteBoolean(root, "ShadowEnable", ShadowEnable());
    file.WriteInteger(root, "FillMode", FillMode());
    file.WriteInteger(root, "FillSolid", FillSolid());
    file.WriteInteger(root, "FillGradientColor1", FillGradient().Color1());
    file.WriteInteger(root, "FillGradientColor2", FillGradient().Color2());
    file.WriteInteger(root, "FillGradientStyle", FillGradient().Style());
    file.WriteString(root, "FillTextureName", ProtectKeyEscapes(FillTextureName()));
    file.WriteBoolean(root, "ContureEnable", ContureEnable());
    file.WriteDouble(root, "ContureLength", ContureLength());
    file.WriteInteger(root, "ContureColor", ContureColor());
    file.WriteDouble(root, "CoreAngle", CoreAngle());
    return EscapeKeyXML(file.SimploXML().AsString());
}

// The checks come before the first setter, so a string that is too short, has no XML header, does
// not parse or has no root returns false and leaves the object as it was. After that a missing tag
// takes the fallback given with it; for FontH and FillGradientStyle this is the object's present
// value.
bool TTextData::LoadFromString(const std::string &XMLData) {
    std::string xml = UnescapeTextKeyXML(XMLData);
    if (xml.size() <= 10 || utf8Prefix(xml, 5) != "<?xml")
        return false;
    TProjectFile file;
    if (!file.SimploXML().LoadFromString(xml))
        return false;
    TElementDocXML *root = file.GetRoot();
    if (root == nullptr)
        return false;
    auto integer = [&](const char *tag, int64_t fallback) {
        return file.ReadInteger(root, tag, fallback);
    };
    auto colour = [&](const char *tag, TColor32 fallback) {
        return static_cast<TColor32>(integer(tag, fallback));
    };
    SetText(RestoreKeyEscapes(file.ReadString(root, "Text", "")));
    SetFontName(RestoreKeyEscapes(file.ReadString(root, "FontName", "Arial")));
    SetFontHeight(float(file.ReadDouble(root, "FontH", FontHeight())));
    SetFontStyle(static_cast<TFontStyles>(integer("FontStyle", 0) & 0x0F));
    // A stored alignment outside 0 to 2 moves to the nearest end, so 7 becomes 2; a missing one
    // becomes 1.
    SetCoreHAlign(
        static_cast<TGR32_TextHAlign>(std::clamp<int64_t>(integer("CoreHAlign", 1), 0, 2)));
    SetCoreVAlign(
        static_cast<TGR32_TextVAlign>(std::clamp<int64_t>(integer("CoreVAlign", 1), 0, 2)));
    SetShadowEnable(file.ReadBoolean(root, "ShadowEnable", false));
    SetFillMode(static_cast<TGR32_TextFillMode>(integer("FillMode", 0)));
    SetFillSolid(colour("FillSolid", 0xFF000000));
    FillGradient().SetColor1(colour("FillGradientColor1", 0xFFFFFFFF));
    FillGradient().SetColor2(colour("FillGradientColor2", 0xFF7F7F7F));
    FillGradient().SetStyle(
        static_cast<TGR32_GradientStyle>(integer("FillGradientStyle", FillGradient().Style())));
    SetFillTextureName(RestoreKeyEscapes(file.ReadString(root, "FillTextureName", "")));
    SetContureEnable(file.ReadBoolean(root, "ContureEnable", false));
    SetContureLength(float(file.ReadDouble(root, "ContureLength", 1)));
    SetContureColor(colour("ContureColor", 0xFF000000));
    SetCoreAngle(float(file.ReadDouble(root, "CoreAngle", 0)));
    return true;
}

TTextData::Measure TTextData::measure() const {
    Measure m;
    float space;
    CallSize(m.W, m.H, space, true);
    FullSize(m.FW, m.FH, true);
    // The margin follows the spacing that CallSize reports; below one pixel it becomes 5% of the
    // full width. With FW 1000 and no spacing it is 50, and both full sizes grow by 50, half of it
    // for each side.
    m.Margin = space * 1.6f;
    if (m.Margin < 1)
        m.Margin = m.FW * 0.05f;
    m.FW += m.Margin;
    m.FH += m.Margin;
    return m;
}

// Starts from height 96 whatever the height was before. When no enlarging is wanted it counts as
// already done, so the loop only shrinks.
TTextData::Measure TTextData::fitIntoTexture(bool enlargeInVideoMode) {
    SetFontHeight(96);
    Measure m;
    bool enlarged = !enlargeInVideoMode;
    for (int round = 0; round < MaxFitSteps; ++round) {
        if (round > 0)
            SetFontHeight(FontHeight() - 0.5f);
        m = measure();
        // Applies when both sides could grow by more than a fifth, that is, below about 1706
        // pixels. For FW 1024 and FH 256 the ratios are 2 and 8, and the height becomes 96 * 2 *
        // 0.9 = 172.8. The new size is measured again and has to pass the same test below. The
        // checks of W and H keep an empty text from being enlarged.
        if (!enlarged && TextureLimit / m.FW > 1.2f && TextureLimit / m.FH > 1.2f && m.W > 0 &&
            m.H > 0) {
            SetFontHeight(FontHeight() * std::min(TextureLimit / m.FW, TextureLimit / m.FH) * 0.9f);
            m = measure();
            enlarged = true;
        }
        // A text too long for any height stops at the smallest one instead of looping.
        if ((m.FW <= TextureLimit && m.FH <= TextureLimit) || FontHeight() <= 1)
            break;
    }
    return m;
}

std::unique_ptr<TKeyBitmap> TTextData::CreateBitmap(bool OnlySize, int, bool IsVideoMode) {
    Measure m = fitIntoTexture(IsVideoMode);
    auto result = std::make_unique<TKeyBitmap>();
    result->BitsPerPixel = 32;
    result->Bitmap.SetSize(Round(m.FW), Round(m.FH));
    if (OnlySize)
        return result;
    const float half = m.Margin / 2;
    Draw(result->Bitmap, {half, half, half + m.W, half + m.H});
    return result;
}

TPoint TTextData::GetTextSizeForFont96() {
    SetFontHeight(96);
    Measure m = measure();
    return {Round(m.FW), Round(m.FH)};
}

float TTextData::GetFontHeigthSize() {
    fitIntoTexture(false);
    return FontHeight();
}

void DrawTextMaskToBitmap32(TBitmap32 *bitmap, const std::string &key, int size) {
    if (bitmap == nullptr)
        return;
    if (key.empty()) {
        bitmap->SetSize(0, 0);
        return;
    }
    if (key[0] != '*') {
        LoadPictureToBitmap32(bitmap, key, size, size);
        return;
    }
    // This black square is what remains when the key has fewer than three parts.
    bitmap->SetSize(size, size);
    bitmap->Clear(0xFF000000);
    // Ten characters of prefix are skipped; text, font and flags follow.
    // *TEXTMASK*Hi||||Arial||||1001 gives a bold, letter-spaced Hi.
    std::string rest = key.size() > 10 ? key.substr(10) : std::string();
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        size_t next = rest.find("||||", start);
        // At the last part next is npos, and the huge count this gives makes substr take the rest.
        parts.push_back(rest.substr(start, next - start));
        if (next == std::string::npos)
            break;
        start = next + 4;
    }
    if (parts.size() < 3)
        return;
    std::string text = parts[0];
    const std::string &flags = parts[2];
    auto flag = [&](size_t i) { return flags.size() >= 4 && flags[i] == '1'; };
    if (flag(3)) {
        std::string spaced;
        for (size_t i = 0; i < text.size(); ++i) {
            spaced += text[i];
            // Blanks go between characters, not inside a multi-byte one.
            bool endOfCharacter = i + 1 == text.size() || (text[i + 1] & 0xC0) != 0x80;
            if (endOfCharacter && i + 1 < text.size())
                spaced += ' ';
        }
        text = spaced;
    }
    QString qtext = QString::fromStdString(text);
    QFont font(QString::fromStdString(ResolveFontFamily(parts[1])));
    font.setBold(flag(0));
    font.setItalic(flag(1));
    font.setUnderline(flag(2));
    font.setStyleStrategy(QFont::NoAntialias);
    // Point sizes as a 96 dpi screen shows them.
    auto measureAt = [&](int points) {
        font.setPixelSize(std::max(1, points * 96 / 72));
        QFontMetrics metrics(font);
        return QSize(metrics.horizontalAdvance(qtext), metrics.height());
    };
    // A first guess from the length: size 256 and four letters give 256 / 8 = 32. The added 4 also
    // keeps an empty text from dividing by zero.
    int points = size / int(qtext.size() + 4);
    // The growth ends at the size limit, also for an empty text that never gets wider.
    for (int step = 0; step < size; ++step) {
        QSize measured = measureAt(points + 2);
        if (measured.width() >= size || measured.height() >= size)
            break;
        points += 2;
    }
    // measureAt also changes font, and the loop may have left it at a size that was refused, so
    // this call has to come before the painter takes the font.
    QSize measured = measureAt(std::max(points, 1));
    bitmap->SetSize(measured.width(), measured.height());
    bitmap->Clear(0xFF000000);
    // An empty text has no width and ends here; CreateTextMaskBitmap then answers nullptr.
    if (bitmap->Empty())
        return;
    // The view has to outlive the painter, so it is declared first.
    QImage view = bitmap->View();
    QPainter painter(&view);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255));
    painter.drawText(QRect(0, 0, measured.width(), measured.height()), Qt::AlignLeft | Qt::AlignTop,
                     qtext);
}

std::unique_ptr<TBitmap32> CreateTextMaskBitmap(const std::string &key, int size) {
    try {
        auto bitmap = std::make_unique<TBitmap32>();
        DrawTextMaskToBitmap32(bitmap.get(), key, size);
        if (bitmap->Width() > 0 && bitmap->Height() > 0)
            return bitmap;
    } catch (const std::exception &) {
        // A key that cannot be drawn gives no picture.
    }
    return nullptr;
}
