// One store and reload of the slide editor's text page with an 800-character text: what the
// page's timer does after a burst of edits (needs an X server, Xvfb in the runs).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "../slideeditor/EditorBenchSupport.h"
#include "dialogs/QtUserDialogs.h"
#include "engine/RenderThread.h"
#include "engine/show/Slide.h"
#include "engine/texturecache/LoadThread.h"
#include "layers/ShowAccess.h"
#include "project/LayerRoutines.h"
#include "slideeditor/FormEditor.h"
#include "slideeditor/textpages/TextPages.h"

namespace {

// 800 characters in lines of 40, as a long caption would be typed.
QString longText() {
    QString text;
    for (int i = 0; text.size() < 800; ++i)
        text += (i % 40 == 39) ? QChar('\n') : QChar(u'а' + i % 32);
    return text.left(800);
}

void BM_TextPageStoreAndReload800Characters(benchmark::State &state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("the editor needs an X server");
        return;
    }
    application();
    benchFolder();
    prepareShow();
    TLoadThread loader;
    loader.Start();
    BenchHost host;
    {
        TQtUserDialogs dialogs; // the benchmarks open no dialog
        TFormEditor editor(&host, dialogs);
        editor.show();
        QApplication::processEvents();
        editor.AddText();
        TTextPage *page = nullptr;
        for (auto &p : editor.PropertyPages)
            if (auto *text = dynamic_cast<TTextPage *>(p.get()))
                page = text;
        const QString texts[] = {longText(), longText().replace(u'а', u'б')};
        int turn = 0;
        for (auto _ : state) {
            page->EditText->setPlainText(texts[turn++ % 2]); // starts the timer, which is stopped
            page->TimerUpdateText->stop();
            page->ComponentsToText();
            page->TextToComponents();
        }
        editor.ButtonCancel->click();
    }
    loader.Close();
    SlideContainer.reset();
}
BENCHMARK(BM_TextPageStoreAndReload800Characters)->Unit(benchmark::kMillisecond);

} // namespace
