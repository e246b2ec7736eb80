#include "audio/ClipExporter.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "fileio/PosixFileSystem.h"
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fileio/ForwardingFileSystem.h"
#include "fileio/MemoryFileSystem.h"
#include "tests/support/CaseName.h"
#include "tests/support/LanguageScope.h"
#include "tests/support/ForwardingFile.h"
#include "tests/support/TempDir.h"
#include "loglist/ClipList.h"
#include "tests/audio/WavBytes.h"
#include "tests/loglist/LogItems.h"
#include "tools/RecordingWriter.h"

namespace {

using Entry = CClipExporter::Entry;
using Kind = CClipExporter::Notice::Kind;

// Recordings at 100 samples a second whose samples count up from first: a clip's bytes tell exactly which span it
// holds.
constexpr int kRate = 100;

std::string Recording(int samples, int first)
{
    HeaderFields header;
    header.rate = kRate;
    header.dataSize = static_cast<uint32_t>(2 * samples);
    return HeaderBytes(header) + SampleBytes(Ramp(samples, first));
}

// The clip of the samples [from, from + count) of a recording made by Recording(..., first).
std::string ClipOf(int first, int from, int count)
{
    HeaderFields header;
    header.rate = kRate;
    header.dataSize = static_cast<uint32_t>(2 * count);
    return HeaderBytes(header) + SampleBytes(Ramp(count, first + from));
}

// An item whose audio starts at second startS and lasts lengthS seconds.
LogItem Item(const std::string& mode, const std::string& start, int startS, const std::string& length)
{
    LogItem item = MakeItem(mode, "-056", " 145.000000", "CC:01", length);
    item[LogStart] = start;
    char audioStart[16];
    std::snprintf(audioStart, sizeof audioStart, "00:00:%02d:00", startS);
    item[LogAudioStart] = audioStart;
    return item;
}

// Two recordings and three clips of them, the last of a mode with "/" in it.
struct Fixture {
    Fixture()
    {
        files.AddFile("rec/a.wav", Recording(1000, 0));
        files.AddFile("rec/b.wav", Recording(1000, 5000));
        entries = {
            {"rec/a.wav", 1, Item("DMR", "2024/05/01 12:00:01", 1, "  0.500")},
            {"rec/a.wav", 3, Item("P25", "2024/05/01 12:00:04", 4, "  1.250")},
            {"rec/b.wav", 2, Item("T98/NXDN", "2024/05/02 08:09:10", 2, "  0.300")},
        };
        // What each entry's clip must hold.
        expected = {ClipOf(0, 100, 50), ClipOf(0, 400, 125), ClipOf(5000, 200, 30)};
    }

    std::string Path(std::size_t i) const { return "out/" + Name(i); }
    std::string Name(std::size_t i) const
    {
        return ClipFileName(entries[i].m_recordingPath, entries[i].m_row, entries[i].m_item);
    }
    // The clip list of the given entries, in that order.
    std::string ListOf(const std::vector<std::size_t>& written) const
    {
        std::string list = ClipListHeader();
        for (const std::size_t i : written)
            list += ClipListLine(Name(i), entries[i].m_item);
        return list;
    }

    MemoryFileSystem files;
    std::vector<Entry> entries;
    std::vector<std::string> expected;
};

TEST(ClipExporter, WritesEveryClipIntoANewFolder_ListsThemAcrossCalls)
{
    Fixture f;
    CClipExporter exporter("out", false, f.files);
    EXPECT_EQ(f.Path(2), "out/b_0002_20240502-080910_145.000000_T98-NXDN.wav");
    EXPECT_EQ(exporter.ClipPath(f.entries[2]), f.Path(2));

    std::vector<std::pair<std::size_t, std::size_t>> told;
    const auto progress = [&told](std::size_t done, std::size_t total) {
        told.emplace_back(done, total);
        return true;
    };
    // Two calls, as kolvane-cli makes one per recording: the list holds both.
    const CClipExporter::Outcome first = exporter.Export({f.entries[0], f.entries[1]}, progress);
    const CClipExporter::Outcome second = exporter.Export({f.entries[2]}, progress);
    EXPECT_TRUE(first.m_ok && second.m_ok);
    EXPECT_FALSE(first.m_cancelled || second.m_cancelled);
    EXPECT_EQ(first.m_written, 2u);
    EXPECT_EQ(second.m_written, 1u);
    EXPECT_TRUE(first.m_notices.empty() && second.m_notices.empty());
    EXPECT_EQ(told, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 2}, {1, 2}, {0, 1}}));
    for (std::size_t i = 0; i < f.entries.size(); ++i)
        EXPECT_EQ(f.files.Contents(f.Path(i)), f.expected[i]) << f.Path(i);

    const CClipExporter::Outcome list = exporter.WriteClipList();
    EXPECT_TRUE(list.m_ok);
    EXPECT_EQ(list.m_written, 1u);
    EXPECT_EQ(f.files.Contents("out/clips.csv"), f.ListOf({0, 1, 2}));
    EXPECT_EQ(exporter.ClipListText(), f.ListOf({0, 1, 2}));
}

