/*
 * Passes calls from the conversion chain, the presets and quality pages and the DVD making on to
 * the one window, which keeps the state and gives the answers. The exceptions are pumping events,
 * which goes to the application, and counting slides, which reads the global slide container.
 * Stopping the DVD work is cooperative: a flag is set in the window, and the work has to ask for
 * it.
 */
#include "videomaker/app/QlvFormHosts.h"

#include "engine/show/SlideContainer.h"
#include "videomaker/app/DesktopOpener.h"
#include "videomaker/app/QlvForm.h"
#include "widgets/UserDialogs.h"

#include <QCoreApplication>
#include <QPushButton>

bool TQlvConvertHost::ContinueWithMissingFiles(const std::string &ListText) {
    return FForm.ContinueWithMissingFiles(ListText);
}

void TQlvConvertHost::LineChanged(int Line, TLineState State) { FForm.LineChanged(Line, State); }

void TQlvConvertHost::ConvertFinished(const TConvertResult &Result) {
    FForm.ConvertFinished(Result);
}

TFrameSizePoint TQlvVideoMakerHost::ShowFrameSize() const { return FForm.ShowFrameSize(); }

int64_t TQlvVideoMakerHost::ShowDurationMs() const { return FForm.ShowDurationMs(); }

bool TQlvVideoMakerHost::DrawWatermark() const { return FForm.DrawWatermark(); }

void TQlvVideoMakerHost::SetDrawWatermark(bool Value) { FForm.SetDrawWatermark(Value); }

// Confirming a device takes the same path as Next on the parameters page, so the checks there run
// before a conversion starts.
void TQlvVideoMakerHost::DeviceConfirmed() { FForm.ConvertButtonClick(); }

bool TQlvVideoMakerHost::EditWatermark(TFrameSizePoint Background) {
    return FForm.EditWatermark(Background);
}

bool TQlvVideoMakerHost::HasWatermarkData() const { return FForm.HasWatermarkData(); }

void TQlvVideoMakerHost::QualityPageHeight(int Extra) { FForm.QualityPageHeight(Extra); }

// Handlers of clicks and timers run inside this call, so window state may differ when it returns;
// a caller should ask ChainStopped afterwards.
void TQlvDvdMakerHost::ProcessMessages() { QCoreApplication::processEvents(); }

bool TQlvDvdMakerHost::ChainStopped() const { return FForm.DvdStopped(); }

// Sets the flag that ChainStopped reads and interrupts nothing itself.
void TQlvDvdMakerHost::StopChain() { FForm.StopDvd(); }

void TQlvDvdMakerHost::ShowMessage(TDvdMessage Kind, const std::string &Text) {
    FForm.ShowMessage(Kind, Text);
}

bool TQlvDvdMakerHost::AskRetry(const std::string &Text) { return FForm.AskRetry(Text); }

bool TQlvDvdMakerHost::AskYes(const std::string &Text) { return FForm.Ask(Text); }

void TQlvDvdMakerHost::SetGauge(int Line, int Value) { FForm.SetGauge(Line, Value); }

void TQlvDvdMakerHost::LineRunning(int Line) { FForm.ShowLineState(Line, TLineState::Running); }
void TQlvDvdMakerHost::LineDone(int Line) { FForm.LineDone(Line); }

// Without a loaded show the container is null and the count is 0.
int TQlvDvdMakerHost::SlideCount() const { return SlideContainer ? SlideContainer->Count() : 0; }

bool TQlvDvdMakerHost::RenderSlideFrame(int Index, TBitmap32 &Frame) {
    return FForm.RenderSlideFrame(Index, Frame);
}

std::string TQlvDvdMakerHost::ChooseFile(TDvdFileChoice Kind) { return FForm.ChooseDvdFile(Kind); }

TUserDialogs &TQlvDvdMakerHost::Dialogs() { return FForm.Dialogs(); }

TUserDialogs &TQlvVideoMakerHost::Dialogs() { return FForm.Dialogs(); }

void TQlvDvdMakerHost::ShowDvdPage(TDvdPage Page) { FForm.ShowDvdPage(Page); }

// Goes through the command, because the buttons take their states from their actions.
void TQlvDvdMakerHost::EnableNext(bool Value) { FForm.Commands.SetEnabled("ActionNext", Value); }

void TQlvDvdMakerHost::OpenFolder(const std::string &Path) { FForm.Desktop().Open(Path); }
