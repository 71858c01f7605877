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

// Decides an icon's colour (Accent), its outline (DrawShape) and the width left for its label
// (LabelRoom). A new value needs a case in the first two: without one the colour falls back to
// grey and no outline is drawn. LabelRoom has a default that suits wide shapes.
enum class Look { Film, Phone, Tablet, TV, Console, Handheld, Player, Globe, Computer };

// One output preset as plain text and numbers, turned into a TPreset by MakePreset. Ext, Video and
// Audio are search keys and must match the names of the format manager's containers and codecs
// exactly; a row without a match throws and ends the run. The table names the fields in its
// initialisers, and C++ wants them there in the order declared here.
struct PresetRow {
    // Without a dot. It both selects the container and becomes the FileExt of the output options.
    const char *Ext;
    const char *Video; // the codec's display name in that container
    // Width and height as text, such as "1280x720". The codec takes it in this form; the numbers
    // are parsed later from what the codec has saved.
    const char *Size;
    const char *Rate;
    // In bits per second, like AudioBitrate. kMp4 takes thousands instead and multiplies.
    int VideoBitrate;
    const char *Audio; // encoder name
    int Channels;      // 1 or 2
    int SampleRate;
    int AudioBitrate;
    // Size and VideoBitrate must still be filled in for such a row, since MakePreset hands them to
    // the codec before it looks at this flag.
    bool Original = false; // the show's size and an automatic bitrate
};

// One device with its presets in list order. Some tablet rows in the table fill these fields by
// position instead of by name, so swapping two fields of the same type here would still compile
// and silently exchange their texts.
struct DeviceRow {
    // Also the key by which a section remembers its default device, see the end of main.
    const char *FullName;
    const char *ShortName;
    Look Kind;
    // Short text written on the device's 90 pixel icon. It is UTF-8, and a long one is set in a
    // smaller font on a narrow shape.
    const char *Label;
    // Needs at least one row, as main makes index 0 the default.
    std::vector<PresetRow> Presets; // the first is the default
};

// A group of devices under one heading. Section must be 0, 1 or 2: main fills in defaults for
// exactly these three and takes them from the first group of each, so a section may not be left
// without a group.
struct GroupRow {
    int Section;
    const char *Name;
    // Used for the group's own small icon; the devices carry their own look and may differ, as the
    // handheld among the consoles does.
    Look Kind;
    std::vector<DeviceRow> Devices;
};

// Builds the common MP4 row: H.264 with stereo sound at 44100 Hz and 128000 bit/s. The bitrate
// comes in thousands, so 4000 becomes 4000000. The row keeps the pointers it is given and copies
// no text; pass string literals, which live as long as the program.
const PresetRow kMp4(const char *size, int kbit, const char *rate = "25") {
    return {.Ext = "mp4",
            .Video = "H.264",
            .Size = size,
            .Rate = rate,
            .VideoBitrate = kbit * 1000,
            .Audio = "libfaac",
            .Channels = 2,
            .SampleRate = 44100,
            .AudioBitrate = 128000};
}

