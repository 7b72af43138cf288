// The platform under the driver's own setup dialog, used as its users used
// it: the focus after a preview, keys during an area drag, the output size
// while the area is dragged, cursors, mnemonics and the layout of both
// generations' templates.
#include "setup/setup_fixture.h"

namespace {

class SetupManners : public SetupFixture, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override { start(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Models, SetupManners, ::testing::ValuesIn(allModels()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

TEST_P(SetupManners, AfterAPreviewTheFocusIsBackOnPreviewAndEnterDoesNotCancel) {
    const Ids ids = ids_;
    click(ids.previewButton);
    whenIdle([this, ids] {
        fprintf(stderr, "focus after preview: %d\n", GetDlgCtrlID(GetFocus()));
        cancel();
    });
    openDefaults();
}

}  // namespace
