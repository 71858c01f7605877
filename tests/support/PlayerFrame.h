#pragma once
// The main window's player frame at a time of the show, as the user would see it there.

#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "editor/MainForm.h"
#include "engine/RenderThread.h"
#include "engine/show/SlideContainer.h"
#include "platform/bitmap32/Bitmap32.h"
#include "widgets/PositionControls.h"

// The player's frame at Time (seconds of the show), once Ready accepts it: pictures decode on
// the load thread, so the frame is drawn again until they are in.
inline TBitmap32 PlayerFrameAt(TMainForm &Form, double Time,
                               const std::function<bool(const TBitmap32 &)> &Ready) {
    TActionsOpenGL &gl = *Form.ActionsOpenGL;
    // The player takes the show's length on its next tick, as after opening a project.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return std::abs(gl.mAllTime - SlideContainer->mAllTime) < 1e-6; }));
    Form.TrackBar->SetPosition(
        static_cast<int64_t>(Time / std::max(gl.mAllTime, 0.001) * TActionsOpenGL::BarMax));
    gl.ChangeTrackBar(false);
    TBitmap32 frame;
    // Callers check the frame they get.
    (void)QTest::qWaitFor(
        [&] {
            gl.RenderThread->renderOneFrameAndWait();
            frame = gl.GrabFrame();
            return frame.Width() > 0 && Ready(frame);
        },
        10000);
    return frame;
}
