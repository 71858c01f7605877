#pragma once
// Easing curves: a time between two key times becomes an eased value between two key values.
// Every animated quantity of the engine goes through here: key-frame values, transition
// progress and the path of a layer's centre between two key frames.

#include <array>
#include <cstdint>
#include <string_view>

// Ordinals are stored in project files ("EasingMode", "KeyFrameAnim"): never renumber.
// Any ordinal of em_Number or more is evaluated like em_Linear.
enum TOrvEasingMode : uint8_t {
    em_Linear,
    em_BackIn,
    em_BackOut,
    em_BackInOut,
    em_BackOutIn,
    em_BounceIn,
    em_BounceOut,
    em_BounceInOut,
    em_BounceOutIn,
    em_CircIn,
    em_CircOut,
    em_CircInOut,
    em_CircOutIn,
    em_CubicIn,
    em_CubicOut,
    em_CubicInOut,
    em_CubicOutIn,
    em_ExpoIn,
    em_ExpoOut,
    em_ExpoInOut,
    em_ExpoOutIn,
    em_QuadIn,
    em_QuadOut,
    em_QuadInOut,
    em_QuadOutIn,
    em_QuartIn,
    em_QuartOut,
    em_QuartInOut,
    em_QuartOutIn,
    em_QuintIn,
    em_QuintOut,
    em_QuintInOut,
    em_QuintOutIn,
    em_SineIn,
    em_SineOut,
    em_SineInOut,
    em_SineOutIn,
    em_ElasticIn,
    em_ElasticOut,
    em_ElasticInOut,
    em_ElasticOutIn,
    em_CurveIn,
    em_CurveOut,
    em_CurveSine,
    em_CurveCosine,
    em_Number
};

// Forward runs the curve once; Multi runs it N times inside the span, every odd run backwards.
enum TOrvDirectionMode : uint8_t { em_DirectionForward, em_DirectionMulti, em_DirectionNumber };

enum TOrvMovingMode : uint8_t {
    em_MovingLine,
    em_MovingMinArc,
    em_MovingMaxArc,
    em_MovingSin,
    em_MovingEllipse,
    em_MovingSpring,
    em_MovingNumber
};

// The animated values of a layer. Ordinals are stored in project files: never renumber.
enum TKeyFrameValues : int {
    KeyFrameValueAngleOXY,
    KeyFrameValueAngleOYZ,
    KeyFrameValueAngleOXZ,
    KeyFrameValueTranslateX,
    KeyFrameValueTranslateY,
    KeyFrameValueTranslateZ,
    KeyFrameValueScaleX,
    KeyFrameValueScaleY,
    KeyFrameValueScaleZ,
    KeyFrameValueAlpha,
    KeyFrameValueAlphaImage,
    KeyFrameValueShadowVecX,
    KeyFrameValueShadowVecY,
    KeyFrameValueShadowVecZ,
    KeyFrameValueContur,
    KeyFrameValueBorder,
    KeyFrameValueShadowContur,
    KeyFrameValueShadowColorX,
    KeyFrameValueShadowColorY,
    KeyFrameValueShadowColorZ,
    KeyFrameValueShadowColorW,
    KeyFrameValueLightDirPhi,
    KeyFrameValueLightDirTheta,
    KeyFrameValueConturColorX,
    KeyFrameValueConturColorY,
    KeyFrameValueConturColorZ,
    KeyFrameValueMaskPosX,
    KeyFrameValueMaskPosY,
    KeyFrameValueMaskScaleX,
    KeyFrameValueMaskScaleY,
    KeyFrameValueColorX,
    KeyFrameValueColorY,
    KeyFrameValueColorZ,
    KeyFrameValueColorZX,
    KeyFrameValueColorZY,
    KeyFrameValueColorZZ,
    KeyFrameValueFormValue1,
    KeyFrameValueFormValue2,
    SizeOfKeyFrameState
};

