#include "testkit/Kit.h"
#include "tests/support/Shared.h"
#include <vector>
