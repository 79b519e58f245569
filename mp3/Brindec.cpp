// The library's exported functions and the tables of its three players.
#include "mp3/Brindec.h"
#include "mp3/MPEG_Args.h"

#include "mp3/PlayerContext.h"
#include "mp3/TAudioSink.h"
#include "mp3/TLayer3Decoder.h"
#include "mp3/TMp3Error.h"
#include "mp3/TMpegFileStream.h"
#include "mp3/TMpegHeader.h"
#include "mp3/TPlayerThread.h"
#include "mp3/TProgressCallback.h"
#include "mp3/TSynthesisFilter.h"
#include "mp3/TWaveOutSink.h"

#include <sched.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

PlayerSlot g_Slots[kMp3PlayerCount];
PlayerContext g_Contexts[kMp3PlayerCount];

// The end frame of a play to the end of the stream (end time 0).
constexpr int32_t kPlayToTheEnd = INT32_MAX;

bool ValidPlayer(int32_t player) { return player >= 0 && player < kMp3PlayerCount; }

// The player's context with its error cleared, or null (error 2 where the player exists but
// has no record) for a player that does not exist.
PlayerContext* Begin(int32_t player) {
    if (!ValidPlayer(player)) return nullptr;
    PlayerContext& context = g_Contexts[player];
    SetLastError(context, 0);
    if (g_Slots[player].m_Args == nullptr) {
        SetLastError(context, 2);
        return nullptr;
    }
    return &context;
}

int32_t State(const PlayerContext& context) { return AtomicLoad(context.m_Args->m_State); }

bool FileOpen(const PlayerContext& context) {
    return context.m_Header != nullptr && context.m_Stream != nullptr && State(context) != 0;
}

void Notify(PlayerContext& context) {
    if (context.m_Thread) context.m_Thread->Wake();
}

