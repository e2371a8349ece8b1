#include "host/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fixture.h"
#include "host/registry.h"
#include "sheet/category_order.h"

namespace kestgagv {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

class FileIoTest : public testing::ScratchHostTest {
 protected:
  FileIoTest() : ScratchHostTest("files"), dir(scratch_.path()) {}
  const fs::path& dir;
};

TEST_F(FileIoTest, TwoProcessesSavingAtOnceNeverTearTheSettingsFile) {
  const std::string path = (dir / "settings.json").string();
  constexpr int kSaves = 150;
  auto saver = [&](const char* tag) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    SettingsStore store;
    int failures = 0;
    for (int i = 0; i < kSaves; ++i) {
      store.ClearTree("");
      // Sizes differ from save to save, so a torn file could not parse.
      for (int k = 0; k <= i % 40; ++k) {
        store.SetString(std::string("Dialogs\\") + tag, "v" + std::to_string(k),
                        std::string(k * 7, 'x'));
      }
      failures += !store.SaveFile(path).ok;
    }
    ::_exit(failures == 0 ? 0 : 1);
  };
  const pid_t a = saver("A"), b = saver("B");
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  int reads = 0, bad = 0;
  for (int alive = 2; alive > 0;) {
    SettingsStore reader;
    if (fs::exists(path)) {
      ++reads;
      const SettingsIoResult r = reader.LoadFile(path);
      if (!r.ok) {
        ++bad;
        ADD_FAILURE() << r.error;
      }
    }
    alive = 0;
    for (pid_t pid : {a, b}) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == 0) {
        ++alive;
      } else if (pid > 0) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
      }
    }
    if (bad > 0) break;
  }
  ::waitpid(a, nullptr, 0);
  ::waitpid(b, nullptr, 0);
  EXPECT_GT(reads, 0);
  SettingsStore last;
  EXPECT_TRUE(last.LoadFile(path).ok);
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "settings.json" || name == "settings.json.lock") << "left behind: " << name;
  }
}

TEST_F(FileIoTest, ASymlinkedCategoryOrderFileLeavesItsTargetUntouched) {
  const fs::path victim = dir / "victim.txt";
  std::ofstream(victim) << "precious";
  fs::create_symlink(victim, CategoryOrderPath());
  EmptyCategoryOrderFile();
  EXPECT_EQ(Read(victim), "precious");
  EXPECT_FALSE(fs::is_symlink(CategoryOrderPath())) << "the link itself is replaced";
  fs::remove(CategoryOrderPath());
  fs::create_symlink(victim, CategoryOrderPath());
  EXPECT_TRUE(WriteCategoryOrderFile("orders"));
  EXPECT_EQ(Read(victim), "precious");
  EXPECT_EQ(Read(CategoryOrderPath()), "orders");
}

TEST_F(FileIoTest, OnlyAFolderOfTheUsersOwnIsTakenAsTheTemporaryFolder) {
  std::string error;
  const fs::path fresh = dir / "fresh";
  ASSERT_TRUE(EnsurePrivateDirectory(fresh.string(), &error)) << error;
  struct stat st {};
  ASSERT_EQ(::lstat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(EnsurePrivateDirectory(fresh.string(), &error)) << "an existing one of ours";

  const fs::path open = dir / "open";
  fs::create_directory(open);
  fs::permissions(open, fs::perms::all);
  const fs::path link = dir / "link";
  fs::create_directory_symlink(fresh, link);
  const fs::path file = dir / "file";
  std::ofstream(file) << "x";
  const struct {
    fs::path path;
    const char* why;
  } kRefused[] = {{open, "others may write"}, {link, "symbolic link"}, {file, "not a folder"}};
  for (const auto& c : kRefused) {
    error.clear();
    EXPECT_FALSE(EnsurePrivateDirectory(c.path.string(), &error)) << c.path;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
}

TEST_F(FileIoTest, TheHostRefusesAForeignDefaultTemporaryFolder) {
  // Another user's link where the host's default folder would be, pointing at the victim's files.
  const fs::path victimDir = dir / "victim";
  fs::create_directory(victimDir);
  std::ofstream(victimDir / "fclo.tmp") << "precious";
  fs::create_directory(dir / "tmp");
  fs::create_directory_symlink(victimDir, dir / "tmp" / ("kestgagv-" + std::to_string(::getuid())));
  const std::string cmd = "env -u XDG_RUNTIME_DIR TMPDIR='" + (dir / "tmp").string() + "' '" +
                          KESTGAGV_CLI + "' run bar --settings '" + (dir / "s.json").string() +
                          "' -e 'drag region x1; ok' 2>'" + (dir / "err").string() + "'";
  const int raw = std::system(cmd.c_str());
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
  EXPECT_NE(Read(dir / "err").find("symbolic link"), std::string::npos) << Read(dir / "err");
  EXPECT_EQ(Read(victimDir / "fclo.tmp"), "precious");
  EXPECT_FALSE(fs::exists(dir / "s.json")) << "bad input never writes the settings";
}

}  // namespace
}  // namespace kestgagv