// Section 0 formats, 1 devices, 2 web sites. Layout the pages rely on: the computer video group
// is the second of section 0 with "AVI" at position 5; the TV sets are the third group of
// section 1.
std::vector<GroupRow> Table() {
    // The order of the rows is data: groups, devices and presets are added as they stand here.
    // Position 5 of the computer group counts from zero, with MP4, MKV, MOV, WMV and MPEG-1 ahead
    // of AVI. The first group of each section supplies its default device, and in section 1 that
    // is the group's second device. Insert new rows after these, or check the pages and the end of
    // main.
    return {
        {.Section = 0,
         .Name = "Популярные форматы",
         .Kind = Look::Film,
         .Devices = {{.FullName = "MP4 (H.264)",
                      .ShortName = "MP4",
                      .Kind = Look::Film,
                      .Label = "MP4",
                      .Presets = {kMp4("1280x720", 4000), kMp4("640x360", 1200)}},
                     {.FullName = "MKV (H.264)",
                      .ShortName = "MKV",
                      .Kind = Look::Film,
                      .Label = "MKV",
                      .Presets = {{.Ext = "mkv",
                                   .Video = "H.264",
                                   .Size = "1280x720",
                                   .Rate = "25",
                                   .VideoBitrate = 4000000,
                                   .Audio = "libfaac",
                                   .Channels = 2,
                                   .SampleRate = 48000,
                                   .AudioBitrate = 192000}}},
                     {.FullName = "AVI (MPEG-4)",
                      .ShortName = "AVI",
                      .Kind = Look::Film,
                      .Label = "AVI",
                      .Presets = {{.Ext = "avi",
                                   .Video = "XviD",
                                   .Size = "720x400",
                                   .Rate = "25",
                                   .VideoBitrate = 2000000,
                                   .Audio = "libmp3lame",
                                   .Channels = 2,
                                   .SampleRate = 44100,
                                   .AudioBitrate = 192000}}},
                     {.FullName = "MOV (H.264)",
                      .ShortName = "MOV",
                      .Kind = Look::Film,
                      .Label = "MOV",
                      .Presets = {{.Ext = "mov",
                                   .Video = "H.264",
                                   .Size = "1280x720",
                                   .Rate = "25",
                                   .VideoBitrate = 4000000,
                                   .Audio = "libfaac",
                                   .Channels = 2,
                                   .SampleRate = 48000,
                                   .AudioBitrate = 192000}}},
                     {.FullName = "MPEG-2",
                      .ShortName = "MPEG-2",
                      .Kind = Look::Film,
                      .Label = "MPG",
                      .Presets = {{.Ext = "mpg",
                                   .Video = "MPEG2 PAL",
                                   .Size = "720x576",
                                   .Rate = "25",
                                   .VideoBitrate = 6000000,
                                   .Audio = "mp2",
                                   .Channels = 2,
                                   .SampleRate = 48000,
                                   .AudioBitrate = 224000}}},
                     {.FullName = "WMV",
                      .ShortName = "WMV",
                      .Kind = Look::Film,
                      .Label = "WMV",
                      .Presets = {{.Ext = "wmv",
                                   .Video = "WMV8",
                                   .Size = "640x480",
                                   .Rate = "25",
                                   .VideoBitrate = 1500000,
                                   .Audio = "wmav2",
                                   .Channels = 2,
                                   .SampleRate = 44100,
                                   .AudioBitrate = 128000}}}}},
        {.Section = 0,
         .Name = "Видео для компьютера",
         .Kind = Look::Computer,
         .Devices = {{.FullName = "MP4",
                      .ShortName = "MP4",
                      .Kind = Look::Computer,
                      .Label = "MP4",
                      .Presets = {kMp4("1280x720", 4000, "30")}},
                     {.FullName = "MKV",
                      .ShortName = "MKV",
                      .Kind = Look::Computer,
                      .Label = "MKV",
                      .Presets = {{.Ext = "mkv",
                                   .Video = "MPEG4",
                                   .Size = "1024x576",
                                   .Rate = "25",
                                   .VideoBitrate = 3000000,
                                   .Audio = "ac3",
                                   .Channels = 2,
                                   .SampleRate = 48000,
                                   .AudioBitrate = 192000}}},
                     {.FullName = "MOV",
                      .ShortName = "MOV",
                      .Kind = Look::Computer,
                      .Label = "MOV",
                      .Presets = {{.Ext = "mov",
                                   .Video = "MJPEG",
                                   .Size = "640x360",
                                   .Rate = "25",
                                   .VideoBitrate = 8000000,
                                   .Audio = "libfaac",
                                   .Channels = 2,
                                   .SampleRate = 44100,
                                   .AudioBitrate = 128000}}},
                     {.FullName = "WMV",
                      .ShortName = "WMV",
                      .Kind = Look::Computer,
                      .Label = "WMV",
                      .Presets = {{.Ext = "wmv",
                                   .Video = "WMV7",
                                   .Size = "640x480",
                                   .Rate = "25",
                                   .VideoBitrate = 1500000,
                                   .Audio = "wmav1",
                                   .Channels = 2,
                                   .SampleRate = 44100,
                                   .AudioBitrate = 128000}}},
                     {.FullName = "MPEG-1",
                      .ShortName = "MPEG-1",
                      .Kind = Look::Computer,
                      .Label = "MPG",
                      .Presets = {{.Ext = "mpg",
                                   .Video = "MPEG1 PAL",
                                   .Size = "352x288",
                                   .Rate = "25",
                                   .VideoBitrate = 1150000,
                                   .Audio = "mp2",
                                   .Channels = 2,
                                   .SampleRate = 44100,
                                   .AudioBitrate = 224000}}},
                     {.FullName = "AVI",
                      .ShortName = "AVI",
                      .Kind = Look::Computer,
                      .Label = "AVI",
                      .Presets = {{.Ext = "avi",
                                   .Video = "XviD",
                                   .Size = "1280x720",
                                   .Rate = "25",
                                   .VideoBitrate = 4000000,
                                   .Audio = "libmp3lame",
                                   .Channels = 2,
                                   .SampleRate = 44100,
                                   .AudioBitrate = 192000},
                                  {.Ext = "avi",
                                   .Video = "DivX",
                                   .Size = "720x400",
                                   .Rate = "25",
                                   .VideoBitrate = 2000000,
                                   .Audio = "libmp3lame",
                                   .Channels = 2,
                                   .SampleRate = 44100,
                                   .AudioBitrate = 192000},
                                  {.Ext = "avi",
                                   .Video = "MJPEG",
                                   .Size = "640x360",
                                   .Rate = "25",
                                   .VideoBitrate = 8000000,
                                   .Audio = "pcm_s16le",
                                   .Channels = 2,
                                   .SampleRate = 44100,
                                   .AudioBitrate = 1411000}}},
                     {.FullName = "FLV",
                      .ShortName = "FLV",
                      .Kind = Look::Computer,
                      .Label = "FLV",
                      .Presets = {{.Ext = "flv",
                                   .Video = "FLV",
                                   .Size = "640x360",
                                   .Rate = "25",
                                   .VideoBitrate = 1000000,
                                   .Audio = "libmp3lame",
                                   .Channels = 2,
                                   .SampleRate = 44100,
                                   .AudioBitrate = 128000}}}}},
        {.Section = 0,
         .Name = "Видео высокой чёткости",
         .Kind = Look::TV,
         .Devices = {{.FullName = "HD 720p (MP4)",
                      .ShortName = "HD 720p",
                      .Kind = Look::TV,
                      .Label = "720p",
                      .Presets = {kMp4("1280x720", 5000, "30")}},
                     {.FullName = "Full HD 1080p (MP4)",
                      .ShortName = "Full HD",
                      .Kind = Look::TV,
                      .Label = "1080p",
                      .Presets = {kMp4("1920x1080", 8000, "30")}},
                     {.FullName = "HD 720p (MKV)",
                      .ShortName = "HD MKV",
                      .Kind = Look::TV,
                      .Label = "MKV",
                      .Presets = {{.Ext = "mkv",
                                   .Video = "H.264 HQ",
                                   .Size = "1280x720",
                                   .Rate = "25",
                                   .VideoBitrate = 5000000,
                                   .Audio = "ac3",
                                   .Channels = 2,
                                   .SampleRate = 48000,
                                   .AudioBitrate = 192000}}},
                     {.FullName = "HD (MPEG-TS)",
                      .ShortName = "HD TS",
                      .Kind = Look::TV,
                      .Label = "TS",
                      .Presets = {{.Ext = "ts",
                                   .Video = "H.264",
                                   .Size = "1280x720",
                                   .Rate = "25",
                                   .VideoBitrate = 5000000,
                                   .Audio = "ac3",
                                   .Channels = 2,
                                   .SampleRate = 48000,
                                   .AudioBitrate = 192000}}}}},
        {.Section = 0,
         .Name = "Мобильные форматы",
         .Kind = Look::Phone,
         .Devices = {{.FullName = "3GP (H.263)",
                      .ShortName = "3GP",
                      .Kind = Look::Phone,
                      .Label = "3GP",
                      .Presets = {{.Ext = "3gp",
                                   .Video = "H.263",
                                   .Size = "176x144",
                                   .Rate = "15",
                                   .VideoBitrate = 128000,
                                   .Audio = "libopencore_amrnb",
                                   .Channels = 1,
                                   .SampleRate = 8000,
                                   .AudioBitrate = 12200}}},
                     {.FullName = "3GP (H.264)",
                      .ShortName = "3GP H.264",
                      .Kind = Look::Phone,
                      .Label = "3GP",
                      .Presets = {{.Ext = "3gp",
                                   .Video = "H.264",
                                   .Size = "320x240",
                                   .Rate = "25",
                                   .VideoBitrate = 384000,
                                   .Audio = "libfaac",
                                   .Channels = 2,
                                   .SampleRate = 44100,
                                   .AudioBitrate = 96000}}},
                     {.FullName = "3G2",
                      .ShortName = "3G2",
                      .Kind = Look::Phone,
                      .Label = "3G2",
                      .Presets = {{.Ext = "3g2",
                                   .Video = "H.264",
                                   .Size = "320x240",
                                   .Rate = "25",
                                   .VideoBitrate = 384000,
                                   .Audio = "libfaac",
                                   .Channels = 2,
                                   .SampleRate = 44100,
                                   .AudioBitrate = 96000}}}}},
        {.Section = 1,
         .Name = "Смартфоны",
         .Kind = Look::Phone,
         .Devices = {{.FullName = "Смартфон с малым экраном (480x320)",
                      .ShortName = "Малый экран",
                      .Kind = Look::Phone,
                      .Label = "480",
                      .Presets = {kMp4("480x320", 800, "30")}},
                     {.FullName = "Смартфон с экраном HD (1280x720)",
                      .ShortName = "HD экран",
                      .Kind = Look::Phone,
                      .Label = "HD",
                      .Presets = {kMp4("1280x720", 3000, "30"), kMp4("854x480", 1500, "30")}},
                     {.FullName = "Смартфон с экраном Full HD (1920x1080)",
                      .ShortName = "Full HD экран",
                      .Kind = Look::Phone,
                      .Label = "FHD",
                      .Presets = {kMp4("1920x1080", 6000, "30"), kMp4("1280x720", 3000, "30")}},
                     {.FullName = "Кнопочный телефон (176x144)",
                      .ShortName = "Кнопочный",
                      .Kind = Look::Phone,
                      .Label = "3GP",
                      .Presets = {{.Ext = "3gp",
                                   .Video = "H.263",
                                   .Size = "176x144",
                                   .Rate = "15",
                                   .VideoBitrate = 128000,
                                   .Audio = "libopencore_amrnb",
                                   .Channels = 1,
                                   .SampleRate = 8000,
                                   .AudioBitrate = 12200}}}}},
        {.Section = 1,
         .Name = "Планшеты",
         .Kind = Look::Tablet,
         .Devices = {{"Планшет 7 дюймов (1024x600)",
                      "Планшет 7\"",
                      Look::Tablet,
                      "7\"",
                      {kMp4("1024x600", 2500, "30")}},
                     {"Планшет 10 дюймов (1280x800)",
                      "Планшет 10\"",
                      Look::Tablet,
                      "10\"",
                      {kMp4("1280x800", 3500, "30")}},
                     {.FullName = "Планшет Full HD (1920x1200)",
                      .ShortName = "Планшет FHD",
                      .Kind = Look::Tablet,
                      .Label = "FHD",
                      .Presets = {kMp4("1920x1200", 7000, "30"), kMp4("1280x800", 3500, "30")}}}},
        {.Section = 1,
         .Name = "Телевизоры",
         .Kind = Look::TV,
         .Devices = {{.FullName = "Телевизор SD (720x576)",
                      .ShortName = "ТВ SD",
                      .Kind = Look::TV,
                      .Label = "SD",
                      .Presets = {{.Ext = "avi",
                                   .Video = "XviD",
                                   .Size = "720x576",
                                   .Rate = "25",
                                   .VideoBitrate = 3000000,
                                   .Audio = "libmp3lame",
                                   .Channels = 2,
                                   .SampleRate = 48000,
                                   .AudioBitrate = 192000}}},
                     {.FullName = "Телевизор HD (1280x720)",
                      .ShortName = "ТВ HD",
                      .Kind = Look::TV,
                      .Label = "HD",
                      .Presets = {kMp4("1280x720", 5000),
                                  {.Ext = "mkv",
                                   .Video = "H.264",
                                   .Size = "1280x720",
                                   .Rate = "25",
                                   .VideoBitrate = 5000000,
                                   .Audio = "ac3",
                                   .Channels = 2,
                                   .SampleRate = 48000,
                                   .AudioBitrate = 192000}}},
                     {.FullName = "Телевизор Full HD (1920x1080)",
                      .ShortName = "ТВ Full HD",
                      .Kind = Look::TV,
                      .Label = "FHD",
                      .Presets = {kMp4("1920x1080", 8000),
                                  {.Ext = "avi",
                                   .Video = "XviD",
                                   .Size = "1920x1080",
                                   .Rate = "25",
                                   .VideoBitrate = 8000000,
                                   .Audio = "libmp3lame",
                                   .Channels = 2,
                                   .SampleRate = 48000,
                                   .AudioBitrate = 192000}}},
                     {.FullName = "Телевизор 4K (3840x2160)",
                      .ShortName = "ТВ 4K",
                      .Kind = Look::TV,
                      .Label = "4K",
                      .Presets = {kMp4("3840x2160", 20000), kMp4("1920x1080", 8000)}}}},
        {.Section = 1,
         .Name = "Игровые приставки",
         .Kind = Look::Console,
         .Devices = {{.FullName = "Игровая приставка HD",
                      .ShortName = "Приставка HD",
                      .Kind = Look::Console,
                      .Label = "HD",
                      .Presets = {kMp4("1280x720", 5000)}},
                     {.FullName = "Игровая приставка Full HD",
                      .ShortName = "Приставка FHD",
                      .Kind = Look::Console,
                      .Label = "FHD",
                      .Presets = {kMp4("1920x1080", 8000),
                                  {.Ext = "avi",
                                   .Video = "DivX",
                                   .Size = "1280x720",
                                   .Rate = "25",
                                   .VideoBitrate = 5000000,
                                   .Audio = "libmp3lame",
                                   .Channels = 2,
                                   .SampleRate = 48000,
                                   .AudioBitrate = 192000}}},
                     {.FullName = "Портативная приставка (480x272)",
                      .ShortName = "Портативная",
                      .Kind = Look::Handheld,
                      .Label = "480",
                      .Presets = {kMp4("480x272", 768, "30")}}}},
        {.Section = 1,
         .Name = "Медиаплееры",
         .Kind = Look::Player,
         .Devices = {{.FullName = "Карманный плеер (320x240)",
                      .ShortName = "Плеер 320",
                      .Kind = Look::Player,
                      .Label = "320",
                      .Presets = {kMp4("320x240", 500),
                                  {.Ext = "avi",
                                   .Video = "XviD",
                                   .Size = "320x240",
                                   .Rate = "25",
                                   .VideoBitrate = 500000,
                                   .Audio = "libmp3lame",
                                   .Channels = 2,
                                   .SampleRate = 44100,
                                   .AudioBitrate = 128000}}},
                     {.FullName = "Сетевой медиаплеер",
                      .ShortName = "Медиаплеер",
                      .Kind = Look::Player,
                      .Label = "HD",
                      .Presets = {{.Ext = "mkv",
                                   .Video = "H.264",
                                   .Size = "1920x1080",
                                   .Rate = "25",
                                   .VideoBitrate = 8000000,
                                   .Audio = "ac3",
                                   .Channels = 2,
                                   .SampleRate = 48000,
                                   .AudioBitrate = 192000}}}}},
        {.Section = 2,
         .Name = "Видеохостинги",
         .Kind = Look::Globe,
         .Devices = {{.FullName = "Видеохостинг SD (640x360)",
                      .ShortName = "Хостинг SD",
                      .Kind = Look::Globe,
                      .Label = "SD",
                      .Presets = {kMp4("640x360", 1000)}},
                     {.FullName = "Видеохостинг HD (1280x720)",
                      .ShortName = "Хостинг HD",
                      .Kind = Look::Globe,
                      .Label = "HD",
                      .Presets = {kMp4("1280x720", 5000, "30")}},
                     {.FullName = "Видеохостинг Full HD (1920x1080)",
                      .ShortName = "Хостинг FHD",
                      .Kind = Look::Globe,
                      .Label = "FHD",
                      .Presets = {kMp4("1920x1080", 8000, "30")}}}},
        {.Section = 2,
         .Name = "Социальные сети",
         .Kind = Look::Globe,
         .Devices = {{.FullName = "Социальная сеть (640x360)",
                      .ShortName = "Соцсеть",
                      .Kind = Look::Globe,
                      .Label = "360",
                      .Presets = {kMp4("640x360", 1000)}},
                     {.FullName = "Социальная сеть HD (1280x720)",
                      .ShortName = "Соцсеть HD",
                      .Kind = Look::Globe,
                      .Label = "HD",
                      .Presets = {kMp4("1280x720", 3000)}}}},
        {.Section = 2,
         .Name = "Сайты и блоги",
         .Kind = Look::Globe,
         .Devices = {{.FullName = "Видео для блога (FLV)",
                      .ShortName = "Блог FLV",
                      .Kind = Look::Globe,
                      .Label = "FLV",
                      .Presets = {{.Ext = "flv",
                                   .Video = "FLV",
                                   .Size = "640x360",
                                   .Rate = "25",
                                   .VideoBitrate = 1000000,
                                   .Audio = "libmp3lame",
                                   .Channels = 2,
                                   .SampleRate = 44100,
                                   .AudioBitrate = 128000}}},
                     {.FullName = "Видео для сайта (размер проекта)",
                      .ShortName = "Сайт",
                      .Kind = Look::Globe,
                      .Label = "WEB",
                      .Presets = {{.Ext = "mp4",
                                   .Video = "H.264",
                                   .Size = "640x360",
                                   .Rate = "25",
                                   .VideoBitrate = 1200000,
                                   .Audio = "libfaac",
                                   .Channels = 2,
                                   .SampleRate = 44100,
                                   .AudioBitrate = 128000,
                                   .Original = true}}}}},
    };
}

