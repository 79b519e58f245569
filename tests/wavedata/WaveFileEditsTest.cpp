// Cut, copy, paste, mute and undo on waves in every storage mode, through the clipboard service.
#include <gtest/gtest.h>
#include <cstring>

#include "platform/core/ClipboardService.h"
#include "platform/core/ZeroedMemory.h"
#include "support/ScriptedMessageBoxPresenter.h"
#include "support/TestTempDir.h"
#include "tests/wavedata/WaveFileTestSupport.h"
#include "wavedata/WaveFileLayout.h"

namespace {

using namespace wavetest;

// Runs each edit on waves held in memory, opened from a file through a working copy, or recorded
// by appending frames, and compares the frames read back with slices of the originals. The
// fixture's Make builds the wave for a storage mode, while Slice and Join put together the
// expected bytes. The clipboard is shared by the whole process, so SetUp empties it before each
// test and copied frames travel through it as a complete wave image. Waves must be gone when a
// test body ends, because TearDown then expects an empty working folder.
enum class Storage { Memory, FileCopy, Recording };
const Storage kStorages[] = {Storage::Memory, Storage::FileCopy, Storage::Recording};

const char* Name(Storage s) {
    return s == Storage::Memory ? "memory" : s == Storage::FileCopy ? "file mode copy" : "file mode recording";
}

// Keeps two folders apart: m_Dir takes the wave files a test means to have, m_Temp takes the
// working files of the waves. Only because of this split can TearDown demand that m_Temp is empty.
class WaveEdits : public testing::Test {
protected:
    // The session is confined to this function, so the clipboard is closed again when the test
    // body starts and the edits open it for themselves.
    void SetUp() override {
        platform::ClipboardSession clipboard;
        ASSERT_TRUE(clipboard.IsOpen());
        clipboard->Empty();
    }

    // Builds a wave with the same frames in any mode, so that one test body serves all three.
    // Failures are reported with EXPECT because gtest's fatal ASSERT macros need a function that
    // returns void.
    std::unique_ptr<TWaveFile> Make(Storage storage, const TWaveFormat& f, const std::vector<uint8_t>& frames) {
        const std::string folder = m_Temp.Path().string();
        if (storage == Storage::Memory) return MemoryWave(f, frames, folder, m_Dir.File("m.wav"));
        if (storage == Storage::Recording) {
            // A recording starts without frames or a file name and gets its content through
            // AppendNext.
            auto wave = std::make_unique<TWaveFile>(f, false, folder);
            EXPECT_TRUE(wave->AppendNext(frames.data(), uint32_t(frames.size())));
            return wave;
        }
        // The counter gives f0.wav, f1.wav and so on, so a second file wave in one test does not
        // overwrite the file of the first.
        std::string path = m_Dir.File("f" + std::to_string(m_Files++) + ".wav");
        // The memory wave is a temporary that writes the file and is destroyed at the end of this
        // statement, before the file is opened below.
        EXPECT_TRUE(MemoryWave(f, frames, folder, path)->Save());
        auto wave = std::make_unique<TWaveFile>(path, TWaveFile::kFileMode, true, folder);
        EXPECT_FALSE(wave->m_bError);
        return wave;
    }

    // Returns a copy of the bytes taken while the session is open. An empty vector means that the
    // clipboard holds no wave.
    static std::vector<uint8_t> ClipboardImage() {
        platform::ClipboardSession clipboard;
        auto data = clipboard->GetData(platform::kClipboardWave);
        return data ? *data : std::vector<uint8_t>{};
    }

    // Runs after the waves local to the test body are destroyed but before m_Temp is, so a working
    // or undo file left behind by any wave fails the test here.
    void TearDown() override { EXPECT_TRUE(FolderEntries(m_Temp.Path()).empty()); }

    testing_support::TestTempDir m_Dir;
    testing_support::TestTempDir m_Temp;
    int m_Files = 0;
};

// Takes frame numbers, with the end excluded, and turns them into byte positions: for 16-bit
// stereo, frames 2000 to 3000 are bytes 8000 to 12000. There is no range check, so both ends must
// lie within the vector.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& v, const TWaveFormat& f, uint32_t from, uint32_t to) {
    return std::vector<uint8_t>(v.begin() + from * Block(f), v.begin() + to * Block(f));
}

