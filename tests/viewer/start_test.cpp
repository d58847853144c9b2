// Where the window starts: a folder or file from the command line, a path that
// can't be opened, and the installed copy's start in the Pictures folder.
#include <cstdlib>
#include <optional>

#include "platform/core/user_folders.h"
#include "tests/viewer/form1_fixture.h"
#include "viewer/command_line.h"
#include "viewer/rules/filters.h"
#include "viewer/rules/titles.h"
#include "viewer/start_folder.h"

namespace viewer::testing {
namespace {

// Adds a folder beside the base fixture's folder_, which the tests below treat as the program's
// own, so the path alone tells opening the argument from falling back.
class StartTest : public Form1Test {
  protected:
    testsupport::TempFolder textures_;
};

TEST_F(StartTest, AFolderArgumentOpensThatFolderWithNothingShown) {
    // With one file listed, the index of -1 below means that nothing is chosen, not that the list
    // is empty.
    SaveTexture(textures_, "a.bmp", DistinctTexture(4, 4));
    start(textures_.path());
    EXPECT_EQ(form_->DirList().path(), textures_.path());
    EXPECT_EQ(listedNames(), std::vector<std::string>{"a.bmp"});
    EXPECT_EQ(form_->FileList().listIndex(), -1);
    EXPECT_EQ(form_->windowTitle(), BaseTitle());
    EXPECT_TRUE(messages_.empty());
}

struct FileCase {
    const char* name;
    int filter;  // the entry the filter moves to
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in FileCase's namespace;
// otherwise a failing case prints as raw bytes.
void PrintTo(const FileCase& testCase, std::ostream* out) { *out << testCase.name; }

class FileArgumentTest : public StartTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(FileArgumentTest, OpensItsFolderWithTheFileShownUnderTheFirstFilterListingIt) {
    // A 3 × 3 neighbour that sorts before the argument: showing the folder's first entry instead
    // would give another name, size and tiling.
    SaveTexture(textures_, "first.bmp", DistinctTexture(3, 3));
    const QImage texture = DistinctTexture(6, 5);
    const std::string path = SaveTexture(textures_, GetParam().name, texture);
    start(path);
    EXPECT_EQ(form_->DirList().path(), textures_.path());
    EXPECT_EQ(form_->PatternCombo().listIndex(), GetParam().filter);
    EXPECT_EQ(form_->FileList().fileName(), GetParam().name);
    EXPECT_EQ(form_->windowTitle(), FileTitle(path, 6, 5));
    EXPECT_TRUE(tiledWith(texture));
    EXPECT_TRUE(messages_.empty());
}

// The name lambda drops the seven characters of "second.", leaving bmp and png. A name added here
// must be at least that long, or substr throws, and what remains must be unique.
INSTANTIATE_TEST_SUITE_P(Filters, FileArgumentTest,
                         ::testing::Values(FileCase{"second.bmp", kDefaultFilterIndex},
                                           FileCase{"second.png", 7}),
                         [](const auto& info) { return std::string(info.param.name).substr(7); });

TEST_F(StartTest, ANonUtf8PathWorks) {
    // The single bytes 0xE4 and 0xFC are not valid UTF-8 here, so the comparisons fail if the path
    // is decoded with replacement characters on the way.
    const std::string folder = textures_.makeFolder("m\xe4rz");
    const std::string path = folder + "/ziegel\xfc.bmp";
    SaveTexture(textures_, "m\xe4rz/ziegel\xfc.bmp", DistinctTexture(4, 2));
    start(path);
    EXPECT_EQ(form_->FileList().path(), folder);
    EXPECT_EQ(form_->FileList().fileName(), "ziegel\xfc.bmp");
    EXPECT_EQ(form_->windowTitle(), FileTitle(path, 4, 2));
}

TEST_F(StartTest, APathThatCannotBeOpenedIsNamedThenTheProgramFolderOpens) {
    const std::string missing = textures_.file("gone.bmp");
    start(missing);
    // ASSERT, because the next lines index messages_[0] and an empty list must stop the test
    // first.
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_[0].contains(QString::fromStdString(missing)))
        << messages_[0].toStdString();
    EXPECT_TRUE(messages_[0].contains(QStringLiteral("No such file or directory")))
        << messages_[0].toStdString();
    EXPECT_EQ(form_->DirList().path(), folder_.path());
    EXPECT_EQ(form_->windowTitle(), BaseTitle());
}

// Sets an environment variable for one test.
class ScopedEnv {
  public:
    // Copies the old value, since setenv may invalidate what getenv returned, but keeps only the
    // pointer to the name, which must outlive this object; string literals do.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    // An empty optional means the variable was unset, so it is unset again; one that was set to ""
    // gets its empty string back.
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(StartTest, TheInstalledCopyStartsInPicturesElseHome) {
    // Declared before the variables that point at them: destruction runs in reverse, so the
    // environment is restored before these folders end. XDG_CONFIG_HOME is replaced too, to keep
    // the user's own configuration out of the result.
    const testsupport::TempFolder home;
    const testsupport::TempFolder config;
    const ScopedEnv homeVariable("HOME", home.path());
    const ScopedEnv configVariable("XDG_CONFIG_HOME", config.path());
    const std::string bin = folder_.path();
    const std::string elsewhere = textures_.path();
    // "Bilder" instead of "Pictures" shows that the name comes from this file and is not assumed.
    config.write("user-dirs.dirs",
                 "# written by xdg-user-dirs-update\n"
                 "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                 "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    // Named but not there yet: home.
    EXPECT_EQ(DefaultStartFolder(bin, bin), home.path());
    // Once the folder exists, the same call gives another answer, so a result must not be kept
    // from one call to the next.
    const std::string pictures = home.makeFolder("Bilder");
    SaveTexture(home, "Bilder/holz.jpg", DistinctTexture(4, 4));
    EXPECT_EQ(DefaultStartFolder(bin, bin), pictures);
    // A copy anywhere else starts in its own folder.
    EXPECT_EQ(DefaultStartFolder(elsewhere, bin), elsewhere);

    form_ = std::make_unique<Form1>(DefaultStartFolder(bin, bin));
    form_->loadAndShow();
    EXPECT_EQ(form_->DirList().path(), pictures);
    EXPECT_EQ(listedNames(), std::vector<std::string>{"holz.jpg"});
}

TEST(UserFolders, ReadLikeXdgUserDir) {
    const std::string home = "/home/ana";
    struct Case {
        const char* text;
        std::optional<std::string> folder;
    };
    // Accepted values lose a trailing slash and the backslashes before quotes, the last of two
    // entries wins, and the final newline may be missing.
    const Case cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/ana/Pictures"},
        {"  XDG_PICTURES_DIR = \"/srv/art/\"\n", "/srv/art"},
        {"XDG_PICTURES_DIR=\"$HOME/My \\\"Best\\\" Pictures\"", "/home/ana/My \"Best\" Pictures"},
        {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "/home/ana/b"},
        {"XDG_PICTURES_DIR=\"$HOME/\"\n", std::nullopt},           // turned off
        {"XDG_PICTURES_DIR=\"relative/path\"\n", std::nullopt},    // not allowed
        {"XDG_PICTURES_DIR=$HOME/Pictures\n", std::nullopt},       // unquoted
        {"#XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", std::nullopt},  // a comment
        {"XDG_PICTURES_DIRS=\"$HOME/Pictures\"\n", std::nullopt},  // another key
        {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", std::nullopt},
    };
    for (const Case& entry : cases)
        EXPECT_EQ(platform::UserFolderIn(entry.text, "PICTURES", home), entry.folder) << entry.text;
}

TEST(CommandLine, ReadsOptionsAndOnePathOrThePathsToScore) {
    using Action = CommandLine::Action;
    struct Case {
        std::vector<std::string> arguments;
        Action action;
        std::string path;
        std::vector<platform::BytePath> paths = {};
    };
    // Relative paths are joined to "/work" and simplified: "../art/./tex.bmp" becomes
    // "/work/../art/./tex.bmp", then "/art/tex.bmp". No argument is a run with an empty path, but
    // one empty argument is misuse. After "--" a leading dash belongs to the name.
    const Case cases[] = {
        {{}, Action::Run, ""},
        {{"tex.bmp"}, Action::Run, "/work/tex.bmp"},
        {{"../art/./tex.bmp"}, Action::Run, "/art/tex.bmp"},
        {{"/srv/\xff\xfe/"}, Action::Run, "/srv/\xff\xfe"},
        {{"--help"}, Action::Help, ""},
        {{"-h"}, Action::Help, ""},
        {{"--version"}, Action::Version, ""},
        {{"--", "--help"}, Action::Run, "/work/--help"},
        {{"--bogus"}, Action::Misuse, ""},
        {{"a.bmp", "b.bmp"}, Action::Misuse, ""},
        {{""}, Action::Misuse, ""},
        {{"--seams", "a.bmp", "/srv/tex/"}, Action::Seams, "", {"/work/a.bmp", "/srv/tex"}},
        {{"a.bmp", "--seams", "--", "--b"}, Action::Seams, "", {"/work/a.bmp", "/work/--b"}},
        {{"--seams"}, Action::Misuse, ""},
        {{"--seams", "a.bmp", "--bogus"}, Action::Misuse, ""},
    };
    for (const Case& entry : cases) {
        const CommandLine line = ParseCommandLine(entry.arguments, "/work");
        EXPECT_EQ(line.action, entry.action) << ::testing::PrintToString(entry.arguments);
        EXPECT_EQ(line.path, entry.path) << ::testing::PrintToString(entry.arguments);
        EXPECT_EQ(line.paths, entry.paths) << ::testing::PrintToString(entry.arguments);
        // Checks both directions: misuse must bring a problem text, and the other actions must
        // bring none.
        EXPECT_EQ(line.problem.empty(), entry.action != Action::Misuse);
    }
    EXPECT_TRUE(HelpText().starts_with("Usage: mosaivo [FOLDER | FILE]\n"));
    EXPECT_TRUE(VersionText().starts_with("mosaivo 1.0.0.0\n"));
}

}  // namespace
}  // namespace viewer::testing