// The fill colour of a look; DrawShape derives the darker outline from it. The switch has no
// default on purpose of coverage: a compiler that warns about unhandled enum values can then point
// at a look that was forgotten here.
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
    // Reached only by a value without a case above.
    return Qt::gray;
}

// The outline of the device class inside a square of side s.
void DrawShape(QPainter &p, Look kind, qreal s) {
    // All measures below are shares of s, so the same code serves the 16, 90 and 180 pixel icons.
    // The body is filled with the accent colour, then the brush changes for the lighter details on
    // top; drawing them in the other order would cover them.
    const QColor c = Accent(kind);
    // The outline grows with the icon: 3 pixels at side 90, about half a pixel at side 16. It
    // stays in force for the details too, except in the globe, which sets its own pen.
    p.setPen(QPen(c.darker(150), s / 30));
    p.setBrush(c);
    switch (kind) {
    case Look::Phone:
        p.drawRoundedRect(QRectF(s * 0.3, s * 0.08, s * 0.4, s * 0.84), s * 0.06, s * 0.06);
        p.setBrush(QColor(230, 240, 255));
        // The screen is 0.32 wide, a little more than the 0.3 LabelRoom allows for a phone. At
        // side 90 that is 28.8 pixels of screen for at most 27 pixels of text.
        p.drawRect(QRectF(s * 0.34, s * 0.16, s * 0.32, s * 0.62));
        break;
    case Look::Tablet:
        p.drawRoundedRect(QRectF(s * 0.14, s * 0.12, s * 0.72, s * 0.76), s * 0.06, s * 0.06);
        p.setBrush(QColor(230, 245, 240));
        // Again just wider than the label's share: 0.6 against 0.58.
        p.drawRect(QRectF(s * 0.2, s * 0.18, s * 0.6, s * 0.64));
        break;
    case Look::TV:
    case Look::Computer:
        // Casing, neck and foot, each starting where the one above ends: 0.14 + 0.56 = 0.7 and 0.7
        // + 0.12 = 0.82. Move one and the others have to follow.
        p.drawRect(QRectF(s * 0.08, s * 0.14, s * 0.84, s * 0.56));
        p.drawRect(QRectF(s * 0.4, s * 0.7, s * 0.2, s * 0.12));
        p.drawRect(QRectF(s * 0.26, s * 0.82, s * 0.48, s * 0.06));
        p.setBrush(QColor(200, 220, 240));
        // The screen leaves a frame of 0.04 on all four sides of the casing. Its width of 0.76 is
        // what the default of LabelRoom, 0.74, fits into.
        p.drawRect(QRectF(s * 0.12, s * 0.18, s * 0.76, s * 0.48));
        break;
    case Look::Console:
    case Look::Handheld:
        // A corner radius of 0.2 is nearly half the height of 0.42, which makes the ends almost
        // round.
        p.drawRoundedRect(QRectF(s * 0.08, s * 0.3, s * 0.84, s * 0.42), s * 0.2, s * 0.2);
        p.setBrush(Qt::white);
        // The buttons reach from 0.21 to 0.35 and from 0.65 to 0.79. The gap of 0.3 between them
        // is the label's room, so moving or enlarging them means changing LabelRoom as well.
        p.drawEllipse(QPointF(s * 0.28, s * 0.5), s * 0.07, s * 0.07);
        p.drawEllipse(QPointF(s * 0.72, s * 0.5), s * 0.07, s * 0.07);
        break;
    case Look::Player:
        // The body is 0.5 wide, against 0.46 for the label.
        p.drawRoundedRect(QRectF(s * 0.25, s * 0.1, s * 0.5, s * 0.8), s * 0.08, s * 0.08);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(s * 0.5, s * 0.64), s * 0.14, s * 0.14);
        break;
    case Look::Globe:
        p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.4, s * 0.4);
        // From here on only lines are wanted: a filled meridian would hide the globe's colour. The
        // narrow ellipse has the globe's full height, and the equator runs from 0.1 to 0.9, its
        // whole diameter.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, s / 40));
        p.drawEllipse(QPointF(s * 0.5, s * 0.5), s * 0.18, s * 0.4);
        p.drawLine(QPointF(s * 0.1, s * 0.5), QPointF(s * 0.9, s * 0.5));
        break;
    case Look::Film:
        p.drawRoundedRect(QRectF(s * 0.12, s * 0.2, s * 0.76, s * 0.6), s * 0.05, s * 0.05);
        p.setBrush(Qt::white);
        // Five holes along each edge, 0.08 wide and 0.14 apart from start to start, so they begin
        // at 0.17, 0.31, 0.45, 0.59 and 0.73 and the last ends at 0.81, inside the strip's right
        // edge at 0.88. Both rows keep 0.03 away from the strip's edge.
        for (int i = 0; i < 5; ++i) {
            p.drawRect(QRectF(s * (0.17 + i * 0.14), s * 0.23, s * 0.08, s * 0.06));
            p.drawRect(QRectF(s * (0.17 + i * 0.14), s * 0.71, s * 0.08, s * 0.06));
        }
        break;
    }
}

