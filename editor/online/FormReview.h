#pragma once
// The review request (five days after the first start, then every two weeks, until declined or a
// link was followed) and the one-time e-book offer. User-interface thread only.

#include "editor/online/OnlineEnvironment.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class TFormReview : public QDialog {
    Q_OBJECT
public:
    TFormReview(QWidget *Owner, const TOnlineEnvironment &Environment);

    QLabel *LabelTitle;
    QLabel *LabelSubTitle;
    QPushButton *ButtonReview1; // the review form; closes with OK
    QPushButton *ButtonReview2; // the suggestion form; closes with OK
    QCheckBox *CheckBoxNoShow;
    QPushButton *ButtonCancel;
};

class TFormTipsVolume : public QDialog {
    Q_OBJECT
public:
    TFormTipsVolume(QWidget *Owner, const TOnlineEnvironment &Environment);

    QLabel *LabelSubTitle;
    QLabel *LabelTitle;
    QLabel *LabelContent;
    QLabel *LabelContents[7]; // LabelContent1 .. LabelContent7
    QPushButton *ButtonURL;   // the e-book page; closes with OK
};

// True when the review window was shown. Without a review or suggestion page nothing is asked.
bool ShowReviewRequest(QWidget *Owner, const TOnlineEnvironment &Environment);
// True when the e-book offer was shown (once per user). Nothing without a product site.
bool ShowTipsVolumeOffer(QWidget *Owner, const TOnlineEnvironment &Environment);
