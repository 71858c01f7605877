#pragma once
// The action objects of the main window that later work fills: made and freed in their order by
// the main window, doing nothing until then.

#include <string>

#include "editor/ActionsLocalization.h"
#include "editor/templates/ActionsShowTemplates.h"
#include "editor/templates/ActionsTitles.h"

