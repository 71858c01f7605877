#pragma once
// The text tools' font chooser, which draws each family in its own face with a sample, and the
// shape control the forms use as a clickable colour swatch. User-interface thread only.

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QPen>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

// A family as the font list reports it: whether it scales (outline fonts; the others are listed
// but take no part in the samples) and which of the three character sets it offers.
struct TFontFamily {
    std::string Name;
    bool Scalable = true;
    bool Western = false, Symbol = false, Cyrillic = false;
};
std::vector<TFontFamily> SystemFontFamilies();

class TFontsBox : public QComboBox {
    Q_OBJECT
public:
    explicit TFontsBox(QWidget *parent = nullptr);

    QColor SelectedColor;     // background of the selected item
    QColor SelectedFontColor; // its text
    bool ShowRussiansCaption = true;
    static constexpr int ItemHeight = 20;

    void UpdateFonts();
    void UpdateFonts(const std::vector<TFontFamily> &families);
    const std::vector<std::string> &AnsiFonts() const { return FAnsiFonts; }
    const std::vector<std::string> &SymbolsFonts() const { return FSymbolsFonts; }
    const std::vector<std::string> &RussiansFonts() const { return FRussiansFonts; }

    // How an item is drawn: its name in its own face or the box's, and the sample beside it.
    struct TItemLook {
        bool NameInOwnFace = false;
        QString Sample;
        bool operator==(const TItemLook &) const = default;
    };
    TItemLook ItemLook(const QString &name) const;
    void DrawItem(QPainter &painter, const QRect &rect, int index, bool selected,
                  bool editPart) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<std::string> FAnsiFonts, FSymbolsFonts, FRussiansFonts;
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TWZShape : public QWidget {
    Q_OBJECT
public:
    explicit TWZShape(QWidget *parent = nullptr);

    TShapeType Shape() const { return FShape; }
    const QPen &Pen() const { return FPen; }
    const QBrush &Brush() const { return FBrush; }
    void SetShape(TShapeType value);
    void SetBrush(const QBrush &value);
    std::function<void(TWZShape *)> OnMouseDown;

    // The figure's box within a control of that size: half the pen inside, square kinds centred.
    static QRect FigureRect(TShapeType shape, int width, int height, int penWidth);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    TShapeType FShape = stRectangle;
    QPen FPen{Qt::black, 1};
    QBrush FBrush{Qt::white};
};