// The first part is taken by value, so appending to it leaves the caller's frames intact for later
// comparisons.
std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(WaveEdits, CutRemovesTheRangeAndUndoPutsItBack) {
    TWaveFormat f = Format(10000, 2, 2);
    auto frames = Frames(f, 10000);
    for (Storage storage : kStorages) {
        SCOPED_TRACE(Name(storage));
        {
            auto wave = Make(storage, f, frames);
            wave->CutSeconds(0.2f, 0.3f);  // frames 2000 up to 3000
            EXPECT_EQ(wave->m_Length, 9000u);
            EXPECT_EQ(AllFrames(*wave), Join(Slice(frames, f, 0, 2000), Slice(frames, f, 3000, 10000)));
            EXPECT_TRUE(wave->m_bModified);
            EXPECT_TRUE(wave->m_bCanUndo);
            // The cut range must arrive on the clipboard as a whole wave image. The byte offset is
            // 2000 * 4 because a frame has two channels of two bytes.
            EXPECT_EQ(ClipboardImage(), wavefile::BuildWaveImage(f, &frames[2000 * 4], 1000));
            wave->Undo();
            EXPECT_EQ(wave->m_Length, 10000u);
            EXPECT_EQ(AllFrames(*wave), frames);
            EXPECT_FALSE(wave->m_bCanUndo);
            wave->Undo();  // nothing left to undo
            EXPECT_EQ(AllFrames(*wave), frames);
            // Save comes first in the condition, so it runs in every mode. Its result is not
            // required for a recording, which Make gives no file name.
            ASSERT_TRUE(wave->Save() || storage == Storage::Recording);
        }
    }
}

// Tries all nine pairs of source and target mode, since frames copied from one kind of wave must
// paste into any other.
TEST_F(WaveEdits, PasteInsertGrowsTheWaveAndUndoDeletesThePaste) {
    TWaveFormat f = Format(48000, 2, 2);
    auto clip = Frames(f, 500, 7);
    auto frames = Frames(f, 1000, 8);
    for (Storage source : kStorages) {
        for (Storage storage : kStorages) {
            SCOPED_TRACE(std::string(Name(source)) + " into " + Name(storage));
            // The source wave is destroyed at the end of this statement, so the paste below
            // depends on the clipboard holding the frames itself.
            Make(source, f, clip)->CopyToClipboard(0, 500);
            auto wave = Make(storage, f, frames);
            wave->MuteSegment(0, 10);  // an earlier edit whose undo the paste replaces
            wave->Undo();
            wave->PasteInsert(0);
            EXPECT_EQ(wave->m_Length, 1500u);
            EXPECT_EQ(AllFrames(*wave), Join(clip, frames));
            EXPECT_EQ(wave->m_UndoKind, TWaveFile::kUndoInsert);
            // Undoing an insert just deletes the inserted range, so no old frames are kept and
            // there is no undo file.
            EXPECT_TRUE(wave->m_UndoFileName.empty());
            wave->Undo();
            EXPECT_EQ(wave->m_Length, 1000u);
            EXPECT_EQ(AllFrames(*wave), frames);

            // The time is 0.0125 s, which at 48000 Hz has to come back as frame 600 despite the
            // rounding to float.
            wave->PasteInsertSeconds(float(600.0 / 48000));  // in the middle
            EXPECT_EQ(AllFrames(*wave), Join(Join(Slice(frames, f, 0, 600), clip), Slice(frames, f, 600, 1000)));
            // The wave has 1500 frames here, so position 99999 is brought down to 1500 and the
            // clip fills frames 1500 to 2000.
            wave->PasteInsert(99999);  // past the end appends
            EXPECT_EQ(wave->m_Length, 2000u);
            EXPECT_EQ(Slice(AllFrames(*wave), f, 1500, 2000), clip);
        }
    }
}

