#pragma once
#include "../../tests/support/Shared.h"
#include "../../testkit/Kit.h"
  #  include <tests/support/Shared.h>