TEST(ClipExporter, ExistingFiles_LeftAloneAndNamed_ReplacedOnlyWhenForced)
{
    Fixture f;
    f.files.AddFile(f.Path(1), "MINE");
    f.files.AddFile("out/clips.csv", "OLD LIST");
    {
        CClipExporter exporter("out", false, f.files);
        EXPECT_EQ(exporter.ExistingFiles(f.entries), (std::vector<std::string>{f.Path(1), "out/clips.csv"}));
        const CClipExporter::Outcome outcome = exporter.Export(f.entries);
        EXPECT_TRUE(outcome.m_ok);
        EXPECT_EQ(outcome.m_written, 2u);
        EXPECT_EQ(outcome.m_notices, (std::vector<CClipExporter::Notice>{{Kind::LeftAlone, f.Path(1)}}));
        EXPECT_EQ(f.files.Contents(f.Path(1)), "MINE");
        EXPECT_EQ(f.files.Contents(f.Path(0)), f.expected[0]);
        EXPECT_EQ(f.files.Contents(f.Path(2)), f.expected[2]);
        const CClipExporter::Outcome list = exporter.WriteClipList();
        EXPECT_TRUE(list.m_ok);
        EXPECT_EQ(list.m_written, 0u);
        EXPECT_EQ(list.m_notices, (std::vector<CClipExporter::Notice>{{Kind::LeftAlone, "out/clips.csv"}}));
        EXPECT_EQ(f.files.Contents("out/clips.csv"), "OLD LIST");
        // The list it would have written names only the clips this export wrote.
        EXPECT_EQ(exporter.ClipListText(), f.ListOf({0, 2}));
    }
    CClipExporter forced("out", true, f.files);
    const CClipExporter::Outcome outcome = forced.Export(f.entries);
    EXPECT_TRUE(outcome.m_ok);
    EXPECT_EQ(outcome.m_written, 3u);
    EXPECT_TRUE(outcome.m_notices.empty());
    EXPECT_EQ(f.files.Contents(f.Path(1)), f.expected[1]);
    EXPECT_TRUE(forced.WriteClipList().m_ok);
    EXPECT_EQ(f.files.Contents("out/clips.csv"), f.ListOf({0, 1, 2}));
}

// A VORKEN recording in memory: its first samples carry the signature the load looks for.
std::string SignedRecording()
{
    CRecordingWriter writer(kRate);
    writer.Signature();
    writer.Audio(100);
    const std::vector<uint8_t> bytes = writer.FileBytes();
    return std::string(bytes.begin(), bytes.end());
}

