#pragma once
// The record of one player of the MP3 library. MP3GetMPEG_Args hands it to callers, so its
// fields, their order and its virtual destructor are part of the library's interface; the
// static_asserts below fix the layout.
//
// The caller's thread and the player's playback thread share the request fields (stop, pause,
// seek target, seek pending) and the state: both sides read and write them only through
// std::atomic_ref (the Request/State helpers of the library), which keeps the layout and makes
// the hand-over race-free. Every other field is set before a run starts.
#include <cstddef>
#include <cstdint>

class TMpegFileStream;
class TMpegHeader;
namespace platform {
class PcmOutput;
}

class MPEG_Args {
public:
    virtual ~MPEG_Args() = default;

    bool m_StopRequest = false;   // set by MP3Stop, cleared by the playback thread
    bool m_PauseRequest = false;  // set by MP3Pause, cleared by the playback thread
    bool m_NotSeekable = false;   // copied from the file stream at open
    int32_t m_WaveOutDevice = 0;  // sound-card device number; -1 the default device
    int32_t m_SeekTarget = 0;     // frame to seek to
    bool m_SeekPending = false;   // a seek to the target is requested
    TMpegFileStream* m_FileStream = nullptr;
    TMpegHeader* m_FrameHeader = nullptr;
    int32_t m_ChannelSelection = 0;                   // 0 both, 1 left, 2 right, 3 both mixed to one
    bool m_UseScale = false;                          // replace the default output scale
    float m_Scale = 32768.0f;                         // output scale of the synthesis filters
    int32_t m_StartFrame = 0;                         // first frame of the play range
    int32_t m_EndFrame = 0;                           // last frame of the play range
    int32_t m_CurrentFrame = -1;                      // frame being played
    int32_t m_ThreadPriority = 0;                     // priority of the playback thread (0 normal)
    int32_t m_State = 0;                              // 0 no file, 1 open, 2 ended, 3 playing, 4 paused
    platform::PcmOutput** m_WaveOutHandle = nullptr;  // where the sound-card sink keeps its device
    int32_t m_OutputKind = 0;                         // 0 or 1 sound card, 2 WAV file
    char m_OutputFileName[260] = {};                  // WAV file of output kind 2
};

#if defined(__x86_64__) || defined(__aarch64__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(MPEG_Args, m_StopRequest) == 8);
static_assert(offsetof(MPEG_Args, m_PauseRequest) == 9);
static_assert(offsetof(MPEG_Args, m_NotSeekable) == 10);
static_assert(offsetof(MPEG_Args, m_WaveOutDevice) == 12);
static_assert(offsetof(MPEG_Args, m_SeekTarget) == 16);
static_assert(offsetof(MPEG_Args, m_SeekPending) == 20);
static_assert(offsetof(MPEG_Args, m_FileStream) == 24);
static_assert(offsetof(MPEG_Args, m_FrameHeader) == 32);
static_assert(offsetof(MPEG_Args, m_ChannelSelection) == 40);
static_assert(offsetof(MPEG_Args, m_UseScale) == 44);
static_assert(offsetof(MPEG_Args, m_Scale) == 48);
static_assert(offsetof(MPEG_Args, m_StartFrame) == 52);
static_assert(offsetof(MPEG_Args, m_EndFrame) == 56);
static_assert(offsetof(MPEG_Args, m_CurrentFrame) == 60);
static_assert(offsetof(MPEG_Args, m_ThreadPriority) == 64);
static_assert(offsetof(MPEG_Args, m_State) == 68);
static_assert(offsetof(MPEG_Args, m_WaveOutHandle) == 72);
static_assert(offsetof(MPEG_Args, m_OutputKind) == 80);
static_assert(offsetof(MPEG_Args, m_OutputFileName) == 84);
static_assert(sizeof(MPEG_Args) == 344);
#pragma GCC diagnostic pop
#endif
