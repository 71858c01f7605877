#pragma once
// The picture on a colour-choice button, and the colour dialog run with the user's own colours
// kept in the program settings ("Colors"), so that every colour dialog shares one list.
// User-interface thread only.

#include "widgets/ZelColorDialog.h"

class QAbstractButton;

// A Size x Size glyph: a square outlined in black from (1, 1) to (Size - 2, Size - 2), filled
// with Color, on a transparent ground. Nothing happens without a button.
void DrawColorGlyph(QAbstractButton *Glyph, TColor Color, int Size);

// Loads the custom colours into Dialog, runs it and, when the user pressed OK, stores them back.
bool ExecuteWithCustomColors(TZelColorDialog &Dialog);
