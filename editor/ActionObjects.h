#pragma once
// The main window's action objects of the interface texts, the show templates and the titles, in
// one include; the main window makes and frees them in its order.

#include <string>

#include "editor/ActionsLocalization.h"
#include "editor/templates/ActionsShowTemplates.h"
#include "editor/templates/ActionsTitles.h"

