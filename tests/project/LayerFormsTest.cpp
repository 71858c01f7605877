// The table of layer forms: every row makes its own kind, is found by its class name and by its
// type, and has a pinned file form; a stored layer no row reads never lands on a layer of the
// slide.

#include "KalvarisPaths.h"
#include "project/layerforms/LayerForm.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "core/ProjectFile.h"
#include "layers/LayerBackground.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/ProjectDocument.h"
#include "project/SlideXML.h"
#include "tests/project/ShowFixture.h"

namespace {

std::set<std::string> pinnedCases() {
    std::ifstream in(std::string(KALVARIS_TEST_DATA_DIR) + "/layer-file-forms.sha256");
    std::set<std::string> cases;
    for (std::string line; std::getline(in, line);)
        if (line.size() > 66)
            cases.insert(line.substr(66));
    return cases;
}

class LayerFormsTest : public ShowFixture {};

TEST_F(LayerFormsTest, EveryRowMakesItsKindAndHasAPinnedFileForm) {
    const std::set<std::string> pinned = pinnedCases();
    ASSERT_FALSE(LayerForms().empty());
    for (const TLayerForm &form : LayerForms()) {
        SCOPED_TRACE(form.ClassName);
        EXPECT_TRUE(pinned.count(std::string("kind ") + form.ClassName))
            << "a new kind needs its file form pinned by LayerFileFormTest";
        ASSERT_TRUE(form.Make && form.Write && form.Read);
        const auto layer = form.Make();
        EXPECT_EQ(LayerFormOf(*layer), &form);
        EXPECT_EQ(LayerFormOfClass(form.ClassName), &form);
        if (form.OlderClassName) {
            EXPECT_EQ(LayerFormOfClass(form.OlderClassName), &form);
        }
    }
    // The player's frame is added again when it draws: no document holds it.
    EXPECT_EQ(LayerFormOf(TLayerRamka()), nullptr);
}

TEST_F(LayerFormsTest, ARestoredLayerWithoutAClassLeavesThePlayersFrameAlone) {
    TSlide slide;
    slide.Add(std::make_unique<TZelLayerRectangle>());
    auto frame = std::make_unique<TLayerRamka>();
    frame->ID = 7;
    frame->z = -3;
    TLayer *player = frame.get();
    slide.Add(std::move(frame));
    TProjectFile file;
    TElementDocXML *element = file.SimploXML().CreateRoot("Slide0");
    SaveSlideToXML(&slide, &file, element, TSlideWriteOptions{});
    // A damaged step: a layer with the frame's id and no class.
    TElementDocXML *stray = file.AddElementXML("Layer1", element);
    file.WriteInteger(stray, "Id", 7);
    file.WriteDouble(stray, "Z", 9);
    file.WriteInteger(element, "LayerCount", 2);

    RestoreSlideFromXML(show, &slide, element, &file, TSlideReadOptions{}, false);

    ASSERT_EQ(slide.Count(), 2);
    EXPECT_EQ(player->z, -3);
    EXPECT_EQ(LayerClassName(*slide.GetItems(0)) + LayerClassName(*slide.GetItems(1)),
              "TZelLayerRectangle");
}

// A kind that has no file form: a new kind whose row was forgotten.
class TLayerWithoutForm : public TLayerImage {
public:
    std::unique_ptr<TLayer> Allocate() const override {
        return std::make_unique<TLayerWithoutForm>();
    }
};

std::string projectBytes(const std::string &file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(LayerFormsTest, ASaveRefusesALayerWithoutAFormAndKeepsTheSavedProject) {
    show->AddSlide(std::make_unique<TSlide>());
    TSlide &slide = *show->GetItems(0);
    slide.Add(std::make_unique<TZelLayerRectangle>());
    slide.Add(std::make_unique<TLayerRamka>()); // never stored, never refused
    slide.Add(std::make_unique<TLayerBackground>()); // the transitions' backdrop: the same
    const std::string project = path("show.qlvp");
    ASSERT_TRUE(SaveSlideShowToFile(project, TShowWriteOptions{}).Ok);
    const std::string saved = projectBytes(project);

    slide.Add(std::make_unique<TLayerWithoutForm>());
    const TDocumentResult result = SaveSlideShowToFile(project, TShowWriteOptions{});

    EXPECT_FALSE(result.Ok);
    EXPECT_EQ(SaveFailureOf(result.Error), TSaveFailure::UnwritableShow) << result.Error;
    EXPECT_NE(result.Error.find("TLayerWithoutForm"), std::string::npos) << result.Error;
    EXPECT_EQ(projectBytes(project), saved);
}

} // namespace