// A clip's or the list's place taken by a recording or by the archive, under its own name or another: never written,
// even when forced, and the failure says what the file is.
TEST(ClipExporter, NeverWritesOverARecordingOrTheArchive_EvenWhenForced)
{
    enum class Taken {
        RecordingOfTheRun,       // protected by name
        LinkToAnEntrysRecording, // another name of an entry's recording
        SignedFile,              // a recording nobody named, known by its signature
        Archive,                 // protected by name
        LinkToTheArchivesWal,    // another name of the archive's -wal file
    };
    struct Case {
        const char* name;
        bool list; // the list's place is taken, else the second clip's
        Taken taken;
        const char* what;
    };
    const Case cases[] = {
        {"ClipIsAnotherNameOfItsRecording", false, Taken::LinkToAnEntrysRecording, "a recording"},
        {"ClipIsARecordingOfTheRun", false, Taken::RecordingOfTheRun, "a recording"},
        {"ListIsARecordingOfTheRun", true, Taken::RecordingOfTheRun, "a recording"},
        {"ClipBeginsWithTheSignature", false, Taken::SignedFile, "a recording"},
        {"ListBeginsWithTheSignature", true, Taken::SignedFile, "a recording"},
        {"ClipIsTheArchive", false, Taken::Archive, "the archive"},
        {"ListIsTheArchive", true, Taken::Archive, "the archive"},
        {"ListIsAnotherNameOfTheArchivesWal", true, Taken::LinkToTheArchivesWal, "the archive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        const std::string taken = c.list ? "out/clips.csv" : f.Path(1);
        CClipExporter exporter("out", true, f.files);
        f.files.AddDir("out");
        switch (c.taken) {
        case Taken::RecordingOfTheRun:
            f.files.AddFile(taken, Recording(300, 9000));
            exporter.Protect(taken);
            break;
        case Taken::LinkToAnEntrysRecording:
            ASSERT_TRUE(f.files.AddHardLink(f.entries[1].m_recordingPath, taken));
            break;
        case Taken::SignedFile:
            f.files.AddFile(taken, SignedRecording());
            break;
        case Taken::Archive:
            f.files.AddFile(taken, std::string("SQLite format 3\0", 16) + "PAGES");
            exporter.ProtectArchive(taken);
            break;
        case Taken::LinkToTheArchivesWal:
            f.files.AddFile("db/a.db", std::string("SQLite format 3\0", 16));
            f.files.AddFile("db/a.db-wal", "WAL FRAMES");
            exporter.ProtectArchive("db/a.db");
            ASSERT_TRUE(f.files.AddHardLink("db/a.db-wal", taken));
            break;
        }
        const std::string before = f.files.Contents(taken);
        const CClipExporter::Outcome outcome = exporter.Export(f.entries);
        const CClipExporter::Outcome list = exporter.WriteClipList();
        EXPECT_EQ(f.files.Contents(taken), before);
        EXPECT_EQ(f.files.Contents(f.Path(0)), f.expected[0]);
        EXPECT_EQ(f.files.Contents(f.Path(2)), f.expected[2]);
        const CClipExporter::Outcome& refused = c.list ? list : outcome;
        EXPECT_FALSE(refused.m_ok);
        EXPECT_EQ(refused.m_notices,
                  (std::vector<CClipExporter::Notice>{{Kind::Failed, taken + ": is " + c.what + "; not overwritten"}}));
        if (!c.list) {
            EXPECT_EQ(f.files.Contents("out/clips.csv"), f.ListOf({0, 2}));
            // Not a file the user may choose to replace: it is never asked about.
            EXPECT_EQ(exporter.ExistingFiles({f.entries[1]}), std::vector<std::string>{});
        }
    }
}

// Two receivers record the same channel in the same second: their recordings share a name, and so would their clips.
// Within a run each clip gets a name of its own, also across Export calls and names that differ in letter case only.
TEST(ClipExporter, ANameTakenInTheRun_GetsTheNextNumber_EachClipListedOnce)
{
    Fixture f;
    const LogItem item = Item("DMR", "2024/05/01 12:00:01", 1, "  0.500");
    f.files.AddFile("rx1/scan.wav", Recording(1000, 0));
    f.files.AddFile("rx2/scan.wav", Recording(1000, 3000));
    f.files.AddFile("rx3/SCAN.wav", Recording(1000, 6000));
    const std::vector<Entry> first = {{"rx1/scan.wav", 1, item}, {"rx2/scan.wav", 1, item}};
    const Entry third = {"rx3/SCAN.wav", 1, item};
    const std::string base = "scan_0001_20240501-120001_145.000000_DMR";
    const std::vector<std::string> paths = {"out/" + base + ".wav", "out/" + base + "-2.wav",
                                            "out/SCAN_0001_20240501-120001_145.000000_DMR-3.wav"};

    CClipExporter exporter("out", false, f.files);
    EXPECT_EQ(exporter.ClipPaths(first), (std::vector<std::string>{paths[0], paths[1]}));
    // A second name the run would give is already a file: that is the one asked about.
    f.files.AddDir("out");
    f.files.AddFile(paths[1], "MINE");
    EXPECT_EQ(exporter.ExistingFiles(first), std::vector<std::string>{paths[1]});
    f.files.Remove(paths[1]);

    EXPECT_EQ(exporter.Export(first).m_written, 2u);
    EXPECT_EQ(exporter.ClipPaths({third}), std::vector<std::string>{paths[2]});
    EXPECT_EQ(exporter.Export({third}).m_written, 1u);
    EXPECT_EQ(f.files.Contents(paths[0]), ClipOf(0, 100, 50));
    EXPECT_EQ(f.files.Contents(paths[1]), ClipOf(3000, 100, 50));
    EXPECT_EQ(f.files.Contents(paths[2]), ClipOf(6000, 100, 50));
    EXPECT_TRUE(exporter.WriteClipList().m_ok);
    EXPECT_EQ(f.files.Contents("out/clips.csv"), ClipListHeader() + ClipListLine(base + ".wav", item) +
                                                     ClipListLine(base + "-2.wav", item) +
                                                     ClipListLine(paths[2].substr(4), item));
}

// clips.csv lists what is in the folder: the rows of the earlier list whose clips are still there and were not
// written again, then this run's, also when nothing is forced. It is brought up to date, never left stale.
TEST(ClipExporter, ClipList_KeepsEarlierRowsOfClipsStillThere_AddsThisRuns)
{
    struct Case {
        const char* name;
        std::vector<std::size_t> before;  // entries exported by the earlier run
        std::string damage;               // put after the earlier list's first row
        std::vector<std::size_t> removed; // clips gone since
        bool force;
        std::vector<std::size_t> now; // entries exported by this run
        std::vector<std::size_t> listed;
        std::string note; // the note about the earlier list
    };
    const std::string damaged = "\"open quote,no end\r\n";
    const Case cases[] = {
        {"LeftAloneClipsStayListed", {0, 1}, "", {}, false, {0, 1, 2}, {0, 1, 2}, ""},
        {"RowOfAClipGoneIsDropped", {0, 1}, "", {1}, false, {2}, {0, 2}, ""},
        {"RewrittenClipListedOnceWithItsNewRow", {1, 0}, "", {}, true, {1}, {0, 1}, ""},
        {"DamagedLineDroppedAndNamed",
         {0, 1},
         damaged,
         {},
         false,
         {2},
         {0, 1, 2},
         "out/clips.csv: line 3 is damaged; dropped from the list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        {
            CClipExporter earlier("out", false, f.files);
            std::vector<Entry> entries;
            for (const std::size_t i : c.before)
                entries.push_back(f.entries[i]);
            ASSERT_TRUE(earlier.Export(entries).m_ok);
            ASSERT_TRUE(earlier.WriteClipList().m_ok);
        }
        if (!c.damage.empty()) {
            std::string text = f.files.Contents("out/clips.csv");
            const std::size_t secondRow = text.find("\r\n", ClipListHeader().size()) + 2;
            f.files.AddFile("out/clips.csv", text.insert(secondRow, c.damage));
        }
        for (const std::size_t i : c.removed)
            f.files.Remove(f.Path(i));

        CClipExporter exporter("out", c.force, f.files);
        std::vector<Entry> entries;
        for (const std::size_t i : c.now)
            entries.push_back(f.entries[i]);
        // The list is ours: no question about it.
        const std::vector<std::string> existing = exporter.ExistingFiles(entries);
        EXPECT_EQ(std::count(existing.begin(), existing.end(), "out/clips.csv"), 0);
        EXPECT_TRUE(exporter.Export(entries).m_ok);
        const CClipExporter::Outcome list = exporter.WriteClipList();
        EXPECT_TRUE(list.m_ok);
        EXPECT_EQ(list.m_written, 1u);
        std::vector<CClipExporter::Notice> notes;
        if (!c.note.empty())
            notes.push_back({Kind::Note, c.note});
        EXPECT_EQ(list.m_notices, notes);
        EXPECT_EQ(f.files.Contents("out/clips.csv"), f.ListOf(c.listed));
    }
}

TEST(ClipExporter, AClipThatCannotBeWrittenWhole_FailsNamedAndLeavesNoFile_TheOthersAreWritten)
{
    // The messages in each language: the Japanese text of a recording that cannot be opened is the receiver
    // program's own and names no reason.
    struct Words {
        Language language;
        std::string missing;
        std::string full;
    };
    const Words kWords[] = {
        {Language::English, "Can not open rec/b.wav: No such file or directory",
         ": can not write: No space left on device"},
        {Language::Japanese, "rec/b.wav:ファイルが開けません", ": 書き込めません: デバイスに空き領域がありません"},
    };
    for (const Words& words : kWords) {
        SCOPED_TRACE(LanguageCode(words.language));
        const LanguageScope scope(words.language);
        Fixture f;
        // The second entry's recording is gone; the disk then fills up halfway through the third clip.
        f.files.Remove("rec/b.wav");
        f.files.AddFile("rec/c.wav", Recording(1000, 7000));
        f.entries.push_back({"rec/c.wav", 9, Item("DMR", "2024/05/03 00:00:00", 0, "  4.000")});
        CClipExporter exporter("out", false, f.files);
        f.files.AddDir("out");
        f.files.SetSpaceLeft(static_cast<int64_t>(f.expected[0].size() + f.expected[1].size()) + 400);
        const CClipExporter::Outcome outcome = exporter.Export(f.entries);
        EXPECT_FALSE(outcome.m_ok);
        EXPECT_EQ(outcome.m_written, 2u);
        EXPECT_EQ(outcome.m_notices, (std::vector<CClipExporter::Notice>{
                                         {Kind::Failed, words.missing},
                                         {Kind::Failed, f.Path(3) + words.full},
                                     }));
        EXPECT_EQ(f.files.Contents(f.Path(0)), f.expected[0]);
        EXPECT_EQ(f.files.Contents(f.Path(1)), f.expected[1]);
        EXPECT_FALSE(f.files.Exists(f.Path(2)));
        EXPECT_FALSE(f.files.Exists(f.Path(3))) << "a cut clip must not be left looking whole";

        f.files.SetSpaceLeft(-1);
        EXPECT_TRUE(exporter.WriteClipList().m_ok);
        EXPECT_EQ(f.files.Contents("out/clips.csv"), f.ListOf({0, 1}));
    }
}

TEST(ClipExporter, CancelledBetweenClips_LeavesWholeClipsOnly_ListsThem)
{
    Fixture f;
    CClipExporter exporter("out", false, f.files);
    const CClipExporter::Outcome outcome =
        exporter.Export(f.entries, [](std::size_t done, std::size_t /*total*/) { return done < 2; });
    EXPECT_TRUE(outcome.m_cancelled);
    EXPECT_TRUE(outcome.m_ok);
    EXPECT_EQ(outcome.m_written, 2u);
    EXPECT_EQ(f.files.Contents(f.Path(0)), f.expected[0]);
    EXPECT_EQ(f.files.Contents(f.Path(1)), f.expected[1]);
    EXPECT_FALSE(f.files.Exists(f.Path(2)));
    EXPECT_TRUE(exporter.WriteClipList().m_ok);
    EXPECT_EQ(f.files.Contents("out/clips.csv"), f.ListOf({0, 1}));
}

TEST(ClipExporter, FolderCannotBeMade_FailsBeforeAnyClip_NoList)
{
    Fixture f;
    CClipExporter exporter("no/such/folder", false, f.files);
    bool asked = false;
    const CClipExporter::Outcome outcome = exporter.Export(f.entries, [&asked](std::size_t, std::size_t) {
        asked = true;
        return true;
    });
    EXPECT_FALSE(outcome.m_ok);
    EXPECT_FALSE(asked);
    EXPECT_EQ(outcome.m_notices,
              (std::vector<CClipExporter::Notice>{{Kind::Failed, "no/such/folder: can not make the folder"}}));
    const CClipExporter::Outcome list = exporter.WriteClipList();
    EXPECT_TRUE(list.m_ok);
    EXPECT_EQ(list.m_written, 0u);
    EXPECT_EQ(f.files.Paths(), (std::vector<std::string>{"rec", "rec/a.wav", "rec/b.wav"}));
}

// A write killed before its new file took its name leaves that file under a temporary name of ours; the next export
// into the folder removes those, and nothing else: not a name that only looks alike, not a link of that name (nor its
// target), not a folder, not one a running write still holds.
TEST(ClipExporter, LeftoversOfAKilledWrite_RemovedFromTheFolder_NothingElse)
{
    Fixture f;
    const std::vector<std::string> alike = {
        "out/.kolvane-abc12.partial",   "out/.kolvane-abc1234.partial", "out/x.kolvane-abc123.partial",
        "out/.kolvane-abc123.partial~", "out/.kolvane-ab_123.partial",  "out/.Kolvane-abc123.partial",
    };
    for (const std::string& path : alike)
        f.files.AddFile(path, "not ours");
    f.files.AddFile("out/.kolvane-Left01.partial", "cut short");
    f.files.AddFile("out/.kolvane-9left2.partial", "cut short");
    f.files.AddLink("out/.kolvane-Link01.partial", "rec/a.wav");
    f.files.AddDir("out/.kolvane-Fold01.partial");
    f.files.AddFile("out/.kolvane-Held01.partial", "being written");
    FileError error = FileError::None;
    const std::unique_ptr<IFile> held =
        f.files.OpenWrite("out/.kolvane-Held01.partial", FileLock::Exclusive, false, error);
    ASSERT_TRUE(held);

    CClipExporter exporter("out", false, f.files);
    EXPECT_TRUE(exporter.Export(f.entries).m_ok);
    EXPECT_FALSE(f.files.Exists("out/.kolvane-Left01.partial"));
    EXPECT_FALSE(f.files.Exists("out/.kolvane-9left2.partial"));
    for (const std::string& path : alike)
        EXPECT_EQ(f.files.Contents(path), "not ours") << path;
    EXPECT_EQ(f.files.Stat("out/.kolvane-Link01.partial", false).kind, PathKind::Link);
    EXPECT_EQ(f.files.Contents("rec/a.wav"), Recording(1000, 0));
    EXPECT_EQ(f.files.Stat("out/.kolvane-Fold01.partial", false).kind, PathKind::Directory);
    EXPECT_EQ(f.files.Contents("out/.kolvane-Held01.partial"), "being written");
    for (std::size_t i = 0; i < f.entries.size(); ++i)
        EXPECT_EQ(f.files.Contents(f.Path(i)), f.expected[i]);
}

// A symbolic link under a clip's name, forced over: the link goes and the clip takes its place; the file it pointed
// to, outside the folder, stays as it was, and a link to nothing makes no file outside the folder.
TEST(ClipExporter, ForcedOverLinks_ReplacesTheLinksNeverTheirTargets)
{
    Fixture f;
    f.files.AddFile("elsewhere/keep.wav", "THEIRS");
    f.files.AddDir("elsewhere/empty");
    f.files.AddLink(f.Path(0), "elsewhere/keep.wav");
    f.files.AddLink(f.Path(1), "elsewhere/empty/new.wav");
    CClipExporter exporter("out", true, f.files);
    EXPECT_TRUE(exporter.Export(f.entries).m_ok);
    EXPECT_EQ(f.files.Contents("elsewhere/keep.wav"), "THEIRS");
    EXPECT_FALSE(f.files.Exists("elsewhere/empty/new.wav"));
    for (std::size_t i = 0; i < f.entries.size(); ++i) {
        EXPECT_EQ(f.files.Stat(f.Path(i), false).kind, PathKind::Regular);
        EXPECT_EQ(f.files.Contents(f.Path(i)), f.expected[i]);
    }
}

#ifndef _WIN32
// Kill safety on real files: a second process runs a clip export and is killed with SIGKILL (no destructor, no
// clean-up runs) at a chosen point of its second clip, while the clip is being written or just before it would take
// its name. Every clip in the folder is then whole, the old one or the new one, and the next export completes the
// rest, removing what the killed one left.
enum class KillAt { Writing, Keeping };

// A file being written that kills the process at a chosen point.
class KillingFile : public ForwardingFile<ITempFile> {
public:
    KillingFile(std::unique_ptr<IFile> inner, ITempFile* temp, KillAt at)
        : ForwardingFile(std::move(inner)), m_temp(temp), m_at(at)
    {
    }
    bool WriteAll(const void* buffer, size_t count) override
    {
        const bool written = m_inner->WriteAll(buffer, count);
        // The header went first; the samples follow.
        if (m_at == KillAt::Writing && ++m_writes == 2)
            ::raise(SIGKILL);
        return written;
    }
    bool Keep(const std::string& path, FileError& error) override
    {
        if (m_at == KillAt::Keeping)
            ::raise(SIGKILL);
        error = FileError::Invalid;
        return m_temp != nullptr && m_temp->Keep(path, error);
    }

private:
    ITempFile* m_temp;
    KillAt m_at;
    int m_writes = 0;
};

// Hands out the killing file as the killOn-th file opened for writing.
class KillingFileSystem : public CForwardingFileSystem {
public:
    KillingFileSystem(IFileSystem& inner, int killOn, KillAt at)
        : CForwardingFileSystem(inner), m_killOn(killOn), m_at(at)
    {
    }
    std::unique_ptr<IFile> OpenWrite(const std::string& path, FileLock lock, bool create, FileError& error) override
    {
        std::unique_ptr<IFile> file = Inner().OpenWrite(path, lock, create, error);
        if (file && ++m_opened == m_killOn)
            return std::make_unique<KillingFile>(std::move(file), nullptr, m_at);
        return file;
    }
    std::unique_ptr<ITempFile> CreateTemp(const std::string& folder, FileError& error) override
    {
        std::unique_ptr<ITempFile> file = Inner().CreateTemp(folder, error);
        if (file && ++m_opened == m_killOn) {
            ITempFile* temp = file.get();
            return std::make_unique<KillingFile>(std::move(file), temp, m_at);
        }
        return file;
    }

private:
    int m_killOn;
    KillAt m_at;
    int m_opened = 0;
};

struct KillCase {
    const char* name;
    bool unnamedTemps; // false: the named temporary files of a file system without unnamed ones
    KillAt at;
    bool force; // over old clips, or into a fresh folder
};

const KillCase kKillCases[] = {
    {"Unnamed_KilledWriting_OverOldClips", true, KillAt::Writing, true},
    {"Unnamed_KilledBeforeNaming_FreshFolder", true, KillAt::Keeping, false},
    {"Named_KilledWriting_FreshFolder", false, KillAt::Writing, false},
    {"Named_KilledBeforeNaming_OverOldClips", false, KillAt::Keeping, true},
};

class ClipExportKillTest : public testing::TestWithParam<KillCase> {};

TEST_P(ClipExportKillTest, EveryClipWholeAfterTheKill_TheNextExportCompletes)
{
    const KillCase& c = GetParam();
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    Fixture f;
    std::filesystem::create_directories(dir.File("rec"));
    std::filesystem::create_directories(dir.File("out"));
    WriteBytes(dir.File("rec/a.wav"), Recording(1000, 0));
    WriteBytes(dir.File("rec/b.wav"), Recording(1000, 5000));
    for (Entry& entry : f.entries)
        entry.m_recordingPath = dir.File(entry.m_recordingPath);
    const auto clip = [&](std::size_t i) { return dir.File(f.Path(i)); };
    std::vector<std::string> before(f.entries.size());
    for (std::size_t i = 0; c.force && i < f.entries.size(); ++i) {
        before[i] = "OLD" + std::to_string(i);
        WriteBytes(clip(i), before[i]);
    }

    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        PosixFileSystem system(c.unnamedTemps);
        KillingFileSystem files(system, 2, c.at);
        CClipExporter exporter(dir.File("out"), c.force, files);
        exporter.Export(f.entries);
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    // The first clip is the new one; the second, killed, and the third, not begun, are as they were.
    EXPECT_EQ(ReadBytes(clip(0)), f.expected[0]);
    std::vector<std::string> names = {f.Name(0)};
    for (std::size_t i = 1; i < f.entries.size(); ++i) {
        EXPECT_EQ(std::filesystem::exists(clip(i)), c.force) << i;
        if (c.force) {
            EXPECT_EQ(ReadBytes(clip(i)), before[i]) << i;
            names.push_back(f.Name(i));
        }
    }
    // A named temporary file is what a kill can leave; an unnamed one never shows.
    std::vector<std::string> leftovers;
    std::vector<std::string> listed;
    for (const auto& entry : std::filesystem::directory_iterator(dir.File("out"))) {
        const std::string name = entry.path().filename().string();
        (IsTempFileName(name) ? leftovers : listed).push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, names);
    EXPECT_EQ(leftovers.size(), c.unnamedTemps ? 0u : 1u);

    PosixFileSystem system(c.unnamedTemps);
    // The same export again: a clip that was never named is missing, not taken for an existing one.
    CClipExporter next(dir.File("out"), c.force, system);
    EXPECT_TRUE(next.Export(f.entries).m_ok);
    EXPECT_TRUE(next.WriteClipList().m_ok);
    listed.clear();
    for (const auto& entry : std::filesystem::directory_iterator(dir.File("out")))
        listed.push_back(entry.path().filename().string());
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> all = {"clips.csv"};
    for (std::size_t i = 0; i < f.entries.size(); ++i) {
        EXPECT_EQ(ReadBytes(clip(i)), f.expected[i]) << i;
        all.push_back(f.Name(i));
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(listed, all) << "the leftover is gone";
}

INSTANTIATE_TEST_SUITE_P(ClipExporter, ClipExportKillTest, testing::ValuesIn(kKillCases), CaseName());
#endif

} // namespace
