#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "plugin/MessageQueue.h"

namespace {

PluginMessage message(uint8_t code, int16_t b = 0, uint8_t a = 0) {
  PluginMessage m;
  m.code = code;
  m.a = a;
  m.b = b;
  return m;
}

TEST(MessageQueue, HoldsAtMost639AndFreesOneSlotPerPop) {
  MessageQueue queue;
  for (int i = 0; i < MessageQueue::kCapacity; ++i)
    ASSERT_TRUE(queue.push(message(74, static_cast<int16_t>(i)))) << i;
  EXPECT_EQ(queue.size(), 639);
  EXPECT_FALSE(queue.push(message(74, 639)));

  PluginMessage out;
  ASSERT_TRUE(queue.pop(out));
  EXPECT_EQ(out.b, 0);
  EXPECT_TRUE(queue.push(message(74, 639)));
  EXPECT_FALSE(queue.push(message(74, 640)));

  // Oldest first, across the wrap of the ring.
  for (int i = 1; i <= 639; ++i) {
    ASSERT_TRUE(queue.pop(out));
    ASSERT_EQ(out.b, i);
  }
  EXPECT_FALSE(queue.pop(out));
  EXPECT_TRUE(queue.empty());
}

TEST(MessageQueue, EmptyCodeIsNeverQueued) {
  MessageQueue queue;
  EXPECT_FALSE(queue.push(message(PluginMessage::kEmpty)));
  EXPECT_TRUE(queue.empty());
}

TEST(MessageQueue, PurgeEmptiesOnlyThatCodeAndKeepsOrder) {
  MessageQueue queue;
  // Start part-way round the ring so the queued run wraps.
  PluginMessage out;
  for (int i = 0; i < 630; ++i) {
    queue.push(message(75));
    queue.pop(out);
  }
  const uint8_t codes[] = {81, 74, 81, 82, 81, 75};
  for (uint8_t code : codes) ASSERT_TRUE(queue.push(message(code)));
  queue.purge(PluginMessage::kEditorNote);

  std::vector<uint8_t> drained;
  while (queue.pop(out)) drained.push_back(out.code);
  EXPECT_EQ(drained, (std::vector<uint8_t>{0, 74, 0, 82, 0, 75}));
}

TEST(MessageQueue, MessagesCarryEveryField) {
  MessageQueue queue;
  int target = 0;
  PluginMessage in = message(81, -7, 3);
  in.data = &target;
  in.text = "caption";
  in.extra = PluginMessage::packMidi(0x90, 60, 100);
  ASSERT_TRUE(queue.push(in));
  PluginMessage out;
  ASSERT_TRUE(queue.pop(out));
  EXPECT_EQ(out.a, 3);
  EXPECT_EQ(out.b, -7);
  EXPECT_EQ(out.data, &target);
  EXPECT_STREQ(out.text, "caption");
  EXPECT_EQ(out.midiStatus(), 0x90);
  EXPECT_EQ(out.midiData1(), 60);
  EXPECT_EQ(out.midiData2(), 100);
}

// Two writer threads (the audio thread and the user-interface thread posting to idleQueue) and
// one reader: every message that was accepted arrives exactly once, each writer's in order.
TEST(MessageQueue, ConcurrentWritersLoseNothingThatWasAccepted) {
  MessageQueue queue;
  constexpr int kPerWriter = 20000;
  std::atomic<int> accepted[2] = {{0}, {0}};
  auto writer = [&](uint8_t id) {
    for (int i = 0; i < kPerWriter;) {
      PluginMessage m = message(74, 0, id);
      m.extra = static_cast<uint32_t>(i);
      if (queue.push(m)) {
        ++i;
        ++accepted[id];
      }
    }
  };
  std::thread first(writer, 0), second(writer, 1);
  uint32_t nextExpected[2] = {0, 0};
  int received = 0;
  while (received < 2 * kPerWriter) {
    PluginMessage out;
    if (!queue.pop(out)) continue;
    ASSERT_LT(out.a, 2);
    ASSERT_EQ(out.extra, nextExpected[out.a]) << "writer " << int(out.a);
    ++nextExpected[out.a];
    ++received;
  }
  first.join();
  second.join();
  EXPECT_EQ(accepted[0].load() + accepted[1].load(), received);
  EXPECT_TRUE(queue.empty());
}

}  // namespace
