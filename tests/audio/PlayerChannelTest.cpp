#include "audio/PlayerChannel.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/RecordingPlayer.h"
#include "tests/support/CaseName.h"

namespace {

// Two windows' channels on one player: A, the first, and B, its sibling.
enum class Op {
    PlayA,
    PlayB,
    StopA,
    StopB,
    TakeOverA,
    TakeOverB,
    Finish,
    DestroyA,
    DestroyB,
    QueueA,
    QueueB,
    DropA,
    DropB,
    StartNext
};

// Who owns the player at the end: a channel, or neither.
enum class Owner { None, A, B };

struct ChannelCase {
    const char* name;
    std::vector<Op> ops;
    std::vector<std::string> played;      // what reached the player, in order
    int stops;                            // the player's Stop calls
    int takenA, takenB;                   // each channel's taken handler
    int finishedA, finishedB;             // each channel's finished handler
    Owner owner;                          // a clip that ended by itself stays its starter's
    std::vector<std::string> queued = {}; // what reached the player's queue, in order
    int drops = 0;                        // queued clips the player dropped
    int startedA = 0, startedB = 0;       // each channel's next-started handler
};

const ChannelCase kChannelCases[] = {
    {"PlayOnB_StopsAsClip_TellsAAlone", {Op::PlayA, Op::PlayB}, {"a", "b"}, 0, 1, 0, 0, 0, Owner::B},
    {"PlayAgainOnA_TellsNobody", {Op::PlayA, Op::PlayA}, {"a", "a"}, 0, 0, 0, 0, 0, Owner::A},
    {"TakenBackAndForth_EachToldOnce", {Op::PlayA, Op::PlayB, Op::PlayA}, {"a", "b", "a"}, 0, 1, 1, 0, 0, Owner::A},
    {"StopOfNonOwner_LeavesTheClipPlaying", {Op::PlayA, Op::StopB}, {"a"}, 0, 0, 0, 0, 0, Owner::A},
    {"StopOfOwner_StopsThePlayer", {Op::PlayA, Op::StopA}, {"a"}, 1, 0, 0, 0, 0, Owner::None},
    {"StopWhenIdle_DoesNothing", {Op::StopA, Op::StopB}, {}, 0, 0, 0, 0, 0, Owner::None},
    {"Finished_GoesToTheStarterAlone", {Op::PlayA, Op::PlayB, Op::Finish}, {"a", "b"}, 0, 1, 0, 0, 1, Owner::B},
    {"Finished_OfAsClip_ToA", {Op::PlayA, Op::Finish}, {"a"}, 0, 0, 0, 1, 0, Owner::A},
    {"FinishedAfterStop_GoesNowhere", {Op::PlayB, Op::StopB, Op::Finish}, {"b"}, 1, 0, 0, 0, 0, Owner::None},
    {"TakeOver_StopsAnothersClip_AndTellsIt", {Op::PlayA, Op::TakeOverB}, {"a"}, 1, 1, 0, 0, 0, Owner::None},
    {"TakeOverOfOwnClip_DoesNothing", {Op::PlayA, Op::TakeOverA}, {"a"}, 0, 0, 0, 0, 0, Owner::A},
    {"TakeOverWhenIdle_DoesNothing", {Op::TakeOverB}, {}, 0, 0, 0, 0, 0, Owner::None},
    {"OwnerDestroyed_NextPlayTellsNobody", {Op::PlayA, Op::DestroyA, Op::PlayB}, {"a", "b"}, 0, 0, 0, 0, 0, Owner::B},
    {"OwnerDestroyed_ItsEndGoesNowhere", {Op::PlayB, Op::DestroyB, Op::Finish}, {"b"}, 0, 0, 0, 0, 0, Owner::None},
    {"FirstDestroyed_SiblingStillHearsItsEnd", {Op::DestroyA, Op::PlayB, Op::Finish}, {"b"}, 0, 0, 0, 0, 1, Owner::B},
    {"OwnerDestroyed_TakeOverLeavesTheClip",
     {Op::PlayA, Op::DestroyA, Op::TakeOverB},
     {"a"},
     0,
     0,
     0,
     0,
     0,
     Owner::None},
    {"AllDestroyed_TheEndReachesNobody",
     {Op::PlayA, Op::DestroyA, Op::DestroyB, Op::Finish},
     {"a"},
     0,
     0,
     0,
     0,
     0,
     Owner::None},
    // A queued clip belongs to the channel whose clip plays: only it may queue or drop, and only it hears the start.
    {"QueueOfOwner_ReachesThePlayer_StartToItAlone",
     {Op::PlayA, Op::QueueA, Op::StartNext},
     {"a"},
     0,
     0,
     0,
     0,
     0,
     Owner::A,
     {"a"},
     0,
     1,
     0},
    {"QueueOfNonOwner_Refused", {Op::PlayA, Op::QueueB, Op::StartNext}, {"a"}, 0, 0, 0, 0, 0, Owner::A},
    {"QueueWhenIdle_Refused", {Op::QueueA}, {}, 0, 0, 0, 0, 0, Owner::None},
    {"DropOfNonOwner_LeavesTheQueue",
     {Op::PlayB, Op::QueueB, Op::DropA, Op::StartNext},
     {"b"},
     0,
     0,
     0,
     0,
     0,
     Owner::B,
     {"b"},
     0,
     0,
     1},
    {"DropOfOwner_DropsTheQueue",
     {Op::PlayB, Op::QueueB, Op::DropB, Op::StartNext},
     {"b"},
     0,
     0,
     0,
     0,
     0,
     Owner::B,
     {"b"},
     1},
    {"PlayOnB_DropsAsQueue_AsStartNeverHeard",
     {Op::PlayA, Op::QueueA, Op::PlayB, Op::StartNext},
     {"a", "b"},
     0,
     1,
     0,
     0,
     0,
     Owner::B,
     {"a"}},
};

class PlayerChannelTest : public testing::TestWithParam<ChannelCase> {};

TEST_P(PlayerChannelTest, Channels_ShareOnePlayer)
{
    const ChannelCase& c = GetParam();
    CRecordingPlayer player;
    auto a = std::make_unique<CPlayerChannel>(player);
    std::unique_ptr<CPlayerChannel> b = a->Sibling();
    int takenA = 0, takenB = 0, finishedA = 0, finishedB = 0;
    a->SetTakenHandler([&] { ++takenA; });
    b->SetTakenHandler([&] { ++takenB; });
    a->SetFinishedHandler([&] { ++finishedA; });
    b->SetFinishedHandler([&] { ++finishedB; });
    int startedA = 0, startedB = 0;
    a->SetNextStartedHandler([&] { ++startedA; });
    b->SetNextStartedHandler([&] { ++startedB; });
    for (const Op op : c.ops) {
        switch (op) {
        case Op::PlayA:
            EXPECT_TRUE(a->Play("a"));
            break;
        case Op::PlayB:
            EXPECT_TRUE(b->Play("b"));
            break;
        case Op::StopA:
            a->Stop();
            break;
        case Op::StopB:
            b->Stop();
            break;
        case Op::TakeOverA:
            a->TakeOver();
            break;
        case Op::TakeOverB:
            b->TakeOver();
            break;
        case Op::Finish:
            player.Finish();
            break;
        case Op::DestroyA:
            a.reset();
            break;
        case Op::DestroyB:
            b.reset();
            break;
        case Op::QueueA:
            a->Queue("a");
            break;
        case Op::QueueB:
            b->Queue("b");
            break;
        case Op::DropA:
            a->DropQueued();
            break;
        case Op::DropB:
            b->DropQueued();
            break;
        case Op::StartNext:
            player.StartNext();
            break;
        }
    }
    EXPECT_EQ(player.m_played, c.played);
    EXPECT_EQ(player.m_stops, c.stops);
    EXPECT_EQ(takenA, c.takenA);
    EXPECT_EQ(takenB, c.takenB);
    EXPECT_EQ(finishedA, c.finishedA);
    EXPECT_EQ(finishedB, c.finishedB);
    EXPECT_EQ(player.m_queuedPaths, c.queued);
    EXPECT_EQ(player.m_drops, c.drops);
    EXPECT_EQ(startedA, c.startedA);
    EXPECT_EQ(startedB, c.startedB);
    // The owner hears the player's position; any other channel a negative one.
    if (a) {
        EXPECT_EQ(a->Owns(), c.owner == Owner::A);
        EXPECT_EQ(a->Position(), c.owner == Owner::A ? player.Position() : -1.0);
    }
    if (b) {
        EXPECT_EQ(b->Owns(), c.owner == Owner::B);
        EXPECT_EQ(b->Position(), c.owner == Owner::B ? player.Position() : -1.0);
    }
}

INSTANTIATE_TEST_SUITE_P(PlayerChannel, PlayerChannelTest, testing::ValuesIn(kChannelCases), CaseName());

// A taken handler that plays on its own channel, as a window may on being told: the clip it starts is its own.
TEST(PlayerChannel, TakenHandlerThatPlaysAgain_TakesThePlayerBack)
{
    CRecordingPlayer player;
    CPlayerChannel a(player);
    std::unique_ptr<CPlayerChannel> b = a.Sibling();
    int takenB = 0;
    a.SetTakenHandler([&] { a.Play("a again"); });
    b->SetTakenHandler([&] { ++takenB; });
    a.Play("a");
    b->Play("b");
    EXPECT_EQ(player.m_played, (std::vector<std::string>{"a", "a again", "b"}));
    // b played last; the owner is b, and a's handler, run from inside b's Play, does not come back to b.
    EXPECT_TRUE(b->Owns());
    EXPECT_FALSE(a.Owns());
    EXPECT_EQ(takenB, 0);
}

} // namespace
