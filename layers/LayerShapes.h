#pragma once
// The four shape kinds: an image layer whose outline is a rounded rectangle, a triangle, an
// ellipse or a star instead of the picture's rectangle. Size comes from radius1..3 and
// numPoints in layer units, not from the fill texture, which is stretched over the shape's box.
// A degenerate shape (zero or non-finite size, a star of fewer than 3 tips) builds no mesh.
//
// Threads: as TLayerImage.

#include "layers/LayerImage.h"

#include <vector>

class TLayerShape : public TLayerImage {
public:
    void createGeometry(bool aFirstLoad) override;
    // The closed outline at the layer's depth, centred on the origin; empty when degenerate.
    virtual std::vector<TCustomVertex> outline() const = 0;

protected:
    TLayerShape();
};

class TLayerRectangle : public TLayerShape {
public:
    TLayerRectangle();
    std::unique_ptr<TLayer> Allocate() const override;
    std::vector<TCustomVertex> outline() const override;
};

class TLayerTriangle : public TLayerShape {
public:
    TLayerTriangle();
    std::unique_ptr<TLayer> Allocate() const override;
    std::vector<TCustomVertex> outline() const override;
};

class TLayerEllipce : public TLayerShape { // the ellipse
public:
    TLayerEllipce();
    std::unique_ptr<TLayer> Allocate() const override;
    std::vector<TCustomVertex> outline() const override;
};

class TLayerStar : public TLayerShape {
public:
    TLayerStar();
    std::unique_ptr<TLayer> Allocate() const override;
    std::vector<TCustomVertex> outline() const override;
};