// Milliseconds and frame numbers: toward zero, and saturated, because the length of a huge file
// of short frames does not fit an int32 (a plain conversion would be undefined).
int32_t Truncate(double value) {
    if (!(value > double(INT32_MIN))) return value < 0.0 ? INT32_MIN : 0;
    if (value >= double(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(std::trunc(value));
}

// Frame `frame` + `offset`, saturated like Truncate.
int32_t AddFrames(int32_t frame, int32_t offset) {
    const int64_t sum = int64_t(frame) + offset;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// The frame number of `time` ms on the file's time line, which starts at the first audio frame
// (after the encoder's Info frame, which holds none).
int32_t FrameOfTime(const PlayerContext& context, double time, double ms) {
    return ms > 0.0 ? AddFrames(Truncate(time / ms), context.m_InfoFrames) : 0;
}

// The time of frame `frame`: minus one frame time before the first audio frame.
int32_t TimeOfFrame(const PlayerContext& context, int32_t frame, double ms) {
    if (frame < context.m_InfoFrames) return Truncate(-ms);
    return Truncate(ms * (double(frame) - context.m_InfoFrames));
}

// How many audio frames the file holds, at open, and whether that is the file's own count. The
// count of the Info tag stands when the file can hold it (the bytes the tag gives are there,
// and the frames fit the file at this rate's shortest frame). Frames are counted by walking
// their headers when the tag claims more, or when the first frames differ in bit rate (an
// estimate from the first frame would be wrong, and could be short). Else the file size and
// the first frame give an estimate.
int64_t MeasureFrames(PlayerContext& context, bool& exact) {
    constexpr int kFramesLookedAt = 16;
    TMpegFileStream& stream = *context.m_Stream;
    TMpegHeader& header = *context.m_Header;
    const int64_t available = stream.FileSize() - stream.FirstFrameOffset();
    const uint32_t declared = stream.InfoTagFrames();
    context.m_DeclaredFrames = declared > 0 ? int64_t(declared) : -1;
    exact = true;
    if (declared > 0) {
        const int smallest = header.SmallestFrameBytes();
        if (smallest > 0 && int64_t(declared) + 1 <= available / smallest &&
            int64_t(stream.InfoTagBytes()) <= available)
            return declared;
    } else {
        header.WalkAhead(stream, kFramesLookedAt, true);
    }
    if (declared > 0 || stream.VariableBitrate()) {
        header.WalkAhead(stream, INT32_MAX);
        return std::max(0, stream.WholeFrames() - context.m_InfoFrames);
    }
    exact = false;
    return header.FrameCount(stream);
}

// Opens the stream and reads the first frame into the context; 0 or the error code.
int32_t OpenStream(PlayerContext& context, int32_t player) {
    context.m_Header.reset();
    context.m_Stream.reset();
    try {
        auto stream = std::make_unique<TMpegFileStream>(g_Slots[player].m_FileName);
        stream->SetPlayer(player);
        auto header = std::make_unique<TMpegHeader>();
        uint16_t checksum = 0;
        if (!header->Read(*stream, checksum)) return 3;
        context.m_Stream = std::move(stream);
        context.m_Header = std::move(header);
    } catch (const TMp3Error&) {
        return 1;
    } catch (const std::bad_alloc&) {
        return 1;
    }
    MPEG_Args& args = *context.m_Args;
    args.m_FileStream = context.m_Stream.get();
    args.m_FrameHeader = context.m_Header.get();
    PublishHeader(context, *context.m_Header);
    return 0;
}

void CloseStream(PlayerContext& context) {
    MPEG_Args& args = *context.m_Args;
    args.m_FileStream = nullptr;
    args.m_FrameHeader = nullptr;
    context.m_Header.reset();
    context.m_Stream.reset();
}

// At exit (or when the library is unloaded), before the tables and the decoder's static data
// go: every player is stopped, its playback thread joined and its WAV output finished. A
// playback thread left running would use them after their destruction.
void StopEveryPlayerAtExit() {
    for (int player = 0; player < kMp3PlayerCount; ++player) MP3DeInit(player);
}

// Made at the first MP3Init, so its destructor runs before those of the static data that was
// made before it (reverse order of construction). A static object's destructor is registered
// with this library's own handle, so it also runs when the library is unloaded, never after.
struct StopAtExit {
    ~StopAtExit() { StopEveryPlayerAtExit(); }
};

void RegisterStopAtExit() { static StopAtExit stopAtExit; }

}  // namespace

PlayerSlot& Mp3PlayerSlot(int player) { return g_Slots[player]; }

PlayerContext& Mp3PlayerContext(int player) { return g_Contexts[player]; }

PlayerContext::PlayerContext() = default;
PlayerContext::~PlayerContext() = default;

void PlayerContext::RequestSeek(int32_t targetFrame) {
    std::lock_guard<std::mutex> lock(m_SeekLock);
    AtomicStore(m_Args->m_SeekTarget, targetFrame);
    ++m_SeekRequests;
    AtomicStore(m_Args->m_SeekPending, true);
}

bool PlayerContext::TakeSeek(int32_t& targetFrame, uint64_t& ticket) {
    std::lock_guard<std::mutex> lock(m_SeekLock);
    if (!AtomicLoad(m_Args->m_SeekPending)) return false;
    targetFrame = AtomicLoad(m_Args->m_SeekTarget);
    ticket = m_SeekRequests;
    return true;
}

void PlayerContext::FinishSeek(uint64_t ticket) {
    std::lock_guard<std::mutex> lock(m_SeekLock);
    if (m_SeekRequests == ticket) AtomicStore(m_Args->m_SeekPending, false);
}

void PublishHeader(PlayerContext& context, const TMpegHeader& header) {
    context.m_Bitrate = header.Bitrate();
    context.m_Mode = header.Mode();
    context.m_Frequency = header.SamplingRate();
    context.m_MsPerFrame = header.MillisecondsPerFrame();
}

extern "C" {

bool MP3Init(int32_t player) {
    if (!ValidPlayer(player)) return false;
    RegisterStopAtExit();
    PlayerContext& context = g_Contexts[player];
    if (g_Slots[player].m_Args != nullptr) {
        SetLastError(context, 2);
        return false;
    }
    MPEG_Args* args = new (std::nothrow) MPEG_Args;
    if (args == nullptr) {
        SetLastError(context, 1);
        return false;
    }
    context.m_Thread.reset();
    context.m_Decoder.reset();
    context.m_Sink.reset();
    context.m_Filters[0].reset();
    context.m_Filters[1].reset();
    context.m_Header.reset();
    context.m_Stream.reset();
    context.m_Player = player;
    context.m_DoneFlag = nullptr;
    context.m_Layer = 0;
    context.m_ChannelSelection = 0;
    context.m_ChannelMode = 0;
    context.m_Repeat = false;
    context.m_InfoFrames = 0;
    context.m_DeclaredFrames = -1;
    context.m_LengthExact = false;
    context.m_Args = args;
    SetLastError(context, 0);
    PlayerSlot& slot = g_Slots[player];
    slot = PlayerSlot{};
    slot.m_Args = args;
    args->m_WaveOutHandle = &slot.m_WaveOut;
    slot.m_Length = -1;
    return true;
}

bool MP3DeInit(int32_t player) {
    if (!ValidPlayer(player)) return false;
    PlayerContext& context = g_Contexts[player];
    SetLastError(context, 0);
    PlayerSlot& slot = g_Slots[player];
    if (slot.m_Args == nullptr) return true;
    if (State(context) != 0) MP3Close(player);
    context.m_Thread.reset();
    context.m_Args = nullptr;
    delete slot.m_Args;
    slot = PlayerSlot{};
    return true;
}

bool MP3Open(int32_t player, const char* fileName) {
    PlayerContext* context = Begin(player);
    if (context == nullptr) return false;
    const int32_t state = State(*context);
    if (state != 0 && state != 1) {
        SetLastError(*context, 2);
        return false;
    }
    PlayerSlot& slot = g_Slots[player];
    // An empty name is no name, as a null one is.
    if (fileName == nullptr || *fileName == '\0' || std::strlen(fileName) >= sizeof slot.m_FileName) {
        SetLastError(*context, 3);
        return false;
    }
    std::strcpy(slot.m_FileName, fileName);
    context->m_Thread.reset();
    MPEG_Args& args = *context->m_Args;
    const int32_t error = OpenStream(*context, player);
    if (error != 0) {
        CloseStream(*context);
        AtomicStore(slot.m_Length, -1);
        AtomicStore(args.m_State, 0);
        SetLastError(*context, error);
        return false;
    }
    args.m_NotSeekable = context->m_Stream->NotSeekable();
    context->m_InfoFrames = context->m_Stream->FirstFrameIsInfoTag() ? 1 : 0;
    bool exact = false;
    const double frames = double(MeasureFrames(*context, exact));
    const int32_t length = Truncate(context->m_Header->MillisecondsPerFrame() * frames);
    AtomicStore(slot.m_Length, length);
    AtomicStore(context->m_LengthExact, exact);
    args.m_EndFrame = length;
    args.m_StartFrame = 0;
    AtomicStore(args.m_CurrentFrame, -1);
    AtomicStore(args.m_State, 1);
    return true;
}

bool MP3Close(int32_t player) {
    PlayerContext* context = Begin(player);
    if (context == nullptr) return false;
    const int32_t state = State(*context);
    if (state == 0) {
        SetLastError(*context, 2);
        return false;
    }
    if (state == 3 || state == 4) MP3Stop(player);
    context->m_Thread.reset();
    SetLastError(*context, 0);
    CloseStream(*context);
    AtomicStore(g_Slots[player].m_Length, -1);
    MPEG_Args& args = *context->m_Args;
    AtomicStore(args.m_CurrentFrame, -1);
    AtomicStore(args.m_State, 0);
    return true;
}

int32_t MP3Play(int32_t playerWord, int32_t startTime, int32_t endTime, bool* done) {
    const bool repeat = (static_cast<uint32_t>(playerWord) & 0x80000000u) != 0;
    const int32_t player = static_cast<int32_t>(static_cast<uint32_t>(playerWord) & 0x7FFFFFFFu);
    PlayerContext* context = Begin(player);
    if (context == nullptr) return 1;
    const int32_t state = State(*context);
    if ((state != 1 && state != 2) || !FileOpen(*context)) {
        SetLastError(*context, 2);
        return 1;
    }
    MPEG_Args& args = *context->m_Args;
    // The last run's thread may still be finishing (it sets the done flag last): release it
    // before the run's settings change.
    context->m_Thread.reset();
    context->m_Repeat = repeat;
    context->m_DoneFlag = done;
    AtomicStore(args.m_StopRequest, false);
    AtomicStore(args.m_PauseRequest, false);
    if (done != nullptr) AtomicStore(*done, false);

    const int32_t length = AtomicLoad(g_Slots[player].m_Length);
    // An estimated length may fall short of the file: it bounds no range.
    const bool exact = AtomicLoad(context->m_LengthExact);
    const double ms = context->m_Header->MillisecondsPerFrame();
    if (ms > 0.0) {
        if (startTime > 0 && startTime < endTime && (startTime < length || !exact))
            args.m_StartFrame = FrameOfTime(*context, startTime, ms);
        // End 0 plays to the end of the stream; a range ends at its end or at the length.
        args.m_EndFrame =
            endTime == 0 ? kPlayToTheEnd : FrameOfTime(*context, exact ? std::min(endTime, length) : endTime, ms);
    }
    return TPlayerThread::StartRun(*context);
}

bool MP3Stop(int32_t player) {
    PlayerContext* context = Begin(player);
    if (context == nullptr) return false;
    MPEG_Args& args = *context->m_Args;
    const int32_t state = State(*context);
    if (state == 2) {
        AtomicStore(args.m_State, 1);
        return true;
    }
    if (state != 3 && state != 4) {
        SetLastError(*context, 2);
        return false;
    }
    AtomicStore(args.m_StopRequest, true);
    if (State(*context) == 4) AtomicStore(args.m_PauseRequest, true);  // resume, so that the thread sees the stop
    Notify(*context);
    if (context->m_Thread) context->m_Thread->Wait(-1);
    AtomicStore(args.m_StopRequest, false);
    AtomicStore(args.m_PauseRequest, false);
    AtomicStore(args.m_State, 1);
    if (context->m_DoneFlag != nullptr) AtomicStore(*context->m_DoneFlag, false);
    return true;
}

bool MP3Pause(int32_t player, bool resume) {
    PlayerContext* context = Begin(player);
    if (context == nullptr) return false;
    if (!context->m_Thread || !context->m_Thread->Started()) {
        SetLastError(*context, 2);
        return false;
    }
    const int32_t state = State(*context);
    if ((state == 3 && !resume) || (state == 4 && resume)) {
        AtomicStore(context->m_Args->m_PauseRequest, true);
        Notify(*context);
    }
    return true;
}

bool MP3Restart(int32_t player) {
    PlayerContext* context = Begin(player);
    if (context == nullptr) return false;
    const int32_t state = State(*context);
    if ((state != 1 && state != 2) || !FileOpen(*context)) {
        SetLastError(*context, 2);
        return false;
    }
    MPEG_Args& args = *context->m_Args;
    context->m_Thread.reset();
    if (context->m_DoneFlag != nullptr) AtomicStore(*context->m_DoneFlag, false);
    try {
        auto header = std::make_unique<TMpegHeader>();
        uint16_t checksum = 0;
        if (!context->m_Stream->Rewind() || !header->Read(*context->m_Stream, checksum)) {
            SetLastError(*context, 3);
            return false;
        }
        context->m_Header = std::move(header);
    } catch (const std::bad_alloc&) {
        SetLastError(*context, 1);
        return false;
    }
    args.m_FrameHeader = context->m_Header.get();
    PublishHeader(*context, *context->m_Header);
    AtomicStore(args.m_State, 1);
    const double ms = context->m_Header->MillisecondsPerFrame();
    const int32_t end = args.m_EndFrame == kPlayToTheEnd ? 0 : TimeOfFrame(*context, args.m_EndFrame, ms);
    return MP3Play(player, TimeOfFrame(*context, args.m_StartFrame, ms), end, context->m_DoneFlag) == 0;
}

bool MP3Seek(int32_t player, uint32_t time) {
    PlayerContext* context = Begin(player);
    if (context == nullptr) return false;
    const int32_t state = State(*context);
    if (state != 3 && state != 4) {
        SetLastError(*context, 2);
        return false;
    }
    MPEG_Args& args = *context->m_Args;
    if (args.m_NotSeekable) {
        SetLastError(*context, 4);
        return false;
    }
    // Past an exact length there is nothing to seek to; an estimate may fall short.
    const int32_t length = AtomicLoad(g_Slots[player].m_Length);
    if (length < 0 || (time > static_cast<uint32_t>(length) && AtomicLoad(context->m_LengthExact))) return false;
    context->RequestSeek(FrameOfTime(*context, time, context->m_MsPerFrame.load()));
    Notify(*context);
    return true;
}

bool MP3Seekable(int32_t player) {
    PlayerContext* context = Begin(player);
    if (context == nullptr) return false;
    return !context->m_Args->m_NotSeekable;
}

int32_t MP3GetCurrentPos(int32_t player) {
    PlayerContext* context = Begin(player);
    if (context == nullptr) return -1;
    if (!FileOpen(*context)) {
        SetLastError(*context, 2);
        return -1;
    }
    return TimeOfFrame(*context, AtomicLoad(context->m_Args->m_CurrentFrame), context->m_MsPerFrame.load());
}

int32_t MP3GetLength(int32_t player) {
    if (!ValidPlayer(player)) return -1;
    return AtomicLoad(g_Slots[player].m_Length);
}

// One of the header values the playback thread publishes; `failure` for a missing player, and
// with error 2 when no file is open.
static int32_t PublishedHeaderValue(int32_t player, std::atomic<int32_t> PlayerContext::*value, int32_t failure) {
    PlayerContext* context = Begin(player);
    if (context == nullptr) return failure;
    if (!FileOpen(*context)) {
        SetLastError(*context, 2);
        return failure;
    }
    return (context->*value).load();
}

int32_t MP3GetBitrate(int32_t player) { return PublishedHeaderValue(player, &PlayerContext::m_Bitrate, -1); }

int32_t MP3GetFrequency(int32_t player) { return PublishedHeaderValue(player, &PlayerContext::m_Frequency, -1); }

int32_t MP3GetStereoMode(int32_t player) { return PublishedHeaderValue(player, &PlayerContext::m_Mode, 1); }

int32_t MP3GetPlayerMode(int32_t player) {
    PlayerContext* context = Begin(player);
    if (context == nullptr) return -1;
    return State(*context);
}

void MP3ResetPlayerMode(int32_t player) {
    PlayerContext* context = Begin(player);
    if (context == nullptr) return;
    if (State(*context) == 2) {
        // The run's thread sets the done flag just after state 2: let it end first, or it
        // would set the flag again after it was cleared here.
        if (context->m_Thread) context->m_Thread->Wait(-1);
        AtomicStore(context->m_Args->m_State, 1);
        if (context->m_DoneFlag != nullptr) AtomicStore(*context->m_DoneFlag, false);
    }
}

bool MP3SetPriority(int32_t player, int32_t priority) {
    PlayerContext* context = Begin(player);
    if (context == nullptr) return false;
    context->m_Args->m_ThreadPriority = priority;
    const int32_t state = State(*context);
    if ((state == 3 || state == 4) && context->m_Thread) context->m_Thread->SetPriority(priority);
    return true;
}

bool MP3SetCard(int32_t player, int32_t device) {
    PlayerContext* context = Begin(player);
    if (context == nullptr) return false;
    if (device < -1 || device > TWaveOutSink::CardCount() - 1) {
        SetLastError(*context, 5);
        return false;
    }
    context->m_Args->m_WaveOutDevice = device;
    return true;
}

bool MP3SetDevice(int32_t player, int32_t outputKind, const char* fileName) {
    PlayerContext* context = Begin(player);
    if (context == nullptr) return false;
    MPEG_Args& args = *context->m_Args;
    if (outputKind == 2) {
        // A WAV output needs a name that fits the record; refused at once, nothing changed.
        if (fileName == nullptr || fileName[0] == '\0' || std::strlen(fileName) >= sizeof args.m_OutputFileName) {
            SetLastError(*context, 3);
            return false;
        }
        std::strcpy(args.m_OutputFileName, fileName);
    }
    if (outputKind >= 0 && outputKind <= 2) args.m_OutputKind = outputKind;
    return true;
}

bool MP3UseScaleFactor(int32_t player, bool use, float value) {
    PlayerContext* context = Begin(player);
    if (context == nullptr) return false;
    context->m_Args->m_UseScale = use;
    if (use) context->m_Args->m_Scale = value;
    return true;
}

void MP3SetExternalValues(int32_t player, bool byteOrder, MP3ProgressCallback callback, int32_t* counter) {
    if (!ValidPlayer(player)) return;
    g_Mp3SwapByteOrder = byteOrder;
    TProgressCallback* progress = PlayerProgressCallback(player);
    progress->Set(callback, counter, counter != nullptr ? *counter : 0);
}

MPEG_Args* MP3GetMPEG_Args(int32_t player) { return ValidPlayer(player) ? g_Slots[player].m_Args : nullptr; }

TPlayerThread* MP3GetPlayer(int32_t player) {
    return ValidPlayer(player) ? g_Contexts[player].m_Thread.get() : nullptr;
}

int32_t MP3LastError(int32_t player) {
    if (!ValidPlayer(player)) return 2;  // no such player
    return std::atomic_ref<int32_t>(g_Contexts[player].m_LastError).exchange(0);
}

void MP3Suspend(int32_t player) {
    if (ValidPlayer(player) && g_Contexts[player].m_Thread) g_Contexts[player].m_Thread->Suspend();
}

void MP3Resume(int32_t player) {
    if (ValidPlayer(player) && g_Contexts[player].m_Thread) g_Contexts[player].m_Thread->Resume();
}

}  // extern "C"
