/*
 * Checks CListPlayer against a recording player. Each table case feeds a list of window events
 * into a fresh list player and compares each call's return with the step's expected value. It then
 * checks the final playing state, item, run and queued item, and the player's play, stop and drop
 * counts. Two smaller tables check the static row step after Enter and the conversion of a clip
 * length into a timer interval in milliseconds. Steps run in order within a case, so each result
 * depends on the steps before it.
 */
#include "audio/ListPlayer.h"

#include <climits>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/RecordingPlayer.h"
#include "tests/support/CaseName.h"

namespace {

// ---- Events in, state out ----------------------------------------------------------------------------------------

// One event a list window passes on, and what the call returns.
struct Step {
    // Each kind maps to one call in the test body below. Finished and NextStarted also move the
    // recording player first, and PlayerLetsGo acts only on the player.
    enum Kind {
        Play,
        PlayRefused,
        Stop,
        Timer,
        Taken,
        Finished,
        EndRun,
        Forget,
        Playhead,
        PlayerLetsGo,
        Upcoming,
        Queue,
        QueueRefused,
        NextStarted
    } kind;
    int item = -1;        // Play, Queue: the item; Finished, Upcoming: the row that shows the playing item
    double seconds = 0.0; // Play, Queue: the clip's length
    int rows = 0;         // Finished, Upcoming: the rows shown
    bool flag = false;    // Play: Continuous ticked; Finished, Upcoming: the run may go on
    double result = 0.0;  // Play, NextStarted: the interval; Stop, Taken, Queue: 1 when it was playing / taken;
                          // Finished, Upcoming: the next row; Playhead: the seconds into the recording
};

// The interval is given as whole milliseconds and compared with Play's return as a double; for
// example, a 1.5 second clip expects 1500.
Step PlayItem(int item, double length, bool continuous, int interval)
{
    return {Step::Play, item, length, 0, continuous, static_cast<double>(interval)};
}
// A refused play still expects an interval: the clip length is fixed at 1.0, so Play must return
// 1000.
Step Refused(int item, bool continuous)
{
    return {Step::PlayRefused, item, 1.0, 0, continuous, 1000.0};
}
// next is the row the list player should return for playing next, or -1 when the run stops there.
Step ClipEnd(int playedRow, int rows, bool goOn, int next)
{
    return {Step::Finished, playedRow, 0.0, rows, goOn, static_cast<double>(next)};
}
Step Next(int playedRow, int rows, bool goOn, int next)
{
    return {Step::Upcoming, playedRow, 0.0, rows, goOn, static_cast<double>(next)};
}
// taken becomes 1.0 or 0.0 because the test body compares Queue's bool with result != 0.
Step QueueItem(int item, double length, bool taken)
{
    return {Step::Queue, item, length, 0, false, taken ? 1.0 : 0.0};
}
// For steps that need only a kind, with result as the expected return where the call has one.
Step Simple(Step::Kind kind, double result = 0.0)
{
    return {kind, -1, 0.0, 0, false, result};
}

// Where every clip of the cases starts in its recording, and where the player is in it.
constexpr double kStart = 100.0;
// The recording player reports this position, so a playhead is expected at kStart + kHeard =
// 100.25. Both values are exact in binary, which lets EXPECT_EQ compare the doubles.
constexpr double kHeard = 0.25;

// The last five fields are the state after the final step. queued defaults to no item and drops to
// none, so only the queue cases spell them out.
struct ListCase {
    const char* name;
    std::vector<Step> steps;
    bool playing;
    int item;
    bool run;
    int plays;       // clips handed to the player
    int stops;       // the player's Stop calls
    int queued = -1; // the item queued at the end
    int drops = 0;   // queued clips dropped on the player without a Stop
};

// Stop_EndsTheRun plays item 3 in a run, then stops: Stop returns true and the player counts one
// Stop. A clip end at row 3 of 5 then returns -1 instead of row 4, because the stop ended the run.
// In QueueRefusedByThePlayer, Queue returns false and nothing stays queued, so the clip end at row
// 2 returns row 3 and nothing shows as playing.
const ListCase kListCases[] = {
    {"Play_MarksTheItem_TimerForItsLength", {PlayItem(3, 1.5, false, 1500)}, true, 3, false, 1, 0},
    {"PlayContinuous_BeginsARun", {PlayItem(2, 2.0, true, 2000)}, true, 2, true, 1, 0},
    {"PlayWithoutItem_PlaysUnmarked", {PlayItem(-1, 2.0, false, 2000)}, true, -1, false, 1, 0},
    {"RefusedClip_ButtonSaysStop_NoMarkNoRun", {Refused(2, true)}, true, -1, false, 1, 0},
    {"Stop_StopsThePlayer", {PlayItem(3, 1.5, false, 1500), Simple(Step::Stop, 1)}, false, -1, false, 1, 1},
    {"StopWhenIdle_LeavesThePlayerAlone", {Simple(Step::Stop, 0)}, false, -1, false, 0, 0},
    {"Stop_EndsTheRun",
     {PlayItem(3, 1.5, true, 1500), Simple(Step::Stop, 1), ClipEnd(3, 5, true, -1)},
     false,
     -1,
     false,
     1,
     1},
    {"Timer_PutsTheButtonBack_TheClipPlaysOn",
     {PlayItem(3, 1.5, true, 1500), Simple(Step::Timer)},
     false,
     3,
     true,
     1,
     0},
    {"ClipEndInARun_PlaysTheNextRow", {PlayItem(2, 1.5, true, 1500), ClipEnd(1, 5, true, 2)}, false, -1, false, 1, 0},
    {"ClipEndAfterTheTimer_PlaysTheNextRow",
     {PlayItem(2, 1.5, true, 1500), Simple(Step::Timer), ClipEnd(1, 5, true, 2)},
     false,
     -1,
     false,
     1,
     0},
    {"ClipEndAtTheLastRow_EndsTheRun", {PlayItem(4, 1.5, true, 1500), ClipEnd(4, 5, true, -1)}, false, -1, false, 1, 0},
    {"ClipEndWithoutARun_GoesNowhere",
     {PlayItem(1, 1.5, false, 1500), ClipEnd(1, 5, true, -1)},
     false,
     -1,
     false,
     1,
     0},
    {"ClipEndWithContinuousUnticked_GoesNowhere",
     {PlayItem(1, 1.5, true, 1500), ClipEnd(1, 5, false, -1)},
     false,
     -1,
     false,
     1,
     0},
    {"ClipEndOfAHiddenRow_GoesNowhere",
     {PlayItem(1, 1.5, true, 1500), ClipEnd(-1, 5, true, -1)},
     false,
     -1,
     false,
     1,
     0},
    {"FilterPass_EndsTheRun_TheClipStaysMarked",
     {PlayItem(1, 1.5, true, 1500), Simple(Step::EndRun), ClipEnd(1, 5, true, -1)},
     false,
     -1,
     false,
     1,
     0},
    {"FilterPass_KeepsTheMark", {PlayItem(1, 1.5, true, 1500), Simple(Step::EndRun)}, true, 1, false, 1, 0},
    {"Taken_EndsEverything_WithoutStopping",
     {PlayItem(1, 1.5, true, 1500), Simple(Step::Taken, 1)},
     false,
     -1,
     false,
     1,
     0},
    {"TakenAfterTheTimer_LeavesTheMarkToThePlayhead",
     {PlayItem(1, 1.5, true, 1500), Simple(Step::Timer), Simple(Step::Taken, 0)},
     false,
     1,
     false,
     1,
     0},
    // Another window's clip has taken the player: this list's channel then hears a negative position.
    {"TakenAfterTheTimer_PlayheadDropsTheMark",
     {PlayItem(1, 1.5, false, 1500), Simple(Step::Timer), Simple(Step::Taken, 0), Simple(Step::PlayerLetsGo),
      Simple(Step::Playhead, -1)},
     false,
     -1,
     false,
     1,
     0},
    {"Load_ForgetsTheItemAndTheRun", {PlayItem(1, 1.5, true, 1500), Simple(Step::Forget)}, true, -1, false, 1, 0},
    {"Playhead_StartPlusWhatWasHeard",
     {PlayItem(1, 1.5, false, 1500), Simple(Step::Playhead, kStart + kHeard)},
     true,
     1,
     false,
     1,
     0},
    {"PlayheadWithoutItem_None", {PlayItem(-1, 1.5, false, 1500), Simple(Step::Playhead, -1)}, true, -1, false, 1, 0},
    {"PlayerLetGo_PlayheadDropsTheItem",
     {PlayItem(1, 1.5, true, 1500), Simple(Step::PlayerLetsGo), Simple(Step::Playhead, -1)},
     true,
     -1,
     true,
     1,
     0},
    // A run queues the next row's clip as soon as a clip starts; the player's word moves the item on.
    {"RunStart_TheNextRowIsDecidedAtOnce", {PlayItem(2, 1.5, true, 1500), Next(2, 5, true, 3)}, true, 2, true, 1, 0},
    {"RunAtTheLastRow_NothingComesNext", {PlayItem(4, 1.5, true, 1500), Next(4, 5, true, -1)}, true, 4, true, 1, 0},
    {"NoRun_NothingComesNext", {PlayItem(2, 1.5, false, 1500), Next(2, 5, true, -1)}, true, 2, false, 1, 0},
    {"ContinuousUnticked_NothingComesNext", {PlayItem(2, 1.5, true, 1500), Next(2, 5, false, -1)}, true, 2, true, 1, 0},
    {"HiddenRow_NothingComesNext", {PlayItem(2, 1.5, true, 1500), Next(-1, 5, true, -1)}, true, 2, true, 1, 0},
    {"Queued_NothingMoreComesNext",
     {PlayItem(2, 1.5, true, 1500), QueueItem(3, 2.0, true), Next(2, 5, true, -1)},
     true,
     2,
     true,
     1,
     0,
     3},
    {"QueuedClipStarts_BecomesThePlayingItem_RunGoesOn",
     {PlayItem(2, 1.5, true, 1500), QueueItem(3, 2.0, true), Simple(Step::NextStarted, 2000), Next(3, 5, true, 4)},
     true,
     3,
     true,
     1,
     0},
    {"QueuedClipStartsAfterTheTimer_ButtonSaysStopAgain",
     {PlayItem(2, 1.5, true, 1500), QueueItem(3, 2.0, true), Simple(Step::Timer), Simple(Step::NextStarted, 2000)},
     true,
     3,
     true,
     1,
     0},
    {"QueuedClipStarts_PlayheadCountsFromItsStart",
     {PlayItem(2, 1.5, true, 1500), QueueItem(3, 2.0, true), Simple(Step::NextStarted, 2000),
      Simple(Step::Playhead, kStart + kHeard)},
     true,
     3,
     true,
     1,
     0},
    {"NextStartedWithoutQueue_ChangesNothing",
     {PlayItem(2, 1.5, true, 1500), Simple(Step::NextStarted, -1)},
     true,
     2,
     true,
     1,
     0},
    {"QueueWithoutRun_Refused", {PlayItem(2, 1.5, false, 1500), QueueItem(3, 2.0, false)}, true, 2, false, 1, 0},
    {"QueueRefusedByThePlayer_TheClipEndPlaysTheRow",
     {PlayItem(2, 1.5, true, 1500), {Step::QueueRefused, 3, 2.0, 0, false, 0.0}, ClipEnd(2, 5, true, 3)},
     false,
     -1,
     false,
     1,
     0},
    {"LastOfTheRunEnds_ButtonAndMarkGoTogether",
     {PlayItem(3, 1.5, true, 1500), QueueItem(4, 2.0, true), Simple(Step::NextStarted, 2000), ClipEnd(4, 5, true, -1)},
     false,
     -1,
     false,
     1,
     0},
    {"Stop_DropsTheQueuedClipWithThePlayer",
     {PlayItem(2, 1.5, true, 1500), QueueItem(3, 2.0, true), Simple(Step::Stop, 1), Simple(Step::NextStarted, -1)},
     false,
     -1,
     false,
     1,
     1},
    {"FilterPass_DropsTheQueuedClip_TheClipPlaysOn",
     {PlayItem(2, 1.5, true, 1500), QueueItem(3, 2.0, true), Simple(Step::EndRun), Simple(Step::NextStarted, -1)},
     true,
     2,
     false,
     1,
     0,
     -1,
     1},
    {"Load_DropsTheQueuedClip",
     {PlayItem(2, 1.5, true, 1500), QueueItem(3, 2.0, true), Simple(Step::Forget)},
     true,
     -1,
     false,
     1,
     0,
     -1,
     1},
    {"Taken_ForgetsTheQueuedClip",
     {PlayItem(2, 1.5, true, 1500), QueueItem(3, 2.0, true), Simple(Step::Taken, 1), Simple(Step::NextStarted, -1)},
     false,
     -1,
     false,
     1,
     0},
    {"PlayDuringARun_ForgetsTheQueuedClip",
     {PlayItem(2, 1.5, true, 1500), QueueItem(3, 2.0, true), PlayItem(0, 1.0, false, 1000),
      Simple(Step::NextStarted, -1)},
     true,
     0,
     false,
     2,
     0},
};

class ListPlayerTest : public testing::TestWithParam<ListCase> {};

// Each case gets a new recording player, already positioned at kHeard, and a list player bound to
// it.
TEST_P(ListPlayerTest, Events_GiveTheState)
{
    const ListCase& c = GetParam();
    CRecordingPlayer player;
    player.m_position = kHeard;
    CListPlayer list(player);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        // Labels failures with the step index, since a case's steps often repeat the same kinds.
        SCOPED_TRACE("step " + std::to_string(i));
        switch (step.kind) {
        case Step::Play:
        case Step::PlayRefused:
            // Refusal is set anew on every Play step, so only that step's call is refused.
            player.m_refuse = step.kind == Step::PlayRefused;
            EXPECT_EQ(list.Play("out.wav", step.item, kStart, step.seconds, step.flag), step.result);
            break;
        case Step::Stop:
            EXPECT_EQ(list.Stop(), step.result != 0.0);
            break;
        case Step::Timer:
            list.TimerEnded();
            break;
        case Step::Taken:
            EXPECT_EQ(list.Taken(), step.result != 0.0);
            break;
        case Step::Finished:
            // The player hears the clip's end before the list player is told, in the same order
            // the window sees them.
            player.Finish();
            EXPECT_EQ(list.Finished(step.item, step.rows, step.flag), step.result);
            break;
        case Step::EndRun:
            list.EndRun();
            break;
        case Step::Forget:
            list.ForgetItem();
            break;
        case Step::Playhead:
            EXPECT_EQ(list.TrackPlayhead(), step.result);
            break;
        case Step::PlayerLetsGo:
            player.Drop();
            break;
        case Step::Upcoming:
            EXPECT_EQ(list.Upcoming(step.item, step.rows, step.flag), step.result);
            break;
        case Step::Queue:
        case Step::QueueRefused:
            // Queue refusal is also reset on each step; QueueRefused's result of 0 expects Queue
            // to return false.
            player.m_refuseQueue = step.kind == Step::QueueRefused;
            EXPECT_EQ(list.Queue("next.wav", step.item, kStart, step.seconds), step.result != 0.0);
            break;
        case Step::NextStarted:
            // As the window hears it: the player's notice, when it has a clip queued, then the list player.
            player.StartNext();
            // Without a queued clip the case expects -1; with one, it expects the queued clip's
            // interval, for example 2000 for 2.0 seconds.
            EXPECT_EQ(list.NextStarted(), step.result);
            break;
        }
    }
    // Checked only after the last step. plays counts the clips handed to the player, refused ones
    // included: RefusedClip expects 1.
    EXPECT_EQ(list.Playing(), c.playing);
    EXPECT_EQ(list.PlayingItem(), c.item);
    EXPECT_EQ(list.InRun(), c.run);
    EXPECT_EQ(static_cast<int>(player.m_played.size()), c.plays);
    EXPECT_EQ(player.m_stops, c.stops);
    EXPECT_EQ(list.QueuedItem(), c.queued);
    EXPECT_EQ(player.m_drops, c.drops);
}

