/*
 * Checks a bounded first-in, first-out queue of messages, first from one thread and then with two
 * writers and a reader. Messages are built, pushed and popped again, and the popped copy is
 * compared with what went in, so order, capacity, purging and copying show from the outside. The
 * queue refuses a message by returning false from push(), and the concurrent test relies on this
 * to retry.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "plugin/MessageQueue.h"

namespace {

// Takes the value before the instrument; make() wants them the other way round.
PluginMessage message(uint8_t code, int16_t value = 0, uint8_t instrument = 0) {
  return PluginMessage::make(code, instrument, value);
}

TEST(MessageQueue, HoldsAtMost639AndFreesOneSlotPerPop) {
  MessageQueue queue;
  for (int i = 0; i < MessageQueue::kCapacity; ++i)
    ASSERT_TRUE(queue.push(message(74, static_cast<int16_t>(i)))) << i;
  EXPECT_EQ(queue.size(), 639);
  EXPECT_FALSE(queue.push(message(74, 639)));

  PluginMessage out;
  ASSERT_TRUE(queue.pop(out));
  EXPECT_EQ(out.value, 0);
  // The freed slot takes 639, so the queue now holds 1 to 639 and 640 finds it full again.
  EXPECT_TRUE(queue.push(message(74, 639)));
  EXPECT_FALSE(queue.push(message(74, 640)));

  // Oldest first, across the wrap of the ring.
  for (int i = 1; i <= 639; ++i) {
    ASSERT_TRUE(queue.pop(out));
    ASSERT_EQ(out.value, i);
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
  // Purged messages keep their places with code 0: all six still come out, and a reader has to
  // expect the empty ones.
  EXPECT_EQ(drained, (std::vector<uint8_t>{0, 74, 0, 82, 0, 75}));
}

TEST(MessageQueue, MessagesCarryEveryFieldByValue) {
  MessageQueue queue;
  PluginMessage note = PluginMessage::editorNote(3, 0x90, 60, 100);
  note.value = -7;
  ASSERT_TRUE(queue.push(note));
  PluginMessage out;
  ASSERT_TRUE(queue.pop(out));
  EXPECT_EQ(out.code, PluginMessage::kEditorNote);
  EXPECT_EQ(out.instrument, 3);
  EXPECT_EQ(out.value, -7);
  EXPECT_EQ(out.midiStatus(), 0x90);
  EXPECT_EQ(out.midiData1(), 60);
  EXPECT_EQ(out.midiData2(), 100);

  // The body is copied in: the sender's buffer may go at once.
  std::string body = "format mismatch";
  ASSERT_TRUE(queue.push(PluginMessage::errorBox(1, "Load Error", body.c_str())));
  body.assign("overwritten");
  ASSERT_TRUE(queue.pop(out));
  EXPECT_EQ(out.instrument, 1);
  EXPECT_STREQ(out.caption, "Load Error");
  EXPECT_STREQ(out.body(), "format mismatch");
}

TEST(MessageQueue, AnErrorBodyIsCutToTheMessagesCapacity) {
  const std::string longBody(300, 'x');
  const PluginMessage box = PluginMessage::errorBox(0, nullptr, longBody.c_str());
  // 300 characters do not fit; one place of the capacity is kept for the terminator. A null
  // caption or body becomes an empty string.
  EXPECT_EQ(std::string(box.body()), longBody.substr(0, PluginMessage::kTextCapacity - 1));
  EXPECT_STREQ(box.caption, "");
  EXPECT_STREQ(PluginMessage::errorBox(0, "C", nullptr).body(), "");
}

// Two writer threads (the audio thread and the user-interface thread posting to idleQueue) and
// one reader: every message that was accepted arrives exactly once, each writer's in order.
TEST(MessageQueue, ConcurrentWritersLoseNothingThatWasAccepted) {
  MessageQueue queue;
  constexpr int kPerWriter = 20000;
  std::atomic<int> accepted[2] = {{0}, {0}};
  auto writer = [&](uint8_t id) {
    // No increment here: a full queue refuses the push, and the same number is tried again until
    // it is accepted, leaving no gap for the reader.
    for (int i = 0; i < kPerWriter;) {
      PluginMessage m = message(74, 0, id);
      // The sequence number travels in midi and the writer's id in instrument, so the reader can
      // follow each writer separately.
      m.midi = static_cast<uint32_t>(i);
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
    ASSERT_LT(out.instrument, 2);
    ASSERT_EQ(out.midi, nextExpected[out.instrument]) << "writer " << int(out.instrument);
    ++nextExpected[out.instrument];
    ++received;
  }
  first.join();
  second.join();
  EXPECT_EQ(accepted[0].load() + accepted[1].load(), received);
  EXPECT_TRUE(queue.empty());
}

}  // namespace