// The width of the device's face, where its label is written, as a share of the icon's side.
qreal LabelRoom(Look kind) {
    // These shares repeat by hand the widths drawn in DrawShape, each slightly smaller so the text
    // does not touch the outline. Nothing ties the two together, so a changed shape needs its
    // number changed here.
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
    // Film, TV, computer and globe: the strip and the screen are 0.76 wide, the globe 0.8 at its
    // middle.
    default:
        return 0.74;
    }
}

// Draws a square icon: the shape first, then the label over it. The painter works on a view of the
// bitmap, so what it draws ends up in the picture returned. An empty label leaves the shape alone,
// which is how the 16 pixel icons are made; text there would start at 2 pixels high.
TBitmap32 Icon(Look kind, int side, const QString &label) {
    TBitmap32 bitmap(side, side, 0);
    QImage view = bitmap.View();
    QPainter p(&view);
    p.setRenderHint(QPainter::Antialiasing);
    DrawShape(p, kind, side);
    if (!label.isEmpty()) {
        QFont font("DejaVu Sans");
        // Whole-number division: 15 pixels at side 90, 30 at side 180. Qt wants a pixel size above
        // zero, so a labelled icon needs a side of at least 6.
        font.setPixelSize(side / 6);
        font.setBold(true);
        // The label stays on the device's face: a long one on a narrow phone gets a smaller font.
        const qreal room = side * LabelRoom(kind);
        // Takes off one pixel at a time until the text fits or the lower limit is reached. At side
        // 90 the size goes from 15 down to 7 at the least, and a label still too wide at 7 stays
        // at 7. The metrics are made anew on each pass because they describe the font as it was
        // when they were built.
        while (font.pixelSize() > side / 12 && QFontMetricsF(font).horizontalAdvance(label) > room)
            font.setPixelSize(font.pixelSize() - 1);
        p.setFont(font);
        p.setPen(Qt::black);
        // The box spans the whole width and is centred on the icon's middle, from 27 to 63 pixels
        // down at side 90. The width limit comes from the font size chosen above, not from this
        // box.
        p.drawText(QRectF(0, side * 0.3, side, side * 0.4), Qt::AlignCenter, label);
    }
    return bitmap;
}

