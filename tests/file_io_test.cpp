/*
 * Checks how the host writes files: settings saved by two processes at once never appear torn to a
 * reader, a symlinked category-order file is replaced instead of written through, named output
 * files are written through links, pipes and devices, and only a private folder is taken as the
 * temporary folder. Each test runs in FileIoTest, whose dir is the scratch folder from
 * ScratchHostTest and is removed with the fixture. The concurrency test forks two saver processes
 * while the parent keeps loading the file. The last test runs the command-line program as a child
 * and checks its exit code and error text.
 */
#include "host/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "fixture.h"
#include "host/registry.h"
#include "sheet/category_order.h"

namespace kestgagv {
namespace {

namespace fs = std::filesystem;

// Reads the file in binary mode so the comparisons below see every byte exactly as written.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream buf;
  buf << in.rdbuf();
  return buf.str();
}

class FileIoTest : public testing::ScratchHostTest {
 protected:
  FileIoTest() : ScratchHostTest("files"), dir(scratch_.path()) {}
  // Refers into scratch_, which the base class constructs before this member, so dir stays valid
  // for the fixture's whole life.
  const fs::path& dir;
};

TEST_F(FileIoTest, TwoProcessesSavingAtOnceNeverTearTheSettingsFile) {
  const std::string path = (dir / "settings.json").string();
  constexpr int kSaves = 150;
  // Forks a child that makes kSaves saves and exits with 1 if any failed. The parent returns the
  // child's pid at once, or -1 if fork failed, which the asserts below catch.
  auto saver = [&](const char* tag) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    SettingsStore store;
    int failures = 0;
    for (int i = 0; i < kSaves; ++i) {
      // Clearing first makes each save hold only this round's values, so the file's length follows
      // i. For example, i = 45 gives i % 40 = 5, so six values, the last one 35 x's long.
      store.ClearTree("");
      // Sizes differ from save to save, so a torn file could not parse.
      for (int k = 0; k <= i % 40; ++k) {
        store.SetString(std::string("Dialogs\\") + tag, "v" + std::to_string(k),
                        std::string(k * 7, 'x'));
      }
      // ok is a bool, so !ok adds 0 or 1.
      failures += !store.SaveFile(path).ok;
    }
    ::_exit(failures == 0 ? 0 : 1);
  };
  const pid_t a = saver("A"), b = saver("B");
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  int reads = 0, bad = 0;
  // Keeps loading while either child runs, so reads overlap the saves. A file that fails to parse
  // counts as bad and ends the loop after this pass.
  for (int alive = 2; alive > 0;) {
    SettingsStore reader;
    // Before the first save completes there may be no file, so a missing file is skipped rather
    // than counted as bad.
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
      // WNOHANG returns 0 while the child still runs. A later poll of a child already reaped fails
      // and leaves status at 0, which reads as a clean exit, so the check passes again.
      if (::waitpid(pid, &status, WNOHANG) == 0) {
        ++alive;
      } else if (pid > 0) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
      }
    }
    // The children are still reaped after the loop, so breaking early leaves no zombies.
    if (bad > 0) break;
  }
  ::waitpid(a, nullptr, 0);
  ::waitpid(b, nullptr, 0);
  // At least one read must have overlapped the saves, or the test shows nothing.
  EXPECT_GT(reads, 0);
  SettingsStore last;
  EXPECT_TRUE(last.LoadFile(path).ok);
  // Only the settings file and its lock file may remain, so any temporary file a save writes
  // beside it must be gone.
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "settings.json" || name == "settings.json.lock") << "left behind: " << name;
  }
}

// Both emptying and writing the category-order file must replace a link at its path with a regular
// file and leave the link's target unchanged.
TEST_F(FileIoTest, ASymlinkedCategoryOrderFileLeavesItsTargetUntouched) {
  const fs::path victim = dir / "victim.txt";
  std::ofstream(victim) << "precious";
  fs::create_symlink(victim, CategoryOrderPath());
  EmptyCategoryOrderFile();
  EXPECT_EQ(Read(victim), "precious");
  EXPECT_FALSE(fs::is_symlink(CategoryOrderPath())) << "the link itself is replaced";
  // The link is made again because the first call left a regular file in its place.
  fs::remove(CategoryOrderPath());
  fs::create_symlink(victim, CategoryOrderPath());
  EXPECT_TRUE(WriteCategoryOrderFile("orders"));
  EXPECT_EQ(Read(victim), "precious");
  EXPECT_EQ(Read(CategoryOrderPath()), "orders");
}