// With one byte per frame, the 333 and 2001 frames are odd byte counts too, which exercises paste
// and undo away from even boundaries.
TEST_F(WaveEdits, PasteOverReplacesFramesAndUndoRestoresThem) {
    TWaveFormat f = Format(8000, 1, 1);
    auto clip = Frames(f, 333, 3);
    auto frames = Frames(f, 2001, 4);
    for (Storage storage : kStorages) {
        SCOPED_TRACE(Name(storage));
        MemoryWave(f, clip, m_Temp.Path().string())->CopyToClipboard(0, 333);
        auto wave = Make(storage, f, frames);
        wave->PasteOverSeconds(0.125f);  // frame 1000
        EXPECT_EQ(wave->m_Length, 2001u);
        EXPECT_EQ(AllFrames(*wave), Join(Join(Slice(frames, f, 0, 1000), clip), Slice(frames, f, 1333, 2001)));
        EXPECT_EQ(wave->m_UndoKind, TWaveFile::kUndoOverwrite);
        wave->Undo();
        EXPECT_EQ(AllFrames(*wave), frames);

        // Pasted over the end, and at the end: the wave grows, and undo shrinks it back.
        for (float at : {0.25f, 1.0f}) {  // frame 2000, and past the end: the end
            wave->PasteOverSeconds(at);
            // At 8000 Hz, 0.25 s is frame 2000, so the last old frame is overwritten and the
            // length becomes 2333. One second is frame 8000, limited to 2001, so the paste is a
            // pure append and the length becomes 2334.
            uint32_t from = std::min(wave->SecondsToFrames(at), 2001u);
            EXPECT_EQ(wave->m_Length, from + 333);
            EXPECT_EQ(AllFrames(*wave), Join(Slice(frames, f, 0, from), clip));
            wave->Undo();
            EXPECT_EQ(AllFrames(*wave), frames);
        }
    }
}

TEST_F(WaveEdits, PasteRefusesAnotherFormat) {
    const TWaveFormat target = Format(48000, 2, 4);
    struct Case {
        const char* what;
        TWaveFormat clip;
    };
    // Each clip differs from the target in a single property, so every one of them has to be
    // compared. The float clip has the same rate, channels and sample size as the target and is
    // told apart by its float flag alone.
    const Case cases[] = {
        {"rate", Format(44100, 2, 4)},
        {"channels", Format(48000, 1, 4)},
        {"sample size", Format(48000, 2, 2)},
        {"float into integer", Format(48000, 2, 4, true)},
    };
    const std::string message =
        "Cannot Paste the data - the wave data on the clipboard has a different format (rate, bits etc) than the "
        "current file.";
    auto frames = Frames(target, 200);
    for (Storage storage : kStorages) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(Name(storage)) + " " + c.what);
            MemoryWave(c.clip, Frames(c.clip, 50), m_Temp.Path().string())->CopyToClipboard(0, 50);
            auto wave = Make(storage, target, frames);
            // Leaves an undo pending that a refused paste must not throw away. Both bounds are
            // even, so file mode mutes the same four frames as memory mode.
            wave->MuteSegment(0, 4);
            // Collects the message texts for the check below. It is created after the copy and the
            // mute, so the two texts expected are those of the two pastes.
            testing_support::ScriptedMessageBoxPresenter boxes;
            wave->PasteInsert(10);
            wave->PasteOverSeconds(0.0f);
            EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{message, message}));
            EXPECT_EQ(wave->m_Length, 200u);
            EXPECT_EQ(Slice(AllFrames(*wave), target, 4, 200), Slice(frames, target, 4, 200));
            EXPECT_EQ(wave->m_UndoKind, TWaveFile::kUndoOverwrite);  // the mute can still be undone
            wave->Undo();
            EXPECT_EQ(AllFrames(*wave), frames);
        }
    }
    // The other way round: an integer clip into a float wave.
    const TWaveFormat floatWave = Format(48000, 2, 4, true);
    MemoryWave(target, frames, m_Temp.Path().string())->CopyToClipboard(0, 200);
    auto wave = MemoryWave(floatWave, Frames(floatWave, 10), m_Temp.Path().string());
    testing_support::ScriptedMessageBoxPresenter boxes;
    wave->PasteInsert(0);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{message});
    EXPECT_EQ(wave->m_Length, 10u);
}

