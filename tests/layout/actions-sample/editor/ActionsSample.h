#pragma once
// A sample action object for the check of action fields: one field of each kind.

class QWidget;

struct TSampleControls {
    QWidget *Panel = nullptr; // a plain struct's field may be set by anyone
};

class TActionsSample {
public:
    explicit TActionsSample(QWidget *Owner) : Owner(Owner) {}

    QWidget *const Owner; // set by the constructor only
    QWidget *Page = nullptr, *Button = nullptr;

private:
    QWidget *mHidden = nullptr;
};
