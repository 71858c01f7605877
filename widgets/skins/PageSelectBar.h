#pragma once
// The selection bar of a page selector: a strip of the look's picture under the header of the
// active page, which follows that header as the page changes or the headers move.
// User-interface thread only.

#include <QLabel>

#include <functional>
#include <initializer_list>

class TPageSelectBar : public QLabel {
    Q_OBJECT
public:
    static constexpr int BarHeight = 4;
    // Name: the bar's object name, which the look's recolour row uses. Area: where the bar goes,
    // in the parent's coordinates. Watched: the widgets whose moves and resizes move the bar.
    TPageSelectBar(const char *Name, QWidget *Parent, std::function<QRect()> Area,
                   std::initializer_list<QWidget *> Watched);

    // Moves the bar to its area, above its siblings; an empty area hides it.
    void Place();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<QRect()> FArea;
};
