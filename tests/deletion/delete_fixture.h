#pragma once

#include <sys/stat.h>

#include <string>

#include "app/form1_commands.h"
#include "tests/platform/trash/trash_test_support.h"
#include "tests/viewer/form1_fixture.h"
#include "viewer/rules/titles.h"

namespace deletion::testing {

// The main window with its Delete command on a folder of textures tex0.bmp,
// tex1.bmp, ..., each with its own size so the title tells which one is
// shown, and a home trash of its own.
class DeleteFixture : public viewer::testing::Form1Test {
  protected:
    static std::string name(int texture) { return "tex" + std::to_string(texture) + ".bmp"; }

    void startWithTextures(int count) {
        for (int i = 0; i < count; ++i)
            viewer::testing::SaveTexture(folder_, name(i),
                                         viewer::testing::DistinctTexture(10 + i, 4));
        start();
        app::InstallDeleteCommand(*form_, app::ShowFileOperationFailures);
    }
    // A selection shown as the file list's Click shows it.
    void select(int index) {
        form_->FileList().setListIndex(index);
        form_->FileList_Click();
    }
    bool inTrash(const std::string& file) const {
        struct stat info;
        return stat((trash_.trashFolder() + "/files/" + file).c_str(), &info) == 0;
    }
    QString titleOf(int texture) const {
        return viewer::FileTitle(folder_.file(name(texture)), static_cast<int16_t>(10 + texture),
                                 4);
    }

    trashtest::ScopedHomeTrash trash_;
};

}  // namespace deletion::testing
