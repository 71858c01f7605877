#pragma once
// Controls drawn only from pictures: a button with two sets of state pictures (the second shown
// while the owner latches `Down`), and a panel painted from a left end, a middle and a right end.
// User-interface thread only.

#include <QImage>
#include <QWidget>

class TImageButton : public QWidget {
    Q_OBJECT
public:
    explicit TImageButton(QWidget *parent = nullptr);

    Qt::Alignment AlignImages = Qt::AlignHCenter;
    bool OffsetTextWithDown = false;
    int OffsetIconRigthX = 0, OffsetIconRigthY = 0;
    int OffsetImageX = 0, OffsetImageY = 0;
    QImage IconRigth; // picture at the right edge; writing it does not repaint

    // The eight state pictures: set 0 normal, set 1 while Down.
    enum TState { stNormal, stDown, stMove, stDisabled };
    void SetImage(int set, TState state, const QImage &picture);
    const QString &Text() const { return FText; }
    void SetText(const QString &text);
    bool Down() const { return FDown; }
    void SetDown(bool value);
    bool Pressed() const { return FDowning; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool Inside(QPointF point) const;
    const QImage &StatePicture() const;

    QString FText;
    bool FIsMultiTextMode = false;
    int FOffsetTextX = 0, FOffsetTextY = 0;
    bool FMoving = false;
    bool FDowning = false;
    bool FDown = false;
    QImage FImages[2][4];
    QImage FBackgroundImage;
};

class TImagePanel : public QWidget {
    Q_OBJECT
public:
    explicit TImagePanel(QWidget *parent = nullptr);

    bool Stretch = false;
    bool NotStretchCenter = false; // wins over Stretch
    QImage BackgroundL, BackgroundC, BackgroundR;

protected:
    void paintEvent(QPaintEvent *event) override;
};
