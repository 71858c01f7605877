#pragma once
// The captions of the 24 gradient styles, in the order of the styles' numbers; every gradient
// list of the program (slide backgrounds, shape and text fills) shows them in this order.

#include <string>
#include <vector>

const std::vector<std::string> &GradientStyleCaptions();
