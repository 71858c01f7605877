/*
 * Decodes picture files and streams into bitmaps, and resizes, crops, saves, turns and captions
 * them. Each loader checks its arguments, then passes a small decode function to decodeInto, which
 * fills the target and turns exceptions into one of the texts in that loader's LoaderTexts. Size
 * limits for decoding come from decodeOptions, which reads the texture limit of the player's
 * render context. RotateImageFile works from the bytes of a file to a new file and touches no
 * bitmap of the caller. The lock in this code is taken by LoadIEBitmap alone.
 */
#include "layers/PictureRoutines.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <mutex>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIODevice>
#include <QPainter>

#include "core/AppLog.h"
#include "core/ZelUtils.h"
#include "engine/base/Numbers.h"
#include "engine/base/RenderContextIds.h"
#include "engine/texturecache/TextureContainerGroup.h"
#include "platform/imaging/Imaging.h"

namespace imaging = platform::imaging;

namespace {

void logInfo(const std::string &text) { AppLog().LogI(text); }

// Gives the last dot and what follows in lower case: "Photo.JPG" gives ".jpg", and a name without
// a dot gives an empty text, which matches none of the extensions compared here.
std::string lowerExtension(const std::string &fileName) {
    const std::filesystem::path path(fileName);
    std::string ext = path.extension().string();
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes of a non-ASCII name can be where char is signed.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// The texture side assumed before a render context has said what it takes.
constexpr int kUnknownTextureLimit = 8192;

imaging::DecodeOptions decodeOptions(const std::string &fileName, int maxWidth, int maxHeight) {
    imaging::DecodeOptions options;
    // The wanted size counts only as a pair: 800 x 0 sets neither side, and the picture is then
    // bounded by maxSide alone.
    if (maxWidth > 0 && maxHeight > 0) {
        options.wantWidth = maxWidth;
        options.wantHeight = maxHeight;
    }
    options.forceJpeg = lowerExtension(fileName) == ".mask";
    // A picture is never decoded larger than a texture can hold: a few hundred bytes of JPEG
    // may claim 32768 x 8192 pixels.
    const uint32_t limit = TextureContainerGroups[kPlayerContext].GetMaxTextureSize();
    // A context limit of 4096 stays 4096, 32768 is cut to 16384, and 0 means not known yet and
    // gives 8192. The minimum is taken before the cast, so a huge unsigned limit cannot become a
    // negative int.
    options.maxSide = limit > 0 ? int(std::min<uint32_t>(limit, 16384)) : kUnknownTextureLimit;
    return options;
}

// The texts a loader gives back; they differ between the loaders. Without texts of their own,
// damaged and too large pictures and other failures are told by the prefix and the reader's words.
struct LoaderTexts {
    const char *nilBitmap;
    const char *notFound;
    const char *invalid;
    // Put before the exception's own words when other is null.
    const char *exceptionPrefix;
    // The texts from here on may stay null; decodeInto tests them before use and otherwise falls
    // through to the general result.
    const char *corrupt = nullptr;
    const char *tooLarge = nullptr;
    const char *other = nullptr;
};

constexpr LoaderTexts pictureTexts = {"Bitmap32 for LoadPictureToBitmap32 is nil", "File not found",
                                      "Invalid image format", "LoadPictureToBitmap32: "};
// Every optional text is set here, so the reader's own words go to the log and never into the
// result.
constexpr LoaderTexts userTexts = {"Картинка не задана.",
                                   "Файл не найден или не читается.",
                                   "Это не картинка или её формат не поддерживается.",
                                   "",
                                   "Данные картинки повреждены и не читаются.",
                                   "Картинка слишком велика: для неё не хватает памяти.",
                                   "Картинку не удалось прочитать."};
constexpr LoaderTexts thumbnailTexts = {
    "Bitmap32 for LoadPictureToBitmap32 is nil", "File not found for LoadPictureToBitmap32",
    "Invalid image format for LoadPictureToBitmap32", "LoadPictureToBitmap32: "};

// Runs a decode into bitmap: the bitmap is emptied first and ends in blend mode either way.
template <typename Decode>
std::string decodeInto(TBitmap32 &bitmap, const std::string &name, const LoaderTexts &texts,
                       Decode decode) {
    // Emptying comes before the decode so that a failed load cannot leave the previous picture
    // looking like the new one.
    bitmap.SetSize(0, 0);
    bitmap.DrawMode = dmBlend;
    try {
        TBitmap32 decoded = decode();
        // An empty result counts as a format failure even though nothing was thrown; no log line
        // is written for it.
        if (decoded.Empty())
            return texts.invalid;
        // The target's settings are set aside across the move assignment and put back, so the
        // MasterAlpha and Resampler a caller chose survive the load.
        const TDrawMode mode = bitmap.DrawMode;
        const int masterAlpha = bitmap.MasterAlpha;
        const TResampler resampler = bitmap.Resampler;
        bitmap = std::move(decoded);
        bitmap.DrawMode = mode;
        bitmap.MasterAlpha = masterAlpha;
        bitmap.Resampler = resampler;
        return {};
    } catch (const imaging::ImageError &e) {
        logInfo(std::string("Picture not loaded: ") + e.what());
        // Each loader has texts for these first two kinds. The next two are used only where the
        // loader supplies them: a Corrupt picture gives userTexts.corrupt to LoadPictureForUser,
        // but "LoadPictureToBitmap32: " plus the reader's words to LoadPictureToBitmap32.
        if (e.kind() == imaging::ImageError::UnknownFormat)
            return texts.invalid;
        if (e.kind() == imaging::ImageError::NotFound)
            return texts.notFound;
        if (e.kind() == imaging::ImageError::Corrupt && texts.corrupt)
            return texts.corrupt;
        if (e.kind() == imaging::ImageError::TooLarge && texts.tooLarge)
            return texts.tooLarge;
        return texts.other ? texts.other : texts.exceptionPrefix + std::string(e.what());
    } catch (const std::exception &e) {
        // Exceptions other than ImageError, such as std::bad_alloc or the stream loader's seek
        // failure, have no kind to choose by and go straight to the general text. The log line
        // gets the name because such messages need not contain it.
        logInfo(std::string("Picture not loaded: ") + name + ": " + e.what());
        return texts.other ? texts.other : texts.exceptionPrefix + std::string(e.what());
    }
}

// Held by LoadIEBitmap for its whole call, decode included, so thumbnails are made one at a time;
// the other loaders do not wait for it.
std::mutex sharedReaderLock;

} // namespace

namespace {

// The shared body of the two file loaders, which differ only in their texts. The early returns
// come before decodeInto, so a missing file leaves the bitmap as it was, while a failed decode
// leaves it empty.
std::string loadPicture(TBitmap32 *Bitmap32, const std::string &FileName, int MaxWidth,
                        int MaxHeight, const LoaderTexts &texts) {
    if (!Bitmap32)
        return texts.nilBitmap;
    if (!FileExists(FileName))
        return texts.notFound;
    // Capturing by reference is sound because decodeInto runs the lambda before it returns. A file
    // that vanishes after the check above surfaces as an exception in there.
    return decodeInto(*Bitmap32, FileName, texts, [&] {
        return imaging::decodeFile(FileName, decodeOptions(FileName, MaxWidth, MaxHeight)).bitmap;
    });
}

} // namespace

std::string LoadPictureToBitmap32(TBitmap32 *Bitmap32, const std::string &FileName, int MaxWidth,
                                  int MaxHeight) {
    return loadPicture(Bitmap32, FileName, MaxWidth, MaxHeight, pictureTexts);
}

std::string LoadPictureForUser(TBitmap32 *Bitmap32, const std::string &FileName, int MaxWidth,
                               int MaxHeight) {
    return loadPicture(Bitmap32, FileName, MaxWidth, MaxHeight, userTexts);
}

std::string LoadPictureToBitmap32FromStream(TBitmap32 *Bitmap32, QIODevice *Stream, int MaxWidth,
                                            int MaxHeight) {
    if (!Bitmap32)
        return pictureTexts.nilBitmap;
    // A null stream and one without bytes both count as a file that was not found, and the bitmap
    // keeps its content.
    if (!Stream || Stream->size() == 0)
        return pictureTexts.notFound;
    return decodeInto(*Bitmap32, "stream", pictureTexts, [&] {
        // Thrown inside the lambda on purpose: decodeInto catches it and makes it a result text,
        // so callers see no exception.
        if (!Stream->seek(0))
            throw std::runtime_error("The stream cannot be read from its start");
        const QByteArray bytes = Stream->readAll();
        // The span only points into bytes, so bytes has to live until decodeMemory has returned.
        const std::span<const uint8_t> data(reinterpret_cast<const uint8_t *>(bytes.constData()),
                                            static_cast<size_t>(bytes.size()));
        return imaging::decodeMemory(data, {}, decodeOptions({}, MaxWidth, MaxHeight)).bitmap;
    });
}

std::string LoadIEBitmap(TBitmap32 *IEBitmap, const std::string &FileName, bool GetThumbnail,
                         int MaxWidth, int MaxHeight) {
    const std::lock_guard lock(sharedReaderLock);
    if (!IEBitmap)
        return thumbnailTexts.nilBitmap;
    if (!FileExists(FileName))
        return thumbnailTexts.notFound;
    return decodeInto(*IEBitmap, FileName, thumbnailTexts, [&] {
        // The file is read once; the thumbnail, its orientation and the full decode all use these
        // same bytes.
        const std::vector<uint8_t> bytes = imaging::readWholeFile(FileName);
        const imaging::DecodeOptions options = decodeOptions(FileName, MaxWidth, MaxHeight);
        if (GetThumbnail) {
            const std::vector<uint8_t> thumbnail = imaging::readExifThumbnail(bytes);
            if (!thumbnail.empty()) {
                // Only ImageError is swallowed here, and control then goes on to the full decode.
                // Other exceptions leave the lambda and end in decodeInto.
                try {
                    // The thumbnail is decoded without options, so MaxWidth and MaxHeight do not
                    // act on it and the result may be smaller or larger than asked.
                    TBitmap32 small = imaging::decodeMemory(thumbnail, FileName).bitmap;
                    // The orientation is read from the whole file's bytes, not from the
                    // thumbnail's, and applied by hand so that the thumbnail stands the same way
                    // up as the picture.
                    imaging::applyOrientation(small, imaging::readExifOrientation(bytes));
                    return small;
                } catch (const imaging::ImageError &) {
                    // a damaged thumbnail: the picture itself may still be fine
                }
            }
        }
        return imaging::decodeMemory(bytes, FileName, options).bitmap;
    });
}

bool ResizeBitmap32(TBitmap32 *Bitmap, int Width, int Height, bool KeepProportions) {
    if (!Bitmap)
        return false;
    // Compared with the size as asked, before proportions are considered; an equal size needs no
    // resampling.
    if (Bitmap->Width() == Width && Bitmap->Height() == Height)
        return true;
    if (KeepProportions) {
        // From here the asked size is only a frame: a 4000 x 3000 bitmap in 800 x 800 becomes 800
        // x 600.
        const TRect32 fit = GetFitRect({0, 0, Width, Height}, Bitmap->Width(), Bitmap->Height());
        Width = fit.Width();
        Height = fit.Height();
    }
    // The new bitmap is built completely before it is assigned, so when Resampled throws, the old
    // one is still whole.
    try {
        *Bitmap = Bitmap->Resampled(Width, Height, rsLinear);
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

// The part is made in a separate bitmap and moved in at the end; an exception from SetSize
// therefore leaves the original unchanged.
void CropBitmap32(TBitmap32 *Bitmap, const TFloatRect &Rect) {
    if (!Bitmap)
        return;
    const double w = Bitmap->Width(), h = Bitmap->Height();
    // Bounds are rounded, not the size, so crops sharing a fraction meet without gap or overlap.
    // With a width of 1000, 0.25 to 0.75 gives columns 250 up to 750, 500 in all.
    const TRect32 source{Round(w * Rect.Left), Round(h * Rect.Top), Round(w * Rect.Right),
                         Round(h * Rect.Bottom)};
    // Fractions from a document may lie far outside 0..1: sizes in 64 bits, and a part too
    // large to make throws from SetSize.
    auto extent = [](int from, int to) {
        // From -2000000000 to 2000000000 is 4000000000, too much for an int, and is cut to
        // INT32_MAX. Swapped bounds give a negative difference and become 0.
        return static_cast<int>(std::clamp<int64_t>(int64_t{to} - from, 0, INT32_MAX));
    };
    // Parts of the rectangle outside the picture come out transparent.
    TBitmap32 part;
    int width = extent(source.Left, source.Right), height = extent(source.Top, source.Bottom);
    if (width == 0 || height == 0)
        width = height = 0;
    part.SetSize(width, height);
    // Without a shared pixel nothing is drawn and the part stays as SetSize made it.
    const bool overlaps = source.Left < Bitmap->Width() && source.Right > 0 &&
                          source.Top < Bitmap->Height() && source.Bottom > 0;
    if (!part.Empty() && overlaps) {
        // Opaque mode is set on a copy so that pixels go over with their alpha instead of being
        // blended. A Left of 250 draws at x = -250, which puts column 250 at 0; a Left of -100
        // leaves 100 transparent columns first.
        TBitmap32 copy = *Bitmap;
        copy.DrawMode = dmOpaque;
        copy.DrawTo(part, -source.Left, -source.Top);
    }
    part.DrawMode = Bitmap->DrawMode;
    part.MasterAlpha = Bitmap->MasterAlpha;
    part.Resampler = Bitmap->Resampler;
    *Bitmap = std::move(part);
}

bool SaveBitmap32ToFile(const TBitmap32 *Bitmap, const std::string &FileName, int Dpi) {
    if (!Bitmap)
        return false;
    try {
        imaging::saveFile(*Bitmap, FileName, Dpi);
        return true;
    } catch (const std::exception &e) {
        logInfo(std::string("Picture not saved: ") + e.what());
        return false;
    }
}

// The PNG is built in memory first, so a failed encode has written nothing to the stream.
bool SaveBitmap32ToPngStream(const TBitmap32 *Bitmap, QIODevice *Stream) {
    if (!Bitmap || !Stream)
        return false;
    if (Bitmap->Empty())
        return true;
    try {
        const std::vector<uint8_t> png = imaging::encodePng(*Bitmap);
        const auto size = static_cast<qint64>(png.size());
        // QIODevice::write may take fewer bytes or return -1; only a complete write counts as
        // success.
        return Stream->write(reinterpret_cast<const char *>(png.data()), size) == size;
    } catch (const std::exception &) {
        return false;
    }
}

// Judged by the name alone; the file is not opened and need not exist.
bool IsJpegFile(const std::string &FileName) {
    const std::string ext = lowerExtension(FileName);
    return ext == ".jpeg" || ext == ".jpg";
}

// The extension is tested first so that other files are never opened. A file that cannot be probed
// counts as not animated.
bool IsAnimatedGif(const std::string &FileName) {
    if (lowerExtension(FileName) != ".gif")
        return false;
    try {
        return imaging::probeFile(FileName).frameCount > 1;
    } catch (const std::exception &) {
        return false;
    }
}

namespace {

// Used for formats turned through decoded pixels. A code not in the table throws, which
// RotateImageFile reports before anything is written.
void turnBitmap(TBitmap32 &bitmap, uint8_t turn) {
    struct Turn {
        uint8_t code;
        void (TBitmap32::*apply)();
    };
    static constexpr Turn turns[] = {
        {6, &TBitmap32::Rotate90}, {7, &TBitmap32::Rotate180}, {8, &TBitmap32::Rotate270}};
    for (const Turn &t : turns)
        if (t.code == turn) {
            (bitmap.*t.apply)();
            return;
        }
    throw std::invalid_argument("Unknown turn code " + std::to_string(turn));
}

} // namespace

std::string RotateImageFile(const std::string &FileName, uint8_t Turn) {
    try {
        if (!FileExists(FileName))
            throw std::runtime_error("File not found (" + FileName + ")");
        // All the work is done on bytes in memory; the file itself is touched only by the final
        // write.
        const std::vector<uint8_t> bytes = imaging::readWholeFile(FileName);
        std::vector<uint8_t> turned;
        if (IsJpegFile(FileName)) {
            turned = imaging::transformJpeg(bytes, Turn, FileName);
        } else if (imaging::detectFormat(bytes, FileName) == imaging::ImageFormat::Png) {
            turned = imaging::turnPng(bytes, Turn, FileName);
        } else {
            imaging::DecodeOptions asStored;
            // The pixels must come as stored: with the EXIF turn applied as well, the picture
            // would turn by more than was asked.
            asStored.applyExifOrientation = false;
            TBitmap32 bitmap = imaging::decodeMemory(bytes, FileName, asStored).bitmap;
            turnBitmap(bitmap, Turn);
            turned = imaging::encodeByExtension(bitmap, FileName);
        }
        // The turned copy goes to a temporary name and is renamed over the original.
        imaging::writeFileAtomically(FileName, turned);
        return {};
    } catch (const std::exception &e) {
        logInfo(std::string("Picture not turned: ") + e.what());
        return std::string("Error write file\r\n") + e.what();
    }
}

void DrawPreviewCaption(TBitmap32 *Bitmap, const std::string &Text) {
    // Both sides have to be 32 or less for a picture to be skipped; 32 x 200 still gets its
    // caption.
    if (!Bitmap || Text.empty() || (Bitmap->Width() <= 32 && Bitmap->Height() <= 32))
        return;
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return; // fonts exist only inside a GUI application
    // At 400 x 300 the box runs from (16, 192) to (383, 251), 368 x 60 pixels, with a font of 15
    // pixels. QRect includes both corner points, hence the -1.
    const double w = Bitmap->Width(), h = Bitmap->Height();
    // Inside the band of a 4:3 placeholder that a 16:9 slide filled with it still shows (12.5 %
    // to 87.5 % of its height): the caption is never cut at the foot of the frame.
    const QRect box(QPoint(Round(w * 0.04), Round(h * 0.64)),
                    QPoint(Round(w * 0.96) - 1, Round(h * 0.84) - 1));
    // The painter draws through this view into the bitmap's pixels, so nothing is copied back
    // afterwards.
    QImage view = Bitmap->View();
    QPainter painter(&view);
    QFont font("Tahoma");
    // QFont needs a size above 0, and a wide strip 8 pixels high would round to 0.
    font.setPixelSize(std::max(1, Round(h * 0.05)));
    painter.setFont(font);
    painter.setPen(QColor(90, 90, 90));
    const QString text = QString::fromStdString(Text);
    const int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap;
    // Measured with the flags used for drawing. The width is tested too, because a long word
    // without a break can stick out of the box even when wrapped.
    const QRect needed = painter.fontMetrics().boundingRect(box, flags, text);
    if (needed.height() <= box.height() && needed.width() <= box.width()) {
        painter.drawText(box, flags, text);
        return;
    }
    // What does not fit (long paths mostly) keeps its start and end around an ellipsis.
    const QString elided = painter.fontMetrics().elidedText(text, Qt::ElideMiddle, box.width());
    // Drawn without word wrap, since the text was shortened to fit one line.
    painter.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter, elided);
}
