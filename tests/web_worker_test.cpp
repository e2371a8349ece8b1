/*
 * Runs two web sheet workers side by side to check that a prompt raised by one sheet holds that
 * sheet until it is answered, while the other sheet keeps taking requests. Both workers share one
 * scratch folder and one picture store from the fixture. The tests check the HTTP-style status
 * codes returned for busy, bad, refused and ended requests, and that destroying a worker while its
 * prompt waits still returns.
 */
#include <gtest/gtest.h>

#include "fixture.h"
#include "session/session.h"
#include "web/sheet_worker.h"

namespace kestgagv {
namespace {

// Sheets of the web host on their own threads: a prompt waits for an answer that comes with a
// later request, and another sheet goes on meanwhile.
class SheetWorkerTest : public ::testing::Test {
 protected:
  // Each worker gets its own scratch directory named after its dialog inside the shared folder; a
  // failed Start is recorded as a test failure, but the worker is still returned.
  std::unique_ptr<web::SheetWorker> Open(const char* dialog) {
    session::SessionOptions options;
    options.scratchDir = (folder_.path() / dialog).string();
    auto worker = std::make_unique<web::SheetWorker>(*session::FindDialog(dialog), options,
                                                     SettingsStore(), pictures_);
    std::string error;
    EXPECT_TRUE(worker->Start(&error)) << error;
    return worker;
  }

  testing::ScratchFolder folder_{"web-worker"};
  drawing::Pictures pictures_;
};

TEST_F(SheetWorkerTest, APromptWaitsForItsAnswerWhileAnotherSheetGoesOn) {
  auto map = Open("map-bar");
  auto bar = Open("bar");
  // The third command raises the prompt, so the reply carries a prompt object and the sheet
  // reports itself busy.
  const auto waiting = map->Act("set Geoset Europe\ndrag state geo\ndrag party heights");
  ASSERT_FALSE(waiting.body["prompt"].is_null()) << waiting.body.dump();
  EXPECT_EQ(waiting.body["prompt"]["caption"], "无法放置变量");
  EXPECT_TRUE(waiting.body["busy"].get<bool>());

  // The second sheet answers normally even though the first sheet is still waiting on its prompt.
  const auto other = bar->Act("drag region x1");
  EXPECT_EQ(other.status, 200);
  EXPECT_NE(other.body["preview"]["text"].get<std::string>().find("/X1 = VAR(region)"),
            std::string::npos);

  EXPECT_EQ(map->Act("page 2").status, 409) << "one thing at a time: the prompt first";
  // An unknown answer is rejected with 400 and leaves the prompt pending, so the valid answer on
  // the next line still applies.
  EXPECT_EQ(map->Answer("Nonsense", {}).status, 400);
  const auto answered = map->Answer("转换", {});
  EXPECT_EQ(answered.status, 200);
  EXPECT_TRUE(answered.body["prompt"].is_null());
  EXPECT_NE(answered.body["preview"]["text"].get<std::string>().find("VAR(party)"),
            std::string::npos);

  const auto refused = bar->Act("drag nobody y");
  EXPECT_EQ(refused.status, 422);
  // A refusal reports where the input failed, as a source name, line and column prefix.
  EXPECT_NE(refused.body["error"].get<std::string>().find("browser:1:"), std::string::npos);
  EXPECT_EQ(bar->Act("flux /etc/passwd").status, 422) << "the browser names no files";
  // A refusal quotes a long input's beginning, not all of it.
  const auto huge = bar->Act("drag " + std::string(60000, 'x') + " y");
  EXPECT_EQ(huge.status, 422);
  EXPECT_LT(huge.body["error"].get<std::string>().size(), 600u);

  const auto handed = bar->Act("ok");
  EXPECT_TRUE(handed.body["ended"].get<bool>());
  // rfind with position 0 only matches at the start, so this checks that the handed-over command
  // begins with "IGRAPH ".
  EXPECT_EQ(handed.body["command"].get<std::string>().rfind("IGRAPH ", 0), 0u);
  EXPECT_EQ(bar->Act("page 1").status, 409) << "an ended sheet takes nothing";
}

TEST_F(SheetWorkerTest, ASheetClosedWhileAPromptWaitsEnds) {
  auto map = Open("map-bar");
  const auto waiting = map->Act("drag party heights");
  ASSERT_FALSE(waiting.body["prompt"].is_null());
  // Destroying the worker releases the pending prompt instead of blocking on it.
  map.reset();  // must not hang: the waiting prompt is let go
  SUCCEED();
}

}  // namespace
}  // namespace kestgagv
