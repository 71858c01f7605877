// Writes the shipped output preset database: "Presets.dat" with its icon sheets and the icons of
// the additional groups into <folder>/Presets/, and the HD device's picture into
// <folder>/Resources/MP4HD.png. Devices are named by class; every icon is drawn here.
// Usage: make_presets <resources folder>

#include "platform/imaging/Imaging.h"
#include "videomaker/Codecs.h"
#include "videomaker/PresetDatabase.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <filesystem>
#include <iostream>

namespace {

enum class Look { Film, Phone, Tablet, TV, Console, Handheld, Player, Globe, Computer };

struct PresetRow {
    const char *Ext;
    const char *Video; // the codec's display name in that container
    const char *Size;
    const char *Rate;
    int VideoBitrate;
    const char *Audio; // encoder name
    int Channels;      // 1 or 2
    int SampleRate;
    int AudioBitrate;
    bool Original = false; // the show's size and an automatic bitrate
};

struct DeviceRow {
    const char *FullName;
    const char *ShortName;
    Look Kind;
    const char *Label;
    std::vector<PresetRow> Presets; // the first is the default
};

struct GroupRow {
    int Section;
    const char *Name;
    Look Kind;
    std::vector<DeviceRow> Devices;
};

const PresetRow kMp4(const char *size, int kbit, const char *rate = "25") {
    return {"mp4", "H.264", size, rate, kbit * 1000, "libfaac", 2, 44100, 128000};
}

// Section 0 formats, 1 devices, 2 web sites. Layout the pages rely on: the computer video group
// is the second of section 0 with "AVI" at position 5; the TV sets are the third group of
// section 1.
std::vector<GroupRow> Table() {
    return {
        {0,
         "Популярные форматы",
         Look::Film,
         {{"MP4 (H.264)",
           "MP4",
           Look::Film,
           "MP4",
           {kMp4("1280x720", 4000), kMp4("640x360", 1200)}},
          {"MKV (H.264)",
           "MKV",
           Look::Film,
           "MKV",
           {{"mkv", "H.264", "1280x720", "25", 4000000, "libfaac", 2, 48000, 192000}}},
          {"AVI (MPEG-4)",
           "AVI",
           Look::Film,
           "AVI",
           {{"avi", "XviD", "720x400", "25", 2000000, "libmp3lame", 2, 44100, 192000}}},
          {"MOV (H.264)",
           "MOV",
           Look::Film,
           "MOV",
           {{"mov", "H.264", "1280x720", "25", 4000000, "libfaac", 2, 48000, 192000}}},
          {"MPEG-2",
           "MPEG-2",
           Look::Film,
           "MPG",
           {{"mpg", "MPEG2 PAL", "720x576", "25", 6000000, "mp2", 2, 48000, 224000}}},
          {"WMV",
           "WMV",
           Look::Film,
           "WMV",
           {{"wmv", "WMV8", "640x480", "25", 1500000, "wmav2", 2, 44100, 128000}}}}},
        {0,
         "Видео для компьютера",
         Look::Computer,
         {{"MP4", "MP4", Look::Computer, "MP4", {kMp4("1280x720", 4000, "30")}},
          {"MKV",
           "MKV",
           Look::Computer,
           "MKV",
           {{"mkv", "MPEG4", "1024x576", "25", 3000000, "ac3", 2, 48000, 192000}}},
          {"MOV",
           "MOV",
           Look::Computer,
           "MOV",
           {{"mov", "MJPEG", "640x360", "25", 8000000, "libfaac", 2, 44100, 128000}}},
          {"WMV",
           "WMV",
           Look::Computer,
           "WMV",
           {{"wmv", "WMV7", "640x480", "25", 1500000, "wmav1", 2, 44100, 128000}}},
          {"MPEG-1",
           "MPEG-1",
           Look::Computer,
           "MPG",
           {{"mpg", "MPEG1 PAL", "352x288", "25", 1150000, "mp2", 2, 44100, 224000}}},
          {"AVI",
           "AVI",
           Look::Computer,
           "AVI",
           {{"avi", "XviD", "1280x720", "25", 4000000, "libmp3lame", 2, 44100, 192000},
            {"avi", "DivX", "720x400", "25", 2000000, "libmp3lame", 2, 44100, 192000},
            {"avi", "MJPEG", "640x360", "25", 8000000, "pcm_s16le", 2, 44100, 1411000}}},
          {"FLV",
           "FLV",
           Look::Computer,
           "FLV",
           {{"flv", "FLV", "640x360", "25", 1000000, "libmp3lame", 2, 44100, 128000}}}}},
        {0,
         "Видео высокой чёткости",
         Look::TV,
         {{"HD 720p (MP4)", "HD 720p", Look::TV, "720p", {kMp4("1280x720", 5000, "30")}},
          {"Full HD 1080p (MP4)", "Full HD", Look::TV, "1080p", {kMp4("1920x1080", 8000, "30")}},
          {"HD 720p (MKV)",
           "HD MKV",
           Look::TV,
           "MKV",
           {{"mkv", "H.264 HQ", "1280x720", "25", 5000000, "ac3", 2, 48000, 192000}}},
          {"HD (MPEG-TS)",
           "HD TS",
           Look::TV,
           "TS",
           {{"ts", "H.264", "1280x720", "25", 5000000, "ac3", 2, 48000, 192000}}}}},
        {0,
         "Мобильные форматы",
         Look::Phone,
         {{"3GP (H.263)",
           "3GP",
           Look::Phone,
           "3GP",
           {{"3gp", "H.263", "176x144", "15", 128000, "libopencore_amrnb", 1, 8000, 12200}}},
          {"3GP (H.264)",
           "3GP H.264",
           Look::Phone,
           "3GP",
           {{"3gp", "H.264", "320x240", "25", 384000, "libfaac", 2, 44100, 96000}}},
          {"3G2",
           "3G2",
           Look::Phone,
           "3G2",
           {{"3g2", "H.264", "320x240", "25", 384000, "libfaac", 2, 44100, 96000}}}}},
        {1,
         "Смартфоны",
         Look::Phone,
         {{"Смартфон с малым экраном (480x320)",
           "Малый экран",
           Look::Phone,
           "480",
           {kMp4("480x320", 800, "30")}},
          {"Смартфон с экраном HD (1280x720)",
           "HD экран",
           Look::Phone,
           "HD",
           {kMp4("1280x720", 3000, "30"), kMp4("854x480", 1500, "30")}},
          {"Смартфон с экраном Full HD (1920x1080)",
           "Full HD экран",
           Look::Phone,
           "FHD",
           {kMp4("1920x1080", 6000, "30"), kMp4("1280x720", 3000, "30")}},
          {"Кнопочный телефон (176x144)",
           "Кнопочный",
           Look::Phone,
           "3GP",
           {{"3gp", "H.263", "176x144", "15", 128000, "libopencore_amrnb", 1, 8000, 12200}}}}},
        {1,
         "Планшеты",
         Look::Tablet,
         {{"Планшет 7 дюймов (1024x600)",
           "Планшет 7\"",
           Look::Tablet,
           "7\"",
           {kMp4("1024x600", 2500, "30")}},
          {"Планшет 10 дюймов (1280x800)",
           "Планшет 10\"",
           Look::Tablet,
           "10\"",
           {kMp4("1280x800", 3500, "30")}},
          {"Планшет Full HD (1920x1200)",
           "Планшет FHD",
           Look::Tablet,
           "FHD",
           {kMp4("1920x1200", 7000, "30"), kMp4("1280x800", 3500, "30")}}}},
        {1,
         "Телевизоры",
         Look::TV,
         {{"Телевизор SD (720x576)",
           "ТВ SD",
           Look::TV,
           "SD",
           {{"avi", "XviD", "720x576", "25", 3000000, "libmp3lame", 2, 48000, 192000}}},
          {"Телевизор HD (1280x720)",
           "ТВ HD",
           Look::TV,
           "HD",
           {kMp4("1280x720", 5000),
            {"mkv", "H.264", "1280x720", "25", 5000000, "ac3", 2, 48000, 192000}}},
          {"Телевизор Full HD (1920x1080)",
           "ТВ Full HD",
           Look::TV,
           "FHD",
           {kMp4("1920x1080", 8000),
            {"avi", "XviD", "1920x1080", "25", 8000000, "libmp3lame", 2, 48000, 192000}}},
          {"Телевизор 4K (3840x2160)",
           "ТВ 4K",
           Look::TV,
           "4K",
           {kMp4("3840x2160", 20000), kMp4("1920x1080", 8000)}}}},
        {1,
         "Игровые приставки",
         Look::Console,
         {{"Игровая приставка HD", "Приставка HD", Look::Console, "HD", {kMp4("1280x720", 5000)}},
          {"Игровая приставка Full HD",
           "Приставка FHD",
           Look::Console,
           "FHD",
           {kMp4("1920x1080", 8000),
            {"avi", "DivX", "1280x720", "25", 5000000, "libmp3lame", 2, 48000, 192000}}},
          {"Портативная приставка (480x272)",
           "Портативная",
           Look::Handheld,
           "480",
           {kMp4("480x272", 768, "30")}}}},
        {1,
         "Медиаплееры",
         Look::Player,
         {{"Карманный плеер (320x240)",
           "Плеер 320",
           Look::Player,
           "320",
           {kMp4("320x240", 500),
            {"avi", "XviD", "320x240", "25", 500000, "libmp3lame", 2, 44100, 128000}}},
          {"Сетевой медиаплеер",
           "Медиаплеер",
           Look::Player,
           "HD",
           {{"mkv", "H.264", "1920x1080", "25", 8000000, "ac3", 2, 48000, 192000}}}}},
        {2,
         "Видеохостинги",
         Look::Globe,
         {{"Видеохостинг SD (640x360)", "Хостинг SD", Look::Globe, "SD", {kMp4("640x360", 1000)}},
          {"Видеохостинг HD (1280x720)",
           "Хостинг HD",
           Look::Globe,
           "HD",
           {kMp4("1280x720", 5000, "30")}},
          {"Видеохостинг Full HD (1920x1080)",
           "Хостинг FHD",
           Look::Globe,
           "FHD",
           {kMp4("1920x1080", 8000, "30")}}}},
        {2,
         "Социальные сети",
         Look::Globe,
         {{"Социальная сеть (640x360)", "Соцсеть", Look::Globe, "360", {kMp4("640x360", 1000)}},
          {"Социальная сеть HD (1280x720)",
           "Соцсеть HD",
           Look::Globe,
           "HD",
           {kMp4("1280x720", 3000)}}}},
        {2,
         "Сайты и блоги",
         Look::Globe,
         {{"Видео для блога (FLV)",
           "Блог FLV",
           Look::Globe,
           "FLV",
           {{"flv", "FLV", "640x360", "25", 1000000, "libmp3lame", 2, 44100, 128000}}},
          {"Видео для сайта (размер проекта)",
           "Сайт",
           Look::Globe,
           "WEB",
           {{"mp4", "H.264", "640x360", "25", 1200000, "libfaac", 2, 44100, 128000, true}}}}},
    };
}

QColor Accent(Look kind) {
    switch (kind) {
    case Look::Film:
        return QColor(220, 90, 40);
    case Look::Phone:
        return QColor(40, 120, 220);
    case Look::Tablet:
        return QColor(60, 160, 120);
    case Look::TV:
        return QColor(70, 70, 90);
    case Look::Console:
        return QColor(120, 60, 170);
    case Look::Handheld:
        return QColor(170, 60, 120);
    case Look::Player:
        return QColor(30, 150, 170);
    case Look::Globe:
        return QColor(30, 110, 200);
    case Look::Computer:
        return QColor(90, 100, 120);
    }
    return Qt::gray;
}

// The outline of the device class inside a square of side s.
void DrawShape(QPainter &p, Look kind, qreal s) {
    const QColor c = Accent(kind);
    p.setPen(QPen(c.darker(150), s / 30));
    p.setBrush(c);
    switch (kind) {
    case Look::Phone:
        p.drawRoundedRect(QRectF(s * 0.3, s * 0.08, s * 0.4, s * 0.84), s * 0.06, s * 0.06);
        p.setBrush(QColor(230, 240, 255));
        p.drawRect(QRectF(s * 0.34, s * 0.16, s * 0.32, s * 0.62));
        break;
    case Look::Tablet:
        p.drawRoundedRect(QRectF(s * 0.14, s * 0.12, s * 0.72, s * 0.76), s * 0.06, s * 0.06);
        p.setBrush(QColor(230, 245, 240));
        p.drawRect(QRectF(s * 0.2, s * 0.18, s * 0.6, s * 0.64));
        break;
    case Look::TV:
    case Look::Computer:
        p.drawRect(QRectF(s * 0.08, s * 0.14, s * 0.84, s * 0.56));
        p.drawRect(QRectF(s * 0.4, s * 0.7, s * 0.2, s * 0.12));
        p.drawRect(QRectF(s * 0.26, s * 0.82, s * 0.48, s * 0.06));
        p.setBrush(QColor(200, 220, 240));
        p.drawRect(QRectF(s * 0.12, s * 0.18, s * 0.76, s * 0.48));
        break;
    case Look::Console:
    case Look::Handheld:
        p.drawRoundedRect(QRectF(s * 0.08, s * 0.3, s * 0.84, s * 0.42), s * 0.2, s * 0.2);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(s * 0.28, s * 0.5), s * 0.07, s * 0.07);
        p.drawEllipse(QPointF(s * 0.72, s * 0.5), s * 0.07, s * 0.07);
        break;
    case Look::Player:
        p.drawRoundedRect(QRectF(s * 0.25, s * 0.1, s * 0.5, s * 0.8), s * 0.08, s * 0.08);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(s * 0.5, s * 0.64), s * 0.14, s * 0.14);
        break;
    case Look::Globe:
        p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.4, s * 0.4);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, s / 40));
        p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.18, s * 0.4);
        p.drawLine(QPointF(s * 0.1, s * 0.5), QPointF(s * 0.9, s * 0.5));
        break;
    case Look::Film:
        p.drawRoundedRect(QRectF(s * 0.12, s * 0.2, s * 0.76, s * 0.6), s * 0.05, s * 0.05);
        p.setBrush(Qt::white);
        for (int i = 0; i < 5; ++i) {
            p.drawRect(QRectF(s * (0.17 + i * 0.14), s * 0.23, s * 0.08, s * 0.06));
            p.drawRect(QRectF(s * (0.17 + i * 0.14), s * 0.71, s * 0.08, s * 0.06));
        }
        break;
    }
}

