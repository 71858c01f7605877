#pragma once
// An action object with a callback field (refused) beside a control with an event (allowed).

#include <functional>

class TActionsSeamed {
public:
    std::function<void()> OnSelected;
};

class TSeamedButton {
public:
    std::function<void()> OnClick;
};