INSTANTIATE_TEST_SUITE_P(ListPlayer, ListPlayerTest, testing::ValuesIn(kListCases), CaseName());

// ---- Enter's next row ------------------------------------------------------------------------------------------

struct EnterCase {
    const char* name;
    int row;
    int rows;
    int next;
};

// RowAfterEnter is expected to give row + 1 while that is still inside the list, and -1 otherwise.
// Row 2 of 5 gives 3; row 4 of 5 and row 0 of 1 give -1, as do a negative row and a row past the
// end.
const EnterCase kEnterCases[] = {
    {"FirstRow", 0, 5, 1},          {"Middle", 2, 5, 3},  {"LastRow_StaysPut", 4, 5, -1},
    {"OnlyRow_StaysPut", 0, 1, -1}, {"NoRow", -1, 5, -1}, {"RowPastTheList", 7, 5, -1},
};

class RowAfterEnterTest : public testing::TestWithParam<EnterCase> {};

TEST_P(RowAfterEnterTest, StepsToTheNextRowWhileThereIsOne)
{
    const EnterCase& c = GetParam();
    EXPECT_EQ(CListPlayer::RowAfterEnter(c.row, c.rows), c.next);
}

INSTANTIATE_TEST_SUITE_P(ListPlayer, RowAfterEnterTest, testing::ValuesIn(kEnterCases), CaseName());