// The width of the device's face, where its label is written, as a share of the icon's side.
qreal LabelRoom(Look kind) {
    switch (kind) {
    case Look::Phone:
        return 0.3;
    case Look::Console:
    case Look::Handheld:
        return 0.3; // between the two buttons
    case Look::Player:
        return 0.46;
    case Look::Tablet:
        return 0.58;
    default:
        return 0.74;
    }
}

TBitmap32 Icon(Look kind, int side, const QString &label) {
    TBitmap32 bitmap(side, side, 0);
    QImage view = bitmap.View();
    QPainter p(&view);
    p.setRenderHint(QPainter::Antialiasing);
    DrawShape(p, kind, side);
    if (!label.isEmpty()) {
        QFont font("DejaVu Sans");
        font.setPixelSize(side / 6);
        font.setBold(true);
        // The label stays on the device's face: a long one on a narrow phone gets a smaller font.
        const qreal room = side * LabelRoom(kind);
        while (font.pixelSize() > side / 12 && QFontMetricsF(font).horizontalAdvance(label) > room)
            font.setPixelSize(font.pixelSize() - 1);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRectF(0, side * 0.3, side, side * 0.4), Qt::AlignCenter, label);
    }
    return bitmap;
}

std::unique_ptr<TPreset> MakePreset(const PresetRow &row) {
    auto preset = std::make_unique<TPreset>();
    TFormatManager formats;
    TMediaFormat *format = nullptr;
    for (int i = 0; i < formats.Count(); ++i)
        if (formats.GetFormat(i)->Ext() == row.Ext)
            format = formats.GetFormat(i);
    if (!format)
        throw std::runtime_error(std::string("no container ") + row.Ext);
    TOutputOptions oo;
    TVideoCodec *video = nullptr;
    for (int i = 0; i < format->CountVideoCodecs() && !video; ++i)
        if (format->GetVideoCodec(i)->GetUserName() == row.Video)
            video = format->GetVideoCodec(i);
    TAudioCodec *audio = nullptr;
    for (int i = 0; i < format->CountAudioCodecs() && !audio; ++i)
        if (format->GetAudioCodec(i)->Name == row.Audio)
            audio = format->GetAudioCodec(i);
    if (!video || !audio)
        throw std::runtime_error(std::string("no codec ") + row.Video + "/" + row.Audio + " in " +
                                 row.Ext);
    video->SetFrameSize(row.Size);
    video->SetFrameRate(row.Rate);
    video->SetBitrate(row.VideoBitrate);
    video->SaveParams(oo);
    audio->SetChannelsIndex(row.Channels - 1);
    audio->SetSampleRate(row.SampleRate);
    audio->SetBitrate(row.AudioBitrate);
    audio->SaveParams(oo);
    oo.FileExt = row.Ext;
    preset->OO = oo;
    preset->FirstFrameSize = ParseFrameSize(oo.FrameSize);
    if (row.Original) {
        preset->FrameSizeMode = fsmOriginalSize;
        preset->VideoBitrateMode = vbmAuto;
    }
    return preset;
}

