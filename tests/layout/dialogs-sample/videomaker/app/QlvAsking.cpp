// The video maker's window asking the user.
#include "videomaker/app/QlvAsking.h"

bool TQlvAsking::Confirm() { return ZelMessageBox("Продолжить?", TMsgFlags::YesNoQuestion) == 6; }