// Turns a table row into a preset in three steps: find the container by extension, find both
// codecs in it by name, then let each codec write its settings into one set of output options that
// the preset keeps. A name that is not found throws, and main reports it; no half-filled preset is
// returned.
std::unique_ptr<TPreset> MakePreset(const PresetRow &row) {
    auto preset = std::make_unique<TPreset>();
    // Made afresh for each row, so settings made on its codecs for one preset do not reach the
    // next. The pointers below are used only inside this function; the preset receives copies of
    // values.
    TFormatManager formats;
    TMediaFormat *format = nullptr;
    // The loop does not stop at a match, so if two containers had the same extension the last
    // would be taken. The codec searches below stop at the first.
    for (int i = 0; i < formats.Count(); ++i)
        if (formats.GetFormat(i)->Ext() == row.Ext)
            format = formats.GetFormat(i);
    // Must come before the codec searches, which use the pointer.
    if (!format)
        throw std::runtime_error(std::string("no container ") + row.Ext);
    TOutputOptions oo;
    TVideoCodec *video = nullptr;
    // Video codecs are matched by the name shown to the user, audio codecs by encoder name. That
    // is why the table has "XviD" in one column and "libmp3lame" in the other.
    for (int i = 0; i < format->CountVideoCodecs() && !video; ++i)
        if (format->GetVideoCodec(i)->GetUserName() == row.Video)
            video = format->GetVideoCodec(i);
    TAudioCodec *audio = nullptr;
    for (int i = 0; i < format->CountAudioCodecs() && !audio; ++i)
        if (format->GetAudioCodec(i)->Name == row.Audio)
            audio = format->GetAudioCodec(i);
    // A phone preset keeps asking for AMR-NB, which the window no longer lists (this system writes
    // it as AAC): the preset's own options stay as they were.
    TAMRCodec amr;
    // Only a fallback: a codec the container itself lists is preferred. The object is declared
    // outside this branch because audio may point at it until its settings are saved further down.
    if (!audio && row.Audio == amr.Name)
        audio = &amr;
    // Names the pair even if just one of them is missing, for example "no codec H.264/mp2 in mp4".
    // Check both against the container's lists.
    if (!video || !audio)
        throw std::runtime_error(std::string("no codec ") + row.Video + "/" + row.Audio + " in " +
                                 row.Ext);
    // Size, rate and bitrate are set before SaveParams, which is the step that carries the codec's
    // settings over into the options.
    video->SetFrameSize(row.Size);
    video->SetFrameRate(row.Rate);
    video->SetBitrate(row.VideoBitrate);
    video->SaveParams(oo);
    // The codec wants an index, not a count: 1 channel is index 0, 2 channels are index 1. A row
    // with 0 would ask for index -1.
    audio->SetChannelsIndex(row.Channels - 1);
    audio->SetSampleRate(row.SampleRate);
    audio->SetBitrate(row.AudioBitrate);
    // Goes into the same options as the video settings, so that one object describes the whole
    // output.
    audio->SaveParams(oo);
    // Set after both codecs have written their part, so the row's extension is the one that stays.
    oo.FileExt = row.Ext;
    preset->OO = oo;
    // Read back from the options and not from the row, so it agrees with what the video codec
    // saved. It therefore has to follow the video codec's SaveParams.
    preset->FirstFrameSize = ParseFrameSize(oo.FrameSize);
    // The size and bitrate from the row stay in the options; only the two modes change. In the
    // table this applies to the web site row, which keeps 640x360 and 1200000 next to the modes
    // for original size and automatic bitrate.
    if (row.Original) {
        preset->FrameSizeMode = fsmOriginalSize;
        preset->VideoBitrateMode = vbmAuto;
    }
    return preset;
}