TBitmap32 Resized(const TBitmap32 &bitmap, int side) {
    return bitmap.Resampled(side, side, rsLinear);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::cerr << "usage: make_presets <resources folder>\n";
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::string root = std::string(argv[1]) + "/";
    const std::string folder = root + "Presets/";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(root + "Resources/");
    try {
        TDatabasePresets db;
        for (int s = 0; s < 3; ++s)
            db.EnsureSection(s);
        for (const GroupRow &g : Table()) {
            TSectionGroups *section = db.EnsureSection(g.Section);
            auto group = std::make_unique<TGroupDevices>();
            group->Name = g.Name;
            group->Section = g.Section;
            group->IconImage = Icon(g.Kind, 16, {});
            for (const DeviceRow &d : g.Devices) {
                auto device = std::make_unique<TDevicePresets>();
                device->FullName = d.FullName;
                device->ShortName = d.ShortName;
                device->IconImage = Icon(d.Kind, 90, QString::fromUtf8(d.Label));
                for (const PresetRow &p : d.Presets)
                    device->AddPreset(MakePreset(p));
                device->SetDefaultPreset(0);
                device->UpdateMaxFrameSize();
                group->AddDevice(std::move(device));
            }
            section->AddGroup(std::move(group));
        }
        for (int s = 0; s < 3; ++s) {
            TSectionGroups *section = db.GetSection(s);
            const TGroupDevices *group = section->GetGroup(s == 1 ? 0 : 0);
            section->FDefaultGroup = group->Name;
            section->FDefaultDevice = group->GetDevice(s == 1 ? 1 : 0)->FullName;
        }
        db.SetDefaultSection(0);
        db.SaveToPath(folder, "");
        namespace imaging = platform::imaging;
        imaging::saveFile(Icon(Look::Film, 16, {}), folder + "icon_recent.png");
        imaging::saveFile(Icon(Look::Computer, 16, {}), folder + "icon_user.png");
        imaging::saveFile(Icon(Look::Globe, 16, {}), folder + "icon_find.png");
        imaging::saveFile(Resized(Icon(Look::TV, 180, "HD"), 90), root + "Resources/MP4HD.png");
    } catch (const std::exception &e) {
        std::cerr << "make_presets: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