TEST_F(WaveEdits, DamagedOrMissingClipboardWaveChangesNothing) {
    TWaveFormat f = Format(48000, 1, 2);
    auto frames = Frames(f, 100);
    auto wave = MemoryWave(f, frames, m_Temp.Path().string());
    {
        // An empty clipboard is not an error: the paste does nothing and shows no box. The block
        // ends this presenter before the next one is created.
        testing_support::ScriptedMessageBoxPresenter boxes;
        wave->PasteInsert(0);  // empty clipboard
        EXPECT_EQ(boxes.Count(), 0u);
    }
    {
        platform::ClipboardSession clipboard;
        // The image has zero channels, so it must be refused as a bad format before its frames are
        // used. The enclosing block closes the session so that the paste can open its own.
        clipboard->SetData(platform::kClipboardWave, HandMadeWave(1, 0, 48000, 2, {1, 2, 3, 4}));
    }
    testing_support::ScriptedMessageBoxPresenter boxes;
    wave->PasteInsert(0);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{wavefile::kBadFormatMessage});
    EXPECT_EQ(AllFrames(*wave), frames);
    EXPECT_FALSE(wave->m_bCanUndo);
}

TEST_F(WaveEdits, ClipboardThatCannotOpenIsLeftAlone) {
    TWaveFormat f = Format(48000, 2, 2);
    auto frames = Frames(f, 100);
    auto wave = MemoryWave(f, frames, m_Temp.Path().string());
    wave->CopyToClipboard(0, 100);
    const auto image = ClipboardImage();
    ASSERT_EQ(image.size(), 444u);  // the 44-byte header and 400 bytes of frames
    EXPECT_EQ(std::vector<uint8_t>(image.begin() + 44, image.end()), frames);
    // The RIFF size leaves out its own 8-byte chunk header: 444 - 8 = 436.
    EXPECT_EQ(Le32(image, 4), 436u);
    EXPECT_EQ(Le32(image, 40), 400u);

    // This switch acts on the shared clipboard. It must be turned off again before ClipboardImage
    // reads it and before another test runs.
    platform::DefaultClipboard().SetOpenFails(true);
    auto other = MemoryWave(f, Frames(f, 10, 5), m_Temp.Path().string());
    other->CopyToClipboard(0, 10);
    other->PasteInsert(0);
    platform::DefaultClipboard().SetOpenFails(false);
    EXPECT_EQ(ClipboardImage(), image);
    EXPECT_EQ(other->m_Length, 10u);
}

TEST_F(WaveEdits, MuteRoundsToEvenFramesOnlyInFileMode) {
    struct Case {
        Storage storage;
        uint32_t first, last;
    };  // muted frames, inclusive
    // The request is frames 3 up to 9, with 9 excluded. Memory mode mutes 3 to 8; file mode moves
    // the start up to 4 and the end down to 8, so frames 3 and 8 keep their sound.
    const Case cases[] = {{Storage::Memory, 3, 8}, {Storage::FileCopy, 4, 7}, {Storage::Recording, 4, 7}};
    for (const TWaveFormat& f : {Format(48000, 2, 2), Format(8000, 1, 1), Format(48000, 2, 4, true)}) {
        auto frames = Frames(f, 20);
        // One-byte samples are unsigned and rest in the middle of their range, here 127. For the
        // wider integers and for float, zero bytes are silence.
        std::vector<uint8_t> silence(Block(f), f.BytesPerSample == 1 ? 127 : 0);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << Name(c.storage) << " " << f.BitsPerSample << " bits");
            auto wave = Make(c.storage, f, frames);
            wave->MuteSegment(3, 9);
            auto now = AllFrames(*wave);
            for (uint32_t frame = 0; frame < 20; ++frame) {
                bool muted = frame >= c.first && frame <= c.last;
                EXPECT_EQ(Slice(now, f, frame, frame + 1), muted ? silence : Slice(frames, f, frame, frame + 1))
                    << "frame " << frame;
            }
            EXPECT_EQ(wave->m_Length, 20u);
            wave->Undo();
            EXPECT_EQ(AllFrames(*wave), frames);
        }
    }
}

