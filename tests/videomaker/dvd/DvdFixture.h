#pragma once
// What the DVD page and dialog tests share: a host with a show of three slides, and small files (a
// menu template, pictures, a sound).

#include "platform/bitmap32/Bitmap32.h"
#include "tests/support/FakeDvdMakerHost.h"

#include <filesystem>
#include <string>

// The pages' and dialogs' host: a show of three slides.
struct TTestDvdHost : TFakeDvdMakerHost {
    TTestDvdHost() { Slides = 3; }
};

// A menu template: a two-colour background, the picture placeholder (showing PictureFile when
// given), the title and caption texts and the menu options.
void WriteMenuTemplate(const std::filesystem::path &folder, const std::string &PictureFile = {});
// A picture of one colour.
void WritePicture(const std::filesystem::path &file, int width, int height, TColor32 color);
// Half a second of a 440 Hz tone as 16-bit mono PCM.
void WriteToneWav(const std::filesystem::path &file);
