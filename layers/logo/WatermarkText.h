#pragma once
// The text form of a logo canvas ("WatermarkCollage"): an XML document of its picture and text
// layers whose positions are fractions of the canvas size, with "<" and ">" replaced so that
// the text can stand inside another XML element (the project's show settings).

#include <string>

class TLogoCanvas;
class TImageLayer;
class TTextLayer;
class TProjectFile;
class TElementDocXML;

// Empty when the canvas holds no picture or text layer. Never throws.
std::string SaveWatermarkLayers(const TLogoCanvas &canvas);
// Adds the layers of the text on top of the canvas's layers; an empty text does nothing, an
// unreadable one adds what was read before the fault. Never throws.
void LoadWatermarkLayers(TLogoCanvas &canvas, const std::string &text);

// One layer's keys inside Element; canvasW x canvasH is the canvas size.
void SaveImageLayer(const TImageLayer &layer, TProjectFile &file, TElementDocXML *element,
                    int canvasW, int canvasH);
void LoadImageLayer(TImageLayer &layer, const TProjectFile &file, TElementDocXML *element,
                    int canvasW, int canvasH);
void SaveTextLayer(const TTextLayer &layer, TProjectFile &file, TElementDocXML *element,
                   int canvasW, int canvasH);
void LoadTextLayer(TTextLayer &layer, const TProjectFile &file, TElementDocXML *element,
                   int canvasW, int canvasH);

// A typed text as it is stored in the canvas text: the escape tokens of the text form stand for
// the characters they encode, and an edge that would join the element's own tokens is broken.
std::string StorableLogoText(const std::string &text);