TEST_F(WaveEdits, UndoTakesBackOnlyTheLastEdit) {
    TWaveFormat f = Format(10000, 1, 2);
    auto frames = Frames(f, 5000);
    std::vector<uint8_t> silence(2 * 100, 0);
    for (Storage storage : kStorages) {
        SCOPED_TRACE(Name(storage));
        auto wave = Make(storage, f, frames);
        wave->MuteSegmentSeconds(0.0f, 0.01f);  // frames 0 up to 100
        wave->CutSeconds(0.2f, 0.3f);
        wave->Undo();
        EXPECT_EQ(wave->m_Length, 5000u);
        EXPECT_EQ(AllFrames(*wave), Join(silence, Slice(frames, f, 100, 5000)));
        // The cut replaced the undo of the mute, so this second call finds nothing to take back
        // and the first 100 frames stay silent.
        wave->Undo();
        EXPECT_EQ(Slice(AllFrames(*wave), f, 0, 100), silence);
    }
}

TEST_F(WaveEdits, DeleteTakesTheCalibrationScales) {
    TWaveFormat f = Format(48000, 2, 2);
    auto wave = MemoryWave(f, Frames(f, 100), m_Temp.Path().string());
    CalibrationBlock cal = SampleCalibration();
    wave->SetCalibration(cal);
    // The wave is both source and target, and removing frames 10 up to 20 leaves 90. The delete
    // also carries the calibration ratios into the scales checked below.
    ASSERT_TRUE(wave->DeleteSegment(wave.get(), 10, 20));
    // Copies: the records lie at odd offsets of the packed block.
    const float leftRatio = cal.Left.CalRatio, rightRatio = cal.Right.CalRatio;
    EXPECT_EQ(wave->m_Scale[0], leftRatio);
    EXPECT_EQ(wave->m_Scale[1], rightRatio);
    EXPECT_FLOAT_EQ(wave->m_Norm[1], rightRatio / 32767.0f);
    EXPECT_FALSE(wave->DeleteSegment(wave.get(), 95, 200));  // nothing left there
    EXPECT_EQ(wave->m_Length, 90u);
}

TEST_F(WaveEdits, FailedAllocationsShowTheirMessageAndChangeNothing) {
    TWaveFormat f = Format(48000, 2, 2);
    auto frames = Frames(f, 300);
    auto source = MemoryWave(f, frames, m_Temp.Path().string());
    struct Case {
        const char* what;
        std::function<bool(TWaveFile&)> edit;
        const char* message;
    };
    const Case cases[] = {
        {"copy", [&](TWaveFile& w) { return w.CopySegment(source.get(), &w, 0, 250, 100); },
         "TWaveFile - insufficient memory available for copying wave data"},
        {"insert", [&](TWaveFile& w) { return w.InsertSegment(source.get(), &w, 10, 100); },
         "TWaveFile - insufficient memory available to insert segment"},
        {"clipboard",
         [&](TWaveFile& w) {
             // CopyToClipboard gives no result to pass on, so false is returned to fit the common
             // check; the message is what shows the failure.
             w.CopyToClipboard(0, 300);
             return false;
         },
         "TWaveFile - Insufficient memory available for clipboard operation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto wave = MemoryWave(f, frames, m_Temp.Path().string());
        testing_support::ScriptedMessageBoxPresenter boxes;
        // Armed after the wave and the presenter exist, so the failure hits an allocation of the
        // edit itself. It is switched off before the frames are read back, which needs memory
        // again.
        platform::FailAllocationAfter(1);
        EXPECT_FALSE(c.edit(*wave));
        platform::FailAllocationAfter(0);
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(AllFrames(*wave), frames);
    }
}

}  // namespace