// Project files hold these ordinals.
static_assert(em_SineInOut == 35 && em_CurveCosine == 44 && em_Number == 45);
static_assert(KeyFrameValueTranslateX == 3 && KeyFrameValueAlpha == 9 &&
              KeyFrameValueMaskPosX == 26 && KeyFrameValueFormValue2 == 37 &&
              SizeOfKeyFrameState == 38);

// Every per-value array has one slot more than there are values; the last one is carried along.
constexpr int KeyFrameValueSlots = SizeOfKeyFrameState + 1;

// The curve f(t) of one mode for a normalised time t; em_Linear and unknown ordinals give t.
double EasingCurve(TOrvEasingMode aMode, double t);

class TOrvEasing {
public:
    TOrvEasing() = default;
    virtual ~TOrvEasing() = default;

    void Copy(const TOrvEasing &el);

    // The eased value at Time. Stores the mode, direction and repeat count it evaluates with.
    double CallValue(TOrvEasingMode aMode, TOrvDirectionMode aDirection, int aDirectionMultiNumber,
                     double Time, double StartTime, double EndTime, double StartValue,
                     double EndValue);

    // Captions, index = ordinal; shared by every instance.
    static const std::array<std::string_view, em_Number> mStr;
    static const std::array<std::string_view, 2> mDirectionStr;
    static const std::array<std::string_view, SizeOfKeyFrameState> mKeyFrameStr;

    TOrvEasingMode mMode = em_SineInOut;
    TOrvDirectionMode mDirection = em_DirectionForward;
    int32_t mDirectionMultiNumber = 5;

protected:
    // Stores the settings, then gives the curve value for Time strictly inside the span and
    // whether the run is a backward one of the oscillating direction.
    double easedFraction(TOrvEasingMode aMode, TOrvDirectionMode aDirection,
                         int aDirectionMultiNumber, double Time, double StartTime, double EndTime,
                         bool &backward);
};

// Moves a point from (x0, y0) to (x1, y1) along a line, arc, sine, ellipse or spring path.
class TOrvPositionEasing : public TOrvEasing {
public:
    TOrvPositionEasing();

    void Copy(const TOrvPositionEasing &el);

    // New end points; the cached path is rebuilt only when they or a setting changed.
    void Init(double x0, double y0, double x1, double y1);

    // The point of the path at Time, between the points of the last Init.
    void CallValue(TOrvEasingMode aMode, TOrvDirectionMode aDirection, int aDirectionMultiNumber,
                   double Time, double StartTime, double EndTime, double &X, double &Y);

    void SetMovingMode(TOrvMovingMode Mode);
    void SetRadius(double Value);
    void SetEllpiseDR(double Value);
    void SetOneWay(bool Value);

    TOrvMovingMode MovingMode() const { return mMovingMode; }
    double Amplitude() const { return mValueAmplitude; }
    double Period() const { return mValuePeriod; }
    double Radius() const { return mValueRadius; }
    double EllipseDR() const { return mValueEllipseDR; }
    bool OneWay() const { return mValueOneWay; }

    static const std::array<std::string_view, em_MovingNumber> mMovingStr;

    // The cached path of the last Init (read by trajectory drawing and tests).
    double mX0 = 0, mX1 = 0, mY0 = 0, mY1 = 0;
    double mPhi0 = 0, mPhi1 = 0, mPhi10 = 0, mPhi11 = 0;
    double mRadius = 0, mSinAngle = 0;
    double mXc = 0, mYc = 0, mXc1 = 0, mYc1 = 0;
    bool mFirstInit = true;

private:
    void buildArcs();
    void buildEllipse();
    void buildSpring();
    // Angle on the arc (or ellipse) of the run and the centre it turns about.
    void arcPoint(bool firstArc, double e, double yScale, double &X, double &Y) const;
    // The ratio the ellipse is built with: below 1 a steep chord would leave the arcsine's range.
    double ellipseRatio() const;

    TOrvMovingMode mMovingMode = em_MovingLine;
    double mValueAmplitude = 1.0;
    double mValuePeriod = 6.283185307179586;
    double mValueRadius = 1.0;
    double mValueEllipseDR = 1.5;
    bool mValueOneWay = false;
};
