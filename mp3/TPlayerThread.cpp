#include "mp3/TPlayerThread.h"

#include "mp3/MPEG_Args.h"
#include "mp3/PlayerContext.h"
#include "mp3/TAudioSink.h"
#include "mp3/TLayer3Decoder.h"
#include "mp3/TMp3Error.h"
#include "mp3/TMpegFileStream.h"
#include "mp3/TMpegHeader.h"
#include "mp3/TSynthesisFilter.h"
#include "mp3/TWavFileSink.h"
#include "mp3/TWaveOutSink.h"

#include <algorithm>
#include <new>

namespace {

// Frames decoded without output before a seek's target, so that the target's main data (which
// may begin in the frames before it) and the overlap of its first samples are there.
constexpr int kPrimingFrames = 3;

}  // namespace

void JoinAndDeleteThread::operator()(TPlayerThread* thread) const {
    thread->Wait(-1);
    delete thread;
}

TPlayerThread::TPlayerThread(MPEG_Args& args, PlayerContext& context) : m_Args(args), m_Context(context) {}

TPlayerThread::~TPlayerThread() = default;

void TPlayerThread::NoteStreamEnd(PlayerContext& context) {
    const TMpegFileStream& stream = *context.m_Stream;
    if (stream.End() == TMpegFileStream::StreamEnd::None || stream.WholeFrames() < 0) return;
    const int64_t frames = std::max<int64_t>(0, stream.WholeFrames() - context.m_InfoFrames);
    if (stream.End() == TMpegFileStream::StreamEnd::OtherStream ||
        (context.m_DeclaredFrames >= 0 && frames < context.m_DeclaredFrames))
        SetLastError(context, 3);
    const double length = context.m_Header->MillisecondsPerFrame() * double(frames);
    AtomicStore(Mp3PlayerSlot(context.m_Player).m_Length,
                length >= double(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(length));
    AtomicStore(context.m_LengthExact, true);
}

int32_t TPlayerThread::CreateRunObjects(PlayerContext& context) {
    MPEG_Args& args = *context.m_Args;
    const float scale = args.m_UseScale ? args.m_Scale : TSynthesisFilter::kDefaultScale;
    const bool single = context.m_ChannelMode == 3;
    try {
        context.m_Filters[0] = std::make_unique<TSynthesisFilter>(0, scale);
        if (!single && context.m_ChannelSelection == 0)
            context.m_Filters[1] = std::make_unique<TSynthesisFilter>(1, scale);
        const int channels = (single || context.m_ChannelSelection != 0) ? 1 : 2;
        try {
            if (args.m_OutputKind == 0 || args.m_OutputKind == 1)
                context.m_Sink = std::make_unique<TWaveOutSink>(channels, args);
            else if (args.m_OutputKind == 2)
                context.m_Sink = std::make_unique<TWavFileSink>(channels, args);
        } catch (const TMp3Error&) {
            context.m_Sink.reset();
        }
    } catch (const std::bad_alloc&) {
        context.m_Filters[0].reset();
        context.m_Filters[1].reset();
        context.m_Sink.reset();
        return 1;
    }
    if (!context.m_Sink) {
        context.m_Filters[0].reset();
        context.m_Filters[1].reset();
        return 5;
    }
    return 0;
}

int32_t TPlayerThread::StartRun(PlayerContext& context) {
    MPEG_Args& args = *context.m_Args;
    TMpegHeader& header = *context.m_Header;

    // The previous run's thread has ended (state 1 or 2); release it before its objects go.
    context.m_Thread.reset();

    context.m_ChannelMode = header.Mode();
    context.m_ChannelSelection = context.m_ChannelMode == 3 ? 1 : args.m_ChannelSelection;
    context.m_Layer = header.Layer();
    context.m_Decoder.reset();
    context.m_Filters[0].reset();
    context.m_Filters[1].reset();
    context.m_Sink.reset();

    const int32_t error = CreateRunObjects(context);
    if (error != 0) {
        AtomicStore(args.m_State, 1);
        SetLastError(context, error);
        return 1;
    }

    try {
        context.m_Thread.reset(new TPlayerThread(args, context));
    } catch (const std::bad_alloc&) {
        EndRun(context, true);
        AtomicStore(args.m_State, 1);
        SetLastError(context, 1);
        return 1;
    }
    context.m_Thread->SetPriority(args.m_ThreadPriority);
    // Every run begins with a seek to its start frame; asked for before the thread starts, so
    // that a seek the caller asks for right after MP3Play is not overwritten.
    context.RequestSeek(args.m_StartFrame);
    AtomicStore(args.m_State, 3);
    if (!context.m_Thread->Start()) {
        context.m_Thread.reset();
        EndRun(context, true);
        AtomicStore(args.m_State, 1);
        SetLastError(context, 1);
        return 1;
    }
    return 0;
}

void TPlayerThread::EndRun(PlayerContext& context, bool abort) {
    try {
        if (abort && context.m_Sink) context.m_Sink->Abort();
        context.m_Sink.reset();
    } catch (...) {
        context.m_Sink.release();  // a sink whose destruction failed is dropped
    }
    context.m_Decoder.reset();
    context.m_Filters[0].reset();
    context.m_Filters[1].reset();
}

bool TPlayerThread::CreateDecoder() {
    try {
        m_Context.m_Decoder = std::make_unique<TLayer3Decoder>(
            *m_Context.m_Stream, *m_Context.m_Header, m_Context.m_Filters[0].get(), m_Context.m_Filters[1].get(),
            *m_Context.m_Sink, m_Context.m_ChannelSelection);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool TPlayerThread::PlayRange() {
    PlayerContext& context = m_Context;
    MPEG_Args& args = m_Args;
    TMpegFileStream& stream = *context.m_Stream;
    TMpegHeader& header = *context.m_Header;
    // A run that ends normally is state 2, unless it is about to repeat.
    const int32_t endedState = context.m_Repeat ? 3 : 2;

    if (context.m_Layer == 3 && !CreateDecoder()) {
        EndRun(context, true);
        AtomicStore(args.m_State, 1);
        SetLastError(context, 1);
        return false;
    }

    for (;;) {
        HoldWhileSuspended([&] { return AtomicLoad(args.m_StopRequest); });
        ++m_LoopPasses;

        int32_t state = AtomicLoad(args.m_State);
        if (AtomicLoad(args.m_PauseRequest)) {
            if (state == 3) {
                AtomicStore(args.m_PauseRequest, false);
                state = 4;
                AtomicStore(args.m_State, state);
            } else if (state == 4) {
                AtomicStore(args.m_PauseRequest, false);
                state = 3;
                AtomicStore(args.m_State, state);
            }
        }

        if (AtomicLoad(args.m_StopRequest)) {
            EndRun(context, true);
            AtomicStore(args.m_StopRequest, false);
            AtomicStore(args.m_State, 1);
            return false;
        }

        // The request stays pending until the seek is done and its position published; one
        // the caller makes meanwhile stays pending for the next pass.
        int32_t seekTarget = 0;
        uint64_t seekTicket = 0;
        if (!stream.NotSeekable() && context.TakeSeek(seekTarget, seekTicket)) {
            context.m_Sink->Reset();
            const int first = std::max(0, seekTarget - kPrimingFrames);
            uint16_t checksum = 0;
            bool sought = header.Seek(stream, first);
            // A seek by fixed frame length only positions the stream: read the frame now, so
            // that the frame decoded next is the one sought and not the one read before.
            if (sought && header.SamplingRateIndex() != 0) sought = header.Read(stream, checksum);
            for (auto& filter : context.m_Filters)
                if (filter) filter->Reset();
            if (context.m_Decoder) context.m_Decoder->Reset();
            // The frames before the target are decoded without output, up to the target.
            while (sought && stream.FrameNumber() < seekTarget) {
                const bool infoFrame = stream.FrameNumber() == 0 && stream.FirstFrameIsInfoTag();
                if (context.m_Decoder && header.Layer() == 3 && !infoFrame) context.m_Decoder->PrimeFrame();
                sought = header.Read(stream, checksum);
            }
            if (!sought) {
                // The frames ended before the place asked for (a length that was only an
                // estimate can promise more): nothing of the range exists, which the caller hears.
                EndRun(context, false);
                NoteStreamEnd(context);
                SetLastError(context, 3);
                context.FinishSeek(seekTicket);
                AtomicStore(args.m_State, endedState);
                return true;
            }
            AtomicStore(args.m_CurrentFrame, stream.FrameNumber());
            PublishHeader(context, header);
            context.FinishSeek(seekTicket);
        }

        // The end of the range is checked after a pending seek, which sets the position first:
        // a new run starts with one, and the stream may still stand where the last run ended.
        if (stream.FrameNumber() > AtomicLoad(args.m_EndFrame)) {
            EndRun(context, false);
            AtomicStore(args.m_State, endedState);
            return true;
        }

        if (header.Layer() != context.m_Layer) {
            if (header.Layer() == 3) {
                if (!CreateDecoder()) {
                    EndRun(context, true);
                    AtomicStore(args.m_State, 1);
                    SetLastError(context, 1);
                    return false;
                }
            } else if (context.m_Layer == 3) {
                context.m_Decoder.reset();
            }
            context.m_Layer = header.Layer();
        }

        if (state == 4) {
            // Paused: sleep until a resume, a stop or a seek asks for the next pass.
            WaitUntil([&] {
                return AtomicLoad(args.m_PauseRequest) || AtomicLoad(args.m_StopRequest) ||
                       AtomicLoad(args.m_SeekPending);
            });
            continue;
        }

        // The encoder's Info frame holds its tag, not audio: it is not decoded.
        const bool infoFrame = stream.FrameNumber() == 0 && stream.FirstFrameIsInfoTag();
        if (context.m_Layer == 3 && !infoFrame) {
            try {
                context.m_Decoder->DecodeFrame();
            } catch (const TMp3Error&) {
                // The sink could not take the frame (a WAV write failed): the run ends.
                SetLastError(context, 5);
                EndRun(context, true);
                AtomicStore(args.m_State, 2);
                context.m_Repeat = false;
                return true;
            }
        }
        uint16_t checksum = 0;
        const bool read = header.Read(stream, checksum);
        AtomicStore(args.m_CurrentFrame, stream.FrameNumber());
        if (!read) {
            EndRun(context, false);
            NoteStreamEnd(context);
            AtomicStore(args.m_State, endedState);
            return true;
        }
        PublishHeader(context, header);
        m_FramesPlayed = true;
    }
}

bool TPlayerThread::PrepareRepeat() {
    PlayerContext& context = m_Context;
    if (context.m_DoneFlag != nullptr) AtomicStore(*context.m_DoneFlag, false);
    TMpegHeader& header = *context.m_Header;
    header = TMpegHeader();
    uint16_t checksum = 0;
    if (!context.m_Stream->Rewind() || !header.Read(*context.m_Stream, checksum)) {
        AtomicStore(m_Args.m_State, 1);
        SetLastError(context, 3);
        return false;
    }
    PublishHeader(context, header);
    AtomicStore(m_Args.m_CurrentFrame, -1);
    context.RequestSeek(m_Args.m_StartFrame);
    context.m_Layer = header.Layer();
    const int32_t error = CreateRunObjects(context);
    if (error != 0) {
        AtomicStore(m_Args.m_State, 1);
        SetLastError(context, error);
        return false;
    }
    return true;
}

void TPlayerThread::Run() {
    for (;;) {
        m_FramesPlayed = false;
        if (!PlayRange()) return;  // stopped, or out of memory (state 1)
        if (m_Context.m_DoneFlag != nullptr) AtomicStore(*m_Context.m_DoneFlag, true);
        // A repeat plays the range again on this thread, until stopped; a range that played
        // no frame at all is not repeated (it would spin).
        if (!m_Context.m_Repeat || !m_FramesPlayed || AtomicLoad(m_Args.m_StopRequest) || !PrepareRepeat()) {
            // A repeating run kept state 3 at its end; it ends now.
            if (m_Context.m_Repeat && AtomicLoad(m_Args.m_State) == 3) AtomicStore(m_Args.m_State, 2);
            return;
        }
    }
}
