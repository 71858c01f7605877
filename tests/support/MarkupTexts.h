#pragma once
// Texts and file names that hold markup characters or the writers' own escapes typed literally,
// each on a slide with a photo whose filter string (escaped markup itself) ticks one filter:
// every project the programs write with them must open again and give them back as they were.

#include "engine/show/Slide.h"
#include "engine/show/SlideContainer.h"
#include "layers/Effects.h"
#include "layers/ZelOpenGLLayers.h"

#include <QImage>
#include <QString>

#include <memory>
#include <string>
#include <vector>

// The user's text, which is also the photo's file name (before ".png").
inline const std::vector<std::string> &MarkupTexts() {
    static const std::vector<std::string> texts{
        "a<b",     "a>b",    "<<Отпуск>>", "R&D; 2024", "Tom & Jerry", "&amp;",
        "&#EM60;", "&lmpt;", "&gmpt;",     "&lt;",      "**ot**",      "Отпуск <2024> R&D"};
    return texts;
}

struct TMarkupSlide {
    std::string Text, PhotoFile, Filter;
    bool operator==(const TMarkupSlide &) const = default;
};

inline std::ostream &operator<<(std::ostream &out, const TMarkupSlide &slide) {
    return out << "text \"" << slide.Text << "\", photo \"" << slide.PhotoFile << "\", filter \""
               << slide.Filter << "\"";
}

// The filter string of a photo with filter Index (of the nine, counted round) ticked.
inline std::string FilterStringWith(int Index) {
    TEffectsManager filters;
    filters.GetEffect(Index % filters.EffectsCount())->Enabled = true;
    return filters.SaveToString();
}

// The show becomes one slide with a title of Text and a photo named Text + ".png" in Folder (a
// small picture written there) with filter FilterIndex ticked; the caller holds no show lock and
// lets its cells follow.
inline TMarkupSlide PutMarkupSlide(const std::string &Folder, const std::string &Text,
                                   int FilterIndex) {
    const TMarkupSlide wanted{Text, Folder + "/" + Text + ".png", FilterStringWith(FilterIndex)};
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    picture.save(QString::fromStdString(wanted.PhotoFile), "PNG");
    SlideContainer->beginLock();
    auto slide = std::make_unique<TSlide>();
    slide->mTimeLength = 2;
    auto title = std::make_unique<TZelLayerText>();
    title->TextData.SetText(Text);
    title->UpdateTexture(SlideContainer.get(), false);
    auto photo = std::make_unique<TZelLayerImage>();
    photo->EffectsAndCropData.FileName = wanted.PhotoFile;
    photo->EffectsAndCropData.EffectsData = wanted.Filter;
    photo->UpdateTexture(SlideContainer.get(), false, false);
    slide->Add(std::move(photo));
    slide->Add(std::move(title));
    SlideContainer->AddSlide(std::move(slide));
    while (SlideContainer->Count() > 1)
        SlideContainer->DeleteSlide(0);
    SlideContainer->endLock();
    return wanted;
}

// What the show's first slide holds as its title, photo file and filter string.
inline TMarkupSlide MarkupSlideOfShow() {
    TMarkupSlide found;
    if (!SlideContainer || SlideContainer->Count() == 0)
        return found;
    TSlide *slide = SlideContainer->GetItems(0);
    for (int i = 0; i < slide->Count(); ++i) {
        if (const auto *title = dynamic_cast<const TZelLayerText *>(slide->GetItems(i)))
            found.Text = title->TextData.Text();
        if (const auto *photo = dynamic_cast<const TZelLayerImage *>(slide->GetItems(i))) {
            found.PhotoFile = photo->EffectsAndCropData.FileName;
            found.Filter = photo->EffectsAndCropData.EffectsData;
        }
    }
    return found;
}
