#pragma once
// A project of one slide whose layers name their files, built element by element and written by
// the program's own project writer: file names holding "<", ">" or "&" are stored as the program
// stores them, so the file reads back with the names that were given.

#include "core/ProjectFile.h"
#include "core/SimploXML.h"

#include <functional>
#include <string>
#include <vector>

struct TOneSlideLayer {
    std::string Class;   // a layer class name, "TZelLayerImage"
    std::string Texture; // the file it shows
};

struct TOneSlideProject {
    std::vector<TOneSlideLayer> Layers;
    std::string TimeLength; // the slide's seconds; empty: none stored
    // Adds elements after the slide (music tracks), given the document's root.
    std::function<void(TElementDocXML &Root)> More;
};

inline void WriteOneSlideProjectFile(const std::string &File, const TOneSlideProject &Project) {
    TProjectFile out;
    TElementDocXML &root = *out.SimploXML().CreateRoot("MontaryPRO");
    root.AddElement("Settings")->AddElement("SlideCount")->Text = "1";
    TElementDocXML &slide = *root.AddElement("Slide0");
    if (!Project.TimeLength.empty())
        slide.AddElement("TimeLength")->Text = Project.TimeLength;
    slide.AddElement("LayerCount")->Text = std::to_string(Project.Layers.size());
    for (size_t i = 0; i < Project.Layers.size(); ++i) {
        TElementDocXML &layer = *slide.AddElement("Layer" + std::to_string(i));
        layer.AddElement("Class")->Text = Project.Layers[i].Class;
        layer.AddElement("Texture")->Text = Project.Layers[i].Texture;
    }
    if (Project.More)
        Project.More(root);
    out.SetFileName(File);
    out.OpenFile(false);
    out.FlushXML();
    out.CloseFile();
}