// A file a person names (`render -o`, `--settings`) is written as they mean it: through a link
// (a dangling one creates its target), into a pipe, over a regular file in that file's mode; a
// folder is refused. Before, the link or the pipe itself was replaced by a regular file.
TEST_F(FileIoTest, ANamedFileIsWrittenThroughLinksAndIntoPipes) {
  std::string error;
  const fs::path real = dir / "real.json", link = dir / "link.json";
  std::ofstream(real) << "old";
  // Mode 0640 is unusual enough that the check below can tell the file kept its own mode rather
  // than getting a default one.
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(real, link);
  ASSERT_TRUE(WriteThrough(link.string(), "new", &error)) << error;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Read(real), "new");
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  const fs::path made = dir / "made.json", dangling = dir / "dangling.json";
  fs::create_symlink(made, dangling);
  SettingsStore store;
  store.SetString("Dialogs\\bar", "v", "kept");
  ASSERT_TRUE(store.SaveFile(dangling.string()).ok);
  EXPECT_TRUE(fs::is_symlink(dangling));
  SettingsStore back;
  ASSERT_TRUE(back.LoadFile(made.string()).ok) << "the link's target is created";

  const fs::path pipe = dir / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::string heard;
  // Opening a FIFO for writing blocks until a reader opens it, so the reader starts on its own
  // thread before WriteThrough and is joined only after it returns.
  std::thread reader([&] { heard = Read(pipe); });
  EXPECT_TRUE(WriteThrough(pipe.string(), "through the pipe", &error)) << error;
  reader.join();
  EXPECT_EQ(heard, "through the pipe");
  EXPECT_TRUE(fs::is_fifo(pipe));

  // dir is a folder, so the write is refused with an error that says so.
  EXPECT_FALSE(WriteThrough(dir.string(), "x", &error));
  EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
}

// `render -o /dev/null` as root replaced the system's null device with a regular file: a device
// is written into and stays a device (one of our own, made in the test's folder).
TEST_F(FileIoTest, ADeviceIsWrittenIntoNeverReplaced) {
  const fs::path null = dir / "null";
  // Making a character device needs root. Without it, mknod fails and the test is skipped rather
  // than failed.
  if (::mknod(null.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
    GTEST_SKIP() << "making a device node needs root";
  }
  // The mode is read after creation because the umask may have narrowed 0666.
  const fs::perms mode = fs::status(null).permissions();
  std::string error;
  EXPECT_TRUE(WriteThrough(null.string(), "thrown away", &error)) << error;
  EXPECT_TRUE(fs::is_character_file(null));
  EXPECT_EQ(fs::status(null).permissions(), mode);
}

TEST_F(FileIoTest, OnlyAFolderOfTheUsersOwnIsTakenAsTheTemporaryFolder) {
  std::string error;
  const fs::path fresh = dir / "fresh";
  ASSERT_TRUE(EnsurePrivateDirectory(fresh.string(), &error)) << error;
  struct stat st {};
  ASSERT_EQ(::lstat(fresh.c_str(), &st), 0);
  // A newly made folder must have exactly mode 0700, so only the owner can use it.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(EnsurePrivateDirectory(fresh.string(), &error)) << "an existing one of ours";

  const fs::path open = dir / "open";
  fs::create_directory(open);
  // perms::all gives 0777, so others may write and the folder must be refused.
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
  // The link sits in TMPDIR under the name kestgagv- followed by the user id.
  fs::create_directory_symlink(victimDir, dir / "tmp" / ("kestgagv-" + std::to_string(::getuid())));
  // Unsetting XDG_RUNTIME_DIR and setting TMPDIR make the planted folder the one the host's
  // default would choose.
  const std::string cmd = "env -u XDG_RUNTIME_DIR TMPDIR='" + (dir / "tmp").string() + "' '" +
                          KESTGAGV_CLI + "' run bar --settings '" + (dir / "s.json").string() +
                          "' -e 'drag region x1; ok' 2>'" + (dir / "err").string() + "'";
  const int raw = std::system(cmd.c_str());
  // std::system returns a wait status, decoded here. An abnormal end reads as -1, and the run must
  // exit with code 2.
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
  EXPECT_NE(Read(dir / "err").find("symbolic link"), std::string::npos) << Read(dir / "err");
  EXPECT_EQ(Read(victimDir / "fclo.tmp"), "precious");
  EXPECT_FALSE(fs::exists(dir / "s.json")) << "bad input never writes the settings";
}

}  // namespace
}  // namespace kestgagv