// ---- The timer's interval ----------------------------------------------------------------------------------------

struct IntervalCase {
    const char* name;
    double seconds;
    int ms;
};

// PlayInterval is expected to truncate seconds × 1000 toward zero and clamp it to 0 … INT_MAX.
// 1.0019 gives 1001.9, then 1001; 2147483.6465 gives 2147483646, one below INT_MAX. NaN, negative
// values and minus infinity give 0, while 1e12 and infinity give INT_MAX.
const IntervalCase kIntervalCases[] = {
    {"OneAndAHalfSeconds", 1.5, 1500},
    {"Truncated", 1.0019, 1001},
    {"Zero", 0.0, 0},
    {"Negative", -3.0, 0},
    {"NotANumber", std::numeric_limits<double>::quiet_NaN(), 0},
    {"TooLong", 1e12, INT_MAX},
    {"Infinite", std::numeric_limits<double>::infinity(), INT_MAX},
    {"MinusInfinite", -std::numeric_limits<double>::infinity(), 0},
    {"JustBelowTheLimit", 2147483.6465, 2147483646},
};

class PlayIntervalTest : public testing::TestWithParam<IntervalCase> {};

TEST_P(PlayIntervalTest, TruncatesAndClamps)
{
    EXPECT_EQ(CListPlayer::PlayInterval(GetParam().seconds), GetParam().ms);
}

INSTANTIATE_TEST_SUITE_P(ListPlayer, PlayIntervalTest, testing::ValuesIn(kIntervalCases), CaseName());

} // namespace