// Returns a new square picture and leaves the source alone. A source that is not square would be
// stretched; the one use below passes a square icon.
TBitmap32 Resized(const TBitmap32 &bitmap, int side) {
    return bitmap.Resampled(side, side, rsLinear);
}

} // namespace

// Builds the whole database in memory from Table, sets the defaults, and only then writes files.
// The exit code is 2 for a wrong call, 1 for a failure while building or saving, and 0 when
// everything was written.
int main(int argc, char **argv) {
    if (argc != 2) {
        std::cerr << "usage: make_presets <resources folder>\n";
        return 2;
    }
    // Lets the tool run without a display. Qt chooses its platform when the application object is
    // created, so this must come first; it replaces any value from the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Unused by name, but it must be alive while icons are drawn: their labels need Qt's fonts.
    QGuiApplication app(argc, argv);
    // The paths below are joined as plain text, hence the slashes at the ends.
    const std::string root = std::string(argv[1]) + "/";
    const std::string folder = root + "Presets/";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(root + "Resources/");
    try {
        TDatabasePresets db;
        // Creates the three sections in number order before any row is read, so they do not depend
        // on how the table is sorted.
        for (int s = 0; s < 3; ++s)
            db.EnsureSection(s);
        // The loop keeps the temporary table alive until it ends, so the references to groups,
        // devices and presets inside it stay valid. A row that cannot be resolved throws here,
        // before SaveToPath, so an earlier database in the folder is not replaced by a partial
        // one.
        for (const GroupRow &g : Table()) {
            TSectionGroups *section = db.EnsureSection(g.Section);
            auto group = std::make_unique<TGroupDevices>();
            group->Name = g.Name;
            group->Section = g.Section;
            // 16 pixels and no label; the name stands for the group instead.
            group->IconImage = Icon(g.Kind, 16, {});
            for (const DeviceRow &d : g.Devices) {
                auto device = std::make_unique<TDevicePresets>();
                device->FullName = d.FullName;
                device->ShortName = d.ShortName;
                // The label is converted explicitly from UTF-8, since the table holds plain char
                // strings.
                device->IconImage = Icon(d.Kind, 90, QString::fromUtf8(d.Label));
                // The order of the rows becomes the order of the presets, which the default index
                // below relies on.
                for (const PresetRow &p : d.Presets)
                    device->AddPreset(MakePreset(p));
                // Index 0 is the first row of the device, so this comes after the presets have
                // been added.
                device->SetDefaultPreset(0);
                // Also belongs after the loop, when the device has its full set of presets.
                device->UpdateMaxFrameSize();
                // Ownership passes to the group and the local pointer is empty afterwards.
                // Everything that sets up the device has to stand above this line; the same goes
                // for the group a few lines down.
                group->AddDevice(std::move(device));
            }
            section->AddGroup(std::move(group));
        }
        // A second pass, because the defaults name devices that must already be in their groups.
        for (int s = 0; s < 3; ++s) {
            TSectionGroups *section = db.GetSection(s);
            const TGroupDevices *group = section->GetGroup(s == 1 ? 0 : 0);
            // The defaults are kept as names, not positions. Reading them from the finished group
            // keeps them right when a row is renamed in the table.
            section->FDefaultGroup = group->Name;
            // Section 1 opens on its second device, the HD smartphone, so its first group needs at
            // least two. The other two sections open on their first: "MP4 (H.264)" and the SD
            // video hosting.
            section->FDefaultDevice = group->GetDevice(s == 1 ? 1 : 0)->FullName;
        }
        db.SetDefaultSection(0);
        // Comes after every change to the database, since a later one would not reach the files.
        db.SaveToPath(folder, "");
        namespace imaging = platform::imaging;
        // The additional groups are not in the table, so their icons are saved on their own, at
        // the same 16 pixels and without a label like the groups' icons above.
        imaging::saveFile(Icon(Look::Film, 16, {}), folder + "icon_recent.png");
        imaging::saveFile(Icon(Look::Computer, 16, {}), folder + "icon_user.png");
        imaging::saveFile(Icon(Look::Globe, 16, {}), folder + "icon_find.png");
        // Drawn at twice the size and halved, so the linear filter smooths the edges once more.
        // The label starts at 30 pixels here and comes out at about 15, like on the device icons.
        // This picture goes to Resources, not to Presets.
        imaging::saveFile(Resized(Icon(Look::TV, 180, "HD"), 90), root + "Resources/MP4HD.png");
    } catch (const std::exception &e) {
        // The message of MakePreset arrives here with the names from the failing row, which is
        // enough to find it in the table.
        std::cerr << "make_presets: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
