#pragma once
// The picture of a project file on the desktop ("Resources/Project.png"): a strip of film with a
// play sign on a rounded tile. Drawn here so that the generator and a check draw the same.

#include <QImage>

inline constexpr int ProjectIconSize = 128;

QImage DrawProjectIcon(int Size = ProjectIconSize);
